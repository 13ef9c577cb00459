/*
 * Wraps a Content component in a resizable window that owns it, and passes the public calls
 * straight on to it.
 */
#include "ui/plugins/PluginWindow.h"

#include "core/Text.h"
#include "ui/plugins/PluginWindowContent.h"

namespace corvane
{

PluginWindow::PluginWindow (juce::LookAndFeel& look, AudioEngine& engine, juce::PropertiesFile& settings,
                            PluginScanOptions scanOptions)
    : SecondaryWindow (utf8 ("Инструменты и плагины"), look)
{
    constexpr int maxWidth = 1100, maxHeight = 750;

    // Must come before any call to content(), which relies on the component being there.
    setContentOwned (new Content (engine, settings, std::move (scanOptions)), true);
    setResizable (true, false);
    setResizeLimits (Content::minWidth, Content::minHeight, maxWidth, maxHeight);
    setFirstSize (Content::minWidth, Content::minHeight);
}

PluginWindow::~PluginWindow() = default;

void PluginWindow::selectSource (int source)
{
    content().selectSource (source);
}

void PluginWindow::scheduleStateSave()
{
    content().scheduleStateSave();
}

PluginWindow::Content& PluginWindow::content()
{
    // The cast holds because the constructor installs a Content and nothing here replaces it.
    return static_cast<Content&> (*getContentComponent());
}

} // namespace corvane
