#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/*  How the self-tests find and work controls. No message is delivered while they run, so a control's handler is
    called directly. */

namespace corvane::selftest
{

inline constexpr auto quietly = juce::dontSendNotification;

void click (juce::Button&);
void setToggle (juce::Button&, bool on);
void choose (juce::ComboBox&, int itemId);
void slide (juce::Slider&, double value);

/** Compare what a control shows with UTF-8 text. */
bool reads (const juce::Button&, const char* text);
bool reads (const juce::Label&, const char* text);

/** The first component of this type that `matches`, looking at each parent before its children; null for none. */
template <typename Type>
Type* findFirst (juce::Component& root, const auto& matches)
{
    if (auto* candidate = dynamic_cast<Type*> (&root); candidate != nullptr && matches (*candidate))
        return candidate;

    for (auto* child : root.getChildren())
        if (auto* found = findFirst<Type> (*child, matches))
            return found;

    return nullptr;
}

/** Whether the control is visible, and all of it can be seen in its panel without scrolling. */
bool isInView (const juce::Component&);

/** Gives one of the engine's atomics back its value at the end of the scope. */
template <typename Value>
class Restored
{
public:
    explicit Restored (std::atomic<Value>& target) : atomic (target), saved (target.load()) {}
    Restored (std::atomic<Value>& target, Value meanwhile) : atomic (target), saved (target.exchange (meanwhile)) {}
    ~Restored() { atomic = saved; }

private:
    std::atomic<Value>& atomic;
    const Value saved;

    JUCE_DECLARE_NON_COPYABLE (Restored)
};

} // namespace corvane::selftest
