/*
 * Checks single components without a real meeting: the choice of audio format, the guide, the
 * update window, computer keys, participant tooltips and the processing panel. Each check feeds a
 * component made-up state, tests the result with expect and closes with a named checkpoint, or
 * with one per size and source for the processing panel. Some checks build their own component,
 * while others work on the main window's and so have to put back what they change.
 */
#include "core/Text.h"
#include "main/MeetingFormat.h"
#include "main/selftest/LayoutSelfTest.h"
#include "ui/HelpWindow.h"
#include "ui/processing/ProcessingPanel.h"
#include "update/UpdateWindow.h"

namespace corvane
{
using namespace selftest;

namespace
{
// Gives an empty string when no button has this text, so a missing tile fails the checks below, as
// they all require at least one phrase.
juce::String tooltipOf (juce::Component& root, const juce::String& text)
{
    auto* button = findFirst<juce::TextButton> (root, [&] (auto& found) { return found.getButtonText() == text; });
    return button != nullptr ? button->getTooltip() : juce::String();
}

using Phrases = std::initializer_list<const char*>;

// True if the text holds every phrase of the first list and none of the second. Case matters,
// which is why a caller forbids both "часов" and "Часы".
bool mentions (const juce::String& text, Phrases all, Phrases none = {})
{
    const auto occurs = [&] (const char* phrase) { return text.contains (utf8 (phrase)); };
    return std::ranges::all_of (all, occurs) && std::ranges::none_of (none, occurs);
}
} // namespace

void LayoutSelfTest::checkMeetingFormats()
{
    // The expected pair holds positions in the two lists: { 1, 0 } stands for 48000 Hz with 128
    // samples, and { 0, 1 } in the next line for 44100 Hz with 480.
    expect (chooseMeetingFormat ({ 44100.0, 48000.0 }, { 128, 1024 }, 1) == MeetingFormat { 1, 0 });
    expect (chooseMeetingFormat ({ 44100.0 }, { 64, 480 }, 1) == MeetingFormat { 0, 1 });
    // With 96000 Hz as the only rate there is no match, and both positions are -1.
    expect (chooseMeetingFormat ({ 96000.0 }, { 1024 }, -1) == MeetingFormat { -1, -1 });
    reportCheckpoint ("meeting audio formats");
}

void LayoutSelfTest::checkGuide()
{
    expect (HelpWindow (main.mainLookAndFeel, {}).verifyGuide());
    reportCheckpoint ("embedded guide");
}

void LayoutSelfTest::checkUpdateWindow()
{
    // The controller must exist before showUpdates is called.
    main.updateController = std::make_shared<UpdateController> (UpdateController::Config());
    main.showUpdates();
    expect (main.updateWindow != nullptr);

    // Keeps a failed expectation from leading to the use of a null window.
    if (auto* window = main.updateWindow.get())
    {
        // Ends with false to prove that the window recovers after audio preparation, and so that
        // the picture shows the idle state.
        for (const bool busy : { false, true, false })
        {
            setAudioStartPending (busy);
            expect (window->verifyLayout (busy));
        }

        writePicture (*window, "updates", 1.0f);
    }

    // The window goes first, while the controller it was opened with is still held.
    main.updateWindow.reset();
    main.updateController.reset();
    reportCheckpoint ("update window bounds and audio preparation guard without network");
}

void LayoutSelfTest::checkComputerKeys()
{
    PianoComponent piano (engine);
    std::array<bool, PianoComponent::numComputerKeys> keys {};

    // F1 opens the guide, so the piano must leave the key unhandled.
    expect (! piano.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    // Nothing is held at the start, so an all-false array is no change and gives false.
    expect (! piano.setComputerKeys (keys));

    for (const bool down : { true, false })
    {
        // Pressing key 0 gives true, and repeating the same state gives false; releasing it runs
        // through the same pair.
        keys[0] = down;
        expect (piano.setComputerKeys (keys));
        expect (! piano.setComputerKeys (keys));
    }

    reportCheckpoint ("computer keyboard shortcuts");
}

void LayoutSelfTest::checkParticipantTooltips()
{
    GalleryView gallery ({ .onCamera = [] {}, .onMute = [] (const juce::String&, bool) {} });
    MeetingSession::Snapshot snapshot;
    const auto you = utf8 (" (вы)");

    // Outside a live meeting the user's own tile is a local preview and must not speak of clocks
    // or updates.
    gallery.update (snapshot, { .name = "Local preview", .role = "musician" });
    expect (mentions (tooltipOf (gallery, "Local preview" + you), { "Локальный предпросмотр" },
                      { "часов", "Часы", "обновление" }));

    snapshot.live = true;
    // The reference stays valid because no further participant is added.
    auto& person = snapshot.participants.emplace_back();
    person.name = "Remote tooltip";
    gallery.update (snapshot, {});
    expect (mentions (tooltipOf (gallery, person.name), { "Ожидание часов", "Для MIDI требуется обновление клиента" }));

    person.liveReady = person.clockReady = true;
    gallery.update (snapshot, {});
    expect (mentions (tooltipOf (gallery, person.name), { "Часы готовы" }, { "обновление" }));

    // In a live meeting the user's own tile reports the clock like the others instead of calling
    // itself a preview.
    person.self = true;
    person.clockReady = false;
    gallery.update (snapshot, {});
    expect (mentions (tooltipOf (gallery, person.name + you), { "Ожидание часов" }, { "Локальный предпросмотр" }));
    reportCheckpoint ("participant tooltips");
}

void LayoutSelfTest::checkProcessingPanelSizes()
{
    auto& panel = *main.processingPanel;

    // The window would put the panel back to its own size at every change of source.
    const juce::ScopedValueSetter<std::function<void (int)>> detached (panel.onSourceChanged, nullptr);

    for (const int width : { 300, 320, 360, 620 })
    {
        for (const int height : { 300, 600 })
        {
            for (int source = 0; source < int (GainStage::count); ++source)
            {
                // Size first, then source, so that each source has to fit a size already in force.
                panel.setSize (width, height);
                panel.selectSource (source);
                expect (panel.verifyFits());
                reportCheckpoint ("processing window " + sizeName ({ width, height })
                                  + "; source=" + juce::String (source));
            }
        }
    }
}

} // namespace corvane
