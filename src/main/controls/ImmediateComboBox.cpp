/*
 * Opens a copy of the box's menu asynchronously and hands the chosen id back with a synchronous
 * notification, so listeners run inside the menu's callback.
 */
#include "main/controls/ImmediateComboBox.h"

namespace corvane
{

void ImmediateComboBox::showPopup()
{
    auto menu = *getRootMenu();

    // Separators have the id 0, and so does an empty selection; without the first test they would
    // be ticked.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        items.getItem().isTicked = items.getItem().itemID != 0 && items.getItem().itemID == getSelectedId();

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withInitiallySelectedItem (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    menu.showMenuAsync (options,
                        [box = SafePointer<ComboBox> (this)] (int id)
                        {
                            // The box may be deleted while its menu is open.
                            if (box == nullptr)
                                return;

                            // Clears the base class's note that a popup is open, without which the
                            // next click would not open one.
                            box->hidePopup();

                            // 0 means that the menu was dismissed, which keeps the old selection.
                            if (id != 0)
                                box->setSelectedId (id, juce::sendNotificationSync);
                        });
}

} // namespace corvane
