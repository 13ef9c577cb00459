#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's one colour scheme. Colours that a single control uses stay with that control. */
namespace corvane::Palette
{
inline const juce::Colour background { 0xff15181e };
inline const juce::Colour panel { 0xff20232a };
inline const juce::Colour border { 0xff363b46 };
inline const juce::Colour text { 0xffecebe7 };
inline const juce::Colour secondaryText { 0xffb6b9c3 };
inline const juce::Colour accent { 0xff85d8ba };
inline const juce::Colour deepBackground { 0xff0c111a }; ///< Secondary windows and the processing panel.
inline const juce::Colour mutedText { 0xff9aaabd };

inline const juce::Colour control { 0xff2b2e37 };   ///< Buttons and combo boxes at rest.
inline const juce::Colour controlOn { 0xff594330 }; ///< A toggled button, the front tab, the highlighted menu item.
inline const juce::Colour highlight { 0xffffbe7b }; ///< Sliders, ticks, edit mode, drop targets and keyboard focus.
inline const juce::Colour selected { 0xff2c645b };  ///< The current page, a running camera, the chosen avatar.
inline const juce::Colour surface { 0xff161e2a };   ///< Behind scrolled settings and long texts.
inline const juce::Colour field { 0xff202c3b };     ///< Behind the text of an input field.

// Live status texts.
inline const juce::Colour good { 0xff50dfb5 };
inline const juce::Colour warning { 0xffffcc75 };
inline const juce::Colour fault { 0xffff7878 };

// Each channel strip has a colour of its own.
inline const juce::Colour microphoneStrip { 0xffffbe7b };
inline const juce::Colour instrumentStrip { 0xff85d8ba };
inline const juce::Colour keysStrip { 0xffc4b1f8 };
inline const juce::Colour headphonesStrip { 0xffa4c9ff };
} // namespace corvane::Palette
