/*
 * Places the header, tiles and labels for the arrangement that the options, the number of people
 * and the size call for: a featured stage, rows, a studio pair or a grid. resized() takes the
 * feature column off first, then shows the tiles, then lays out the rest, each step cutting its
 * share from the area left for the next. The size queries use the same rules but move nothing, so
 * the surrounding view can ask them before it sizes the content.
 */
#include "ui/gallery/GalleryContent.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int gap = 8;
constexpr int cornerInset = 10; // Of whatever floats above a picture.
constexpr int rowHeight = 36, rowPitch = 40;
constexpr int maxColumns = 4, minTileWidth = 160, minTileHeight = 96;
constexpr int featureColumnWidth = 232;
constexpr int fillButtonWidth = 104;

int rowsFor (int tiles, int columns)
{
    // Rounds up: 5 tiles in 4 columns give (5 + 3) / 4 = 2 rows.
    return (tiles + columns - 1) / columns;
}

int videoHeight (int width)
{
    return width * 9 / 16;
}

/** The number of columns that shows 16:9 pictures largest. */
int bestColumnCount (int tiles, juce::Rectangle<int> area)
{
    int best = 1;
    // Below zero, so that one column wins even in an area without any size.
    double bestWidth = -1.0;

    for (int columns = 1; columns <= std::min (tiles, maxColumns); ++columns)
    {
        const int rows = rowsFor (tiles, columns);
        const int width = std::max (0, (area.getWidth() - gap * (columns - 1)) / columns);
        const int height = std::max (0, (area.getHeight() - gap * (rows - 1)) / rows);
        // The cell's height or its width limits the picture. Four tiles in 800 x 450 get about 188
        // pixels with one column, 393 with two, 261 with three and 194 with four, so two columns
        // win.
        const double pictureWidth = std::min (height * 16.0 / 9.0, (double) width);

        // One column is accepted however narrow, so there is always an answer. On a tie the
        // smaller number of columns stays.
        if ((columns == 1 || width >= minTileWidth) && pictureWidth > bestWidth)
        {
            best = columns;
            bestWidth = pictureWidth;
        }
    }

    return best;
}
} // namespace

bool GalleryView::Content::isFeatured() const noexcept
{
    // The featured view hides the header, where the detach button lives, so a gallery showing that
    // button does not use it.
    return options.studio && options.compactStudio && ! options.detached && ! detachButton.isVisible()
           && (count == 1 || isDuo());
}

bool GalleryView::Content::hasFeatureColumnAt (int width, int height) const
{
    return isFeatured() && isDuo() && options.columnWanted && width >= 1000 && height >= 260;
}

bool GalleryView::Content::hasTwoHeaderRows (int width) const noexcept
{
    // Both buttons and their gap take 172 + 8 + 164 = 344 pixels. Below a width of 620 that would
    // leave the title less than 260, so the buttons get a row of their own.
    return width < 620 && detachButton.isVisible();
}

int GalleryView::Content::preferredHeight (int width) const
{
    if (isFeatured())
        return 112;

    const int people = std::max (count, 1);
    // As many columns as fit at the minimum tile width: 520 gives 512 / 168 = 3. Five people then
    // need two rows, 2 * 104 - 8 = 200, and 268 with the header.
    const int columns = std::clamp ((width - gap) / (minTileWidth + gap), 1, maxColumns);
    const int body = options.detached ? people * rowPitch : rowsFor (people, columns) * (minTileHeight + gap) - gap;
    // These sums must match resized() and layOutHeader: 8 above, 44 or 80 of header, 8 below it
    // and 8 at the bottom make 68 or 104.
    return body + (hasTwoHeaderRows (width) ? 104 : 68);
}

