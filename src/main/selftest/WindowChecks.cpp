/*
 * Checks windows against the platform's window manager: one pushed far off the displays is brought
 * back, and a detached gallery returns its people to the main window. checkWindowPlacement has to
 * run before checkGalleryReturn, since it sets hasWindowManager, which decides whether the latter
 * waits for frames and minimises anything.
 */
#include "main/selftest/LayoutSelfTest.h"
#include "ui/Palette.h"
#include "ui/WindowPlacement.h"
#include "ui/gallery/GalleryWindow.h"

#include <thread>

namespace corvane
{
using namespace selftest;

namespace
{
/** Frames, minimising and restoring are the work of the window manager, which takes its time, or is absent. */
bool awaitWindowManager (const std::function<bool()>& isDone)
{
    using namespace std::chrono_literals;
    // The condition is tried at least once and then about every 5 ms, so it must bear repetition.
    // After 15 seconds the answer is false instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + 15s;

    for (; ! isDone(); std::this_thread::sleep_for (5ms))
        if (std::chrono::steady_clock::now() > deadline)
            return false;

    return true;
}

class FixtureWindow final : public juce::DocumentWindow
{
public:
    explicit FixtureWindow (const juce::String& title) : DocumentWindow (title, Palette::background, allButtons)
    {
        setUsingNativeTitleBar (true);
    }
};

/** False when the window is never given one. */
bool awaitFrame (juce::Component& window)
{
    // Flipping the lowest bit of x moves the window on each try without letting it drift: 100,
    // 101, 100. The window must already have a native peer.
    return awaitWindowManager (
        [&window]
        {
            // With no messages delivered, only a move makes a native window ask for its frame again.
            window.setTopLeftPosition (window.getX() ^ 1, window.getY());
            return bool (window.getPeer()->getFrameSizeIfPresent());
        });
}
} // namespace

void LayoutSelfTest::checkWindowPlacement()
{
    FixtureWindow window ("Workspace geometry");
    window.setVisible (true);
    hasWindowManager = awaitFrame (window);
    // Far outside ordinary displays and larger than many of them, so both position and size may
    // need correcting.
    window.setBounds (50000, 50000, 2400, 1800);
    restoreWindowPlacement (window, {});

    const auto frame = window.getPeer()->getFrameSizeIfPresent();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds());
    // The frame is added when it is known, so the title bar has to fit in the usable area as well,
    // not just the content.
    expect (display->userArea.contains (frame ? frame->addedTo (window.getBounds()) : window.getBounds()));
    reportCheckpoint ("window restored onto an available display");
}

void LayoutSelfTest::checkGalleryReturn()
{
    const auto layoutBefore = layout.toJson();
    const auto bounds = main.getBounds();

    FixtureWindow fixture ("Gallery return fixture");
    // The fixture only borrows main, which therefore has to be released again below, before the
    // fixture is destroyed.
    fixture.setContentNonOwned (&main, true);
    fixture.setVisible (true);

    if (hasWindowManager)
        expect (awaitFrame (fixture));

    // The last round shows that the gallery can be detached and returned again after its close
    // button was used.
    for (const bool byCloseButton : { false, true, false })
        detachAndReturn (fixture, byCloseButton);

    reportCheckpoint ("detached gallery button and close return existing participant panel");

    main.galleryWindow.reset();
    fixture.clearContentComponent();
    // Set after main has left the fixture, whose content size would otherwise govern it.
    main.setBounds (bounds);
    installLayout (layoutBefore);
}

/** The people must come back even to a window that is minimised and has their panel switched off. */
void LayoutSelfTest::detachAndReturn (juce::DocumentWindow& fixture, bool byCloseButton)
{
    const auto partner = main.partnerId;
    // Written straight into the shown variant and saved, so the return itself has to switch the
    // panel on again.
    main.shownVariant().visible[Panel::people] = false;
    main.saveWorkspace();

    if (hasWindowManager)
    {
        fixture.setMinimised (true);
        awaitWindowManager ([&fixture] { return fixture.isMinimised(); });
    }

    click (main.cameraControls.galleryButton);
    auto* gallery = main.galleryWindow.get();

    if (gallery == nullptr || ! gallery->isVisible())
        return expect (false);

    if (byCloseButton)
        gallery->closeButtonPressed();
    else if (auto* button = findFirst<juce::Button> (*gallery, [] (auto& b) { return reads (b, "В главное окно ↙"); }))
        click (*button);

    // The pointer was taken before the return, so closing must hide the gallery window and not
    // destroy it.
    expect (! gallery->isVisible());
    expect (main.shownVariant().visible[Panel::people] && isOnScreen (Panel::people));
    expect (fixture.isVisible() && awaitWindowManager ([&fixture] { return ! fixture.isMinimised(); }));
    expect (main.partnerId == partner && isInactive());
}

} // namespace corvane
