/*
 * Takes the window through eleven sizes and, at each, through both pages with the keyboard
 * collapsed and expanded. Every such state is checked again with the side panels and the
 * processing sources open in turn. Snapshots are limited to a few widths, which are matched
 * exactly.
 */
#include "main/selftest/LayoutSelfTest.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{
using namespace selftest;

namespace
{
/** From the inside of the smallest window to an ultra-wide monitor. */
constexpr juce::Point<int> sweptSizes[] { { 944, 568 },   { 960, 600 },   { 960, 680 },  { 1120, 820 },
                                          { 1280, 760 },  { 1280, 800 },  { 1440, 900 }, { 1440, 940 },
                                          { 1600, 1100 }, { 2200, 1400 }, { 3440, 1440 } };

/** The widths at which snapshots are taken. */
constexpr int narrow = 960, laptop = 1280, desktop = 1440, ultraWide = 3440;

bool isRoomy (int width)
{
    return width == laptop || width == desktop || width == ultraWide;
}

// Expects the viewport to be the gallery's first child. If there is no child or it is of another
// type, the cast gives null and the answer is false.
bool needsNoScrolling (const GalleryView& gallery)
{
    const auto* viewport = dynamic_cast<const juce::Viewport*> (gallery.getChildComponent (0));
    return viewport != nullptr && viewport->getHeight() >= viewport->getViewedComponent()->getHeight();
}
} // namespace

void LayoutSelfTest::sweepLayouts()
{
    for (const auto size : sweptSizes)
    {
        main.setSize (size.x, size.y);

        for (const auto page : { StudioPage::lesson, StudioPage::gallery })
            for (const bool keyboardExpanded : { false, true })
                sweepPage (size, page, keyboardExpanded);

        // Two clicks hide the mixer and bring it back, so the next size starts from the same
        // state. Both are made on the gallery page with the keyboard expanded, where the loops
        // above end.
        click (main.toolbar.mixerToggle);
        checkStudioLayout();

        if (size.x == laptop || size.x == ultraWide)
            writeSnapshot (sizeName (size) + "-mixer-hidden");

        click (main.toolbar.mixerToggle);
        checkStudioLayout();
    }

    reportCheckpoint ("layout loops and snapshots");
}

void LayoutSelfTest::sweepPage (Size size, StudioPage page, bool keyboardExpanded)
{
    const bool isLesson = page == StudioPage::lesson;

    // Set before the page is shown, so that the layout checked below is built with the wanted
    // keyboard state.
    main.keyboardExpandedSetting = keyboardExpanded;
    main.setStudioView (page);
    main.showSidePanel (SidePanelPage::none);
    checkStudioLayout();

    // Among the swept sizes this selects 1280 by 800; at 1280 by 760 the participants may need
    // scrolling.
    if (size.x == laptop && size.y >= 800 && isLesson)
    {
        expect (needsNoScrolling (main.galleryView));
        reportCheckpoint ("participant viewport height");
    }

    if (isRoomy (size.x) || (size.x == narrow && isLesson))
        writeSnapshot (sizeName (size) + (! isLesson ? "-gallery" : keyboardExpanded ? "-lesson" : "-lesson-hidden"));

    sweepSidePanels (size);
    sweepProcessingSources (size);
    main.hideProcessing();
}

void LayoutSelfTest::sweepSidePanels (Size size)
{
    for (const auto panel : allSidePanelPages)
    {
        main.showSidePanel (panel);

        for (const bool advanced : { false, true })
        {
            // Set anew for each panel, because the previous one leaves the advanced controls
            // switched on.
            setToggle (main.devices.advancedToggle, advanced);
            checkStudioLayout();

            // The layout has been checked by now; only the pictures are skipped. Their names do
            // not mention the keyboard, so they are kept to states that show it.
            if (! main.isKeyboardShown())
                continue;

            if (size.x == narrow && panel == SidePanelPage::meeting && ! advanced)
                writeSnapshot (sizeName (size) + "-meeting");
            else if (size.x == narrow && panel == SidePanelPage::devices && advanced)
                writeSnapshot (sizeName (size) + "-devices");
            else if (isRoomy (size.x) && panel == SidePanelPage::diagnostics && ! advanced)
                writeSnapshot (sizeName (size) + "-diagnostics");
        }
    }
}

// Opens the inspector for each gain stage and checks that the panel has followed the request and
// that its contents fit. It stays open for the last stage until sweepPage hides it.
void LayoutSelfTest::sweepProcessingSources (Size size)
{
    for (std::size_t source = 0; source < GainStage::count; ++source)
    {
        main.showProcessing (source);
        checkStudioLayout();

        expect (main.processingPanel->selectedSource() == int (source));
        expect (main.processingPanel->verifyFits());
        reportCheckpoint ("processing inspector source/layout");

        if (source == GainStage::instrument && (size.x == narrow || size.x == desktop) && main.isKeyboardShown())
            writeSnapshot (sizeName (size) + "-guitar");
    }
}

} // namespace corvane