void GalleryView::Content::resized()
{
    auto area = getLocalBounds().reduced (gap);
    const bool featured = isFeatured(), withColumn = hasFeatureColumnAt (getWidth(), getHeight());

    for (auto* label : { &columnTitle, &peerName, &peerRole, &ownName, &ownCamera })
        label->setVisible (withColumn);

    for (auto* header : std::initializer_list<juce::Component*> { &title, &subtitle, &cameraButton })
        header->setVisible (! featured);

    fillButton.setVisible (featured && mainTile().hasVideo());
    // Cleared on each pass, before the column may fill them again. showTiles() and
    // layOutFeatured() take an empty featureArea to mean that there is no column, so they have to
    // run after it.
    featureArea = companionArea = {};

    if (withColumn)
    {
        layOutFeatureColumn (area.removeFromRight (featureColumnWidth));
        area.removeFromRight (gap);
    }

    showTiles();
    repaint();

    if (featured)
        return layOutFeatured (area);

    // Undoes the compact, row and fill modes that a featured layout may have left on the tiles.
    for (auto& each : tiles)
        each->setMode ({ .row = options.detached });

    layOutHeader (area);

    if (options.detached)
        layOutRows (area);
    else if (options.studio && isDuo() && area.getWidth() >= 420 && area.getHeight() > 105)
        layOutStudioDuo (area);
    else
        layOutGrid (area);
}

void GalleryView::Content::showTiles()
{
    // The feature column has the user's name already, so there the own tile is only for video.
    for (int i = 0; i < (int) tiles.size(); ++i)
        tile (i).setVisible (i < count && (i != ownIndex || featureArea.isEmpty() || tile (i).hasVideo()));
}

/** Takes the header off the top of the area. */
void GalleryView::Content::layOutHeader (juce::Rectangle<int>& area)
{
    constexpr int buttonHeight = 32;
    const bool twoRows = hasTwoHeaderRows (getWidth());

    auto texts = area.removeFromTop (twoRows ? 80 : 44);
    area.removeFromTop (gap);

    // In one row this is a copy of the top strip, so taking buttons from it leaves the texts at
    // full width until they are narrowed below. In two rows the strip is really cut off the bottom
    // of the texts.
    auto buttons =
        twoRows ? texts.removeFromBottom (buttonHeight) : juce::Rectangle (texts).removeFromTop (buttonHeight);

    if (detachButton.isVisible())
    {
        detachButton.setBounds (buttons.removeFromRight (172));
        buttons.removeFromRight (gap);
    }

    cameraButton.setBounds (buttons.removeFromRight (164));

    if (! twoRows)
        texts.setWidth (buttons.getWidth());

    title.setBounds (texts.removeFromTop (24));
    subtitle.setBounds (texts.removeFromTop (20));
}

void GalleryView::Content::layOutRows (juce::Rectangle<int> area)
{
    for (int i = 0; i < count; ++i)
        tile (i).setBounds (area.withHeight (rowHeight).translated (0, i * rowPitch));
}

void GalleryView::Content::layOutStudioDuo (juce::Rectangle<int> area)
{
    const int ownWidth = std::clamp (area.getWidth() / 5, 134, 246);

    // With enough height the user's tile floats over the top right corner of the other picture,
    // otherwise it stands beside it. An area of 900 x 300 gives it 180 x 100.
    if (area.getHeight() > 165)
    {
        const int ownHeight = std::clamp (area.getHeight() / 3, 88, 144);
        ownTile().setBounds (area.reduced (cornerInset).removeFromRight (ownWidth).withHeight (ownHeight));
    }
    else
    {
        ownTile().setBounds (area.removeFromRight (ownWidth));
        area.removeFromRight (gap);
    }

    mainTile().setBounds (area);
    // The tiles may overlap, and their child order follows the participant list, so the small one
    // has to be raised. False leaves the keyboard focus alone.
    ownTile().toFront (false);
}

