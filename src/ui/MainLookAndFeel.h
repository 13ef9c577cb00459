#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The palette and the typeface of every window. Message thread only.

    JUCE has no font fallback, so the program carries one typeface with Cyrillic and every symbol it shows, and any
    default `juce::Font`, plain or bold, resolves to it. What people type, such as a name with an emoji, may hold
    characters that it lacks: those come from the system's pictograph typeface. JUCE asks only the default
    look-and-feel for typefaces, therefore an instance is the default one while it lives; that also dresses menus,
    tooltips and alerts.
    Construct it before the components that measure text. */
class MainLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MainLookAndFeel();
    ~MainLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** Russian words are long. These shrink a text before they squeeze it, and break it only between words. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** With a small icon beside the text: JUCE's large one lies under it. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

private:
    juce::Typeface::Ptr pictographs, regular, bold;
    juce::WeakReference<juce::LookAndFeel> previousDefault;
};

/** The height of a text that is broken between its words to this width. */
int wrappedTextHeight (const juce::Font&, const juce::String& text, int width);
} // namespace corvane
