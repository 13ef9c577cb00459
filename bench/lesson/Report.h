/*
 * Prints a Markdown table to standard output, row by row. Constructing a `Report` already prints
 * the heading, and `add` formats one figure and judges it against its limit if there is one.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <optional>

namespace corvane::test
{

/** The table of figures, in Markdown. Each row is printed as soon as it is known. */
class Report
{
public:
    Report()
    {
        print ("figure", "measured", "to reach");
        print ("---", "---:", "---");
    }

    void add (const juce::String& figure, double value, const juce::String& unit, int decimals = 1,
              std::optional<double> limit = {})
    {
        // The exact value is compared, not the rounded one: 65.04 against 65 is shown as 65.0 and
        // still missed. Reaching the limit exactly is enough.
        const auto verdict = limit ? "at most " + juce::String (*limit) + (value <= *limit ? "" : ": MISSED") : "";
        print (figure, juce::String::formatted ("%.*f ", decimals, value) + unit, verdict);
    }

private:
    static void print (const juce::String& figure, const juce::String& value, const juce::String& goal)
    {
        std::cout << "| " << figure.paddedRight (' ', 62) << " | " << value.paddedLeft (' ', 10) << " | "
                  << goal.paddedRight (' ', 20) << " |" << std::endl;
    }
};

} // namespace corvane::test