void GalleryView::Content::layOutGrid (juce::Rectangle<int> area)
{
    // Before the first update the count is 0, which would make zero rows and divide by zero below.
    const int people = std::max (count, 1);
    const int columns = bestColumnCount (people, area), rows = rowsFor (people, columns);
    const int width = (area.getWidth() - gap * (columns - 1)) / columns;
    const int height = (area.getHeight() - gap * (rows - 1)) / rows;

    for (int i = 0; i < people; ++i)
        tile (i).setBounds (area.getX() + i % columns * (width + gap), area.getY() + i / columns * (height + gap),
                            width, height);
}

void GalleryView::Content::layOutFeatured (juce::Rectangle<int> area)
{
    auto& stage = mainTile();

    if (stage.hasVideo())
    {
        stage.setMode ({ .compact = true, .fill = fillButton.getToggleState() });
        stage.setBounds (area);
        fillButton.setBounds (area.reduced (cornerInset).removeFromTop (30).removeFromRight (fillButtonWidth));
        fillButton.toFront (false);
    }
    else
    {
        stage.setMode ({ .row = true, .compact = true });
        stage.setBounds (area.withSizeKeepingCentre (std::min (area.getWidth(), 560), rowHeight));
    }

    // With a feature column the user's tile or name is already there.
    if (isDuo() && featureArea.isEmpty())
        layOutPictureInPicture (area);
}

void GalleryView::Content::layOutPictureInPicture (juce::Rectangle<int> area)
{
    auto& own = ownTile();
    auto& stage = mainTile();
    own.setMode ({ .row = ! own.hasVideo(), .compact = true });

    // On a narrow picture the other person's label takes the bottom, and the fill button the top right.
    const bool narrow = stage.hasVideo() && area.getWidth() < 450;
    // An area 400 wide leaves 380 - 110 = 270 here, so the small tile at the top left stays clear
    // of the fill button.
    auto room = area.reduced (cornerInset).withTrimmedRight (narrow ? fillButtonWidth + 6 : 0);

    const int width = std::min (own.hasVideo() ? 148 : 188, room.getWidth());
    // A low area shrinks the tile: at the preferred height of 112 the area is 96 high, so video
    // gets 36 pixels instead of 83.
    const int height = std::min (own.hasVideo() ? videoHeight (width) : 30, std::max (area.getHeight() - 60, 0));

    own.setBounds (narrow ? room.withSize (width, height) : room.removeFromBottom (height).removeFromRight (width));
    own.toFront (false);

    // A stage without video is a centred row. When the small tile comes within 6 pixels of it, the
    // row moves to the top.
    if (! stage.hasVideo() && stage.getBounds().intersects (own.getBounds().expanded (6)))
        stage.setTopLeftPosition (stage.getX(), area.getY());
}

void GalleryView::Content::layOutFeatureColumn (juce::Rectangle<int> column)
{
    auto rest = column.reduced (cornerInset);

    columnTitle.setBounds (rest.removeFromTop (25));
    peerName.setBounds (rest.removeFromTop (20));
    peerRole.setBounds (rest.removeFromTop (18));
    rest.removeFromTop (6);
    ownName.setBounds (rest.removeFromTop (20));
    ownCamera.setBounds (rest.removeFromTop (18));

    if (ownTile().hasVideo())
    {
        rest.removeFromTop (gap);
        // The companion's 8 + 34 pixels are set aside first, so the video gives way. In a gallery
        // 260 high, 109 pixels remain here and the video gets 67 rather than its full 119.
        const int room = std::max (rest.getHeight() - (options.hasCompanion ? gap + companionHeight : 0), 0);
        ownTile().setMode ({ .compact = true });
        ownTile().setBounds (rest.removeFromTop (std::min (videoHeight (rest.getWidth()), room)));
    }

    if (options.hasCompanion)
    {
        rest.removeFromTop (gap);
        companionArea = rest.removeFromTop (companionHeight);
    }

    // The card ends 10 pixels below the last item instead of filling the column's height.
    featureArea = column.withBottom (rest.getY() + cornerInset);
}
} // namespace corvane
