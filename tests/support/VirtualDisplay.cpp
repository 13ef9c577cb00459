#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>

namespace corvane::test
{

VirtualDisplay::VirtualDisplay (int width, int height)
{
    // With no socket file, only the abstract socket: a server in a private network takes any number for free, and
    // would replace the file of the user's own display.
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    server = startProgram ({ .program = "Xvfb",
                             .arguments = { "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-nolisten",
                                            "unix", "-noreset" },
                             .outputFile = temp.path ("server") });

    // The server picks a free number and prints it, among its warnings, once it is ready.
    const auto announced = [this]
    {
        const auto printed = temp.file ("server").loadFileAsString().upToLastOccurrenceOf ("\n", true, false);

        for (const auto& line : juce::StringArray::fromLines (printed))
            if (printed.endsWithChar ('\n') && line.isNotEmpty() && line.containsOnly ("0123456789"))
                name = ":" + line.toStdString();

        return ! name.empty();
    };

    if (! waitUntil (announced))
        throw std::runtime_error ("Xvfb did not start: " + temp.file ("server").loadFileAsString().toStdString());

    displayVariable.emplace ("DISPLAY", name);
    windowManager = startProgram ({ "openbox", { "--sm-disable", "--startup", "touch " + temp.path ("ready") } });

    if (! waitUntil ([this] { return temp.file ("ready").exists(); }))
        throw std::runtime_error ("openbox did not start");

    // Asking about a frame that the window manager has just destroyed is a normal race. JUCE ignores such errors, but
    // only in an application; Xlib's own handler would end the test program.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

VirtualDisplay::~VirtualDisplay()
{
    windowManager.reset();
    stopGently (*server);
}

juce::String VirtualDisplay::xdotool (const std::vector<std::string>& arguments) const
{
    const auto printed = juce::StringArray::fromLines (
        runProgram ({ .program = "xdotool", .arguments = arguments, .environment = { { "DISPLAY", name } } }).output);

    // A window that goes away while xdotool looks at it costs an error report of Xlib's, an unindented line and its
    // indented details, between the answers.
    juce::StringArray answers;
    bool inReport = false;

    for (const auto& line : printed)
    {
        inReport = line.startsWith ("X Error of failed request") || (inReport && line.startsWithChar (' '));

        if (! inReport)
            answers.add (line);
    }

    return answers.joinIntoString ("\n").trim();
}

} // namespace corvane::test
