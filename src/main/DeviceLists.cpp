/*
 * Fills and reads combo boxes by item id, keeping the ids contiguous so that an id turns into an
 * index by subtraction.
 */
#include "main/DeviceLists.h"

#include "core/Text.h"

namespace corvane
{

void addAndSelect (juce::ComboBox& box, const juce::StringArray& names, const juce::String& wanted, int fallbackId)
{
    // Ids continue from the items already there: behind "none" the names start at 2, in an empty
    // box at 1.
    const auto firstId = box.getNumItems() + 1;
    auto listed = names;

    if (wanted.isNotEmpty())
        listed.addIfNotAlreadyThere (wanted);

    box.addItemList (listed, firstId);

    if (box.getNumItems() > 0)
        box.setSelectedId (wanted.isEmpty() ? fallbackId : firstId + listed.indexOf (wanted),
                           juce::dontSendNotification);
}

void fillChannelBox (juce::ComboBox& box, const juce::StringArray& names, int selectedId)
{
    box.clear (juce::dontSendNotification);
    box.addItem (utf8 ("Не использовать"), noneId);
    box.addItemList (names, firstEntryId);

    // With two channels and a selected id of 5, this adds disabled items with ids 4 and 5,
    // labelled as channels 3 and 4.
    for (auto channel = names.size(); channel + firstEntryId <= selectedId; ++channel)
    {
        box.addItem (utf8 ("Канал ") + juce::String (channel + 1) + utf8 (" · недоступен"), channel + firstEntryId);
        box.setItemEnabled (channel + firstEntryId, false);
    }

    box.setSelectedId (std::max (selectedId, noneId), juce::dontSendNotification);
}

juce::String chosenEntry (const juce::ComboBox& box)
{
    return box.getSelectedId() == noneId ? juce::String() : box.getText();
}

int chosenIndex (const juce::ComboBox& box)
{
    // No selection, id 0, is raised to 1 first, so it gives -1 just as "none" does.
    return std::max (box.getSelectedId(), noneId) - firstEntryId;
}

} // namespace corvane
