#include "Person.h"

#include <fstream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::test
{
namespace
{
void require (bool condition, const juce::String& problem)
{
    if (! condition)
        throw std::runtime_error (problem.toStdString());
}

/** A connection of our own to the display, for what xdotool cannot tell. */
struct Connection : std::unique_ptr<Display, int (*) (Display*)>
{
    Connection() : unique_ptr (XOpenDisplay (nullptr), XCloseDisplay) { require (get() != nullptr, "no display"); }
};
} // namespace

Person::Person (const VirtualDisplay& sharedDisplay, const SettingsValues& settings) : display (sharedDisplay)
{
    if (! settings.empty())
        addSettings (settingsFile, settings);
}

void Person::plugIn (const SoundServer& sound, const std::string& headphones, const std::string& microphone)
{
    sound.offerDevicesIn (home.folder());
    addSettings (settingsFile, { { "driver", "ALSA" },
                                 { "output", SoundServer::outputName (headphones) },
                                 { "input", microphone.empty() ? juce::String() : SoundServer::inputName (microphone) },
                                 { "rate", "48000" },
                                 { "buffer", "512" } });
}

platform::ChildProcess::Options Person::command (const std::string& program, std::vector<std::string> arguments) const
{
    return { .program = program,
             .arguments = std::move (arguments),
             .environment = home.environment(),
             .workingFolder = home.path() };
}

void Person::start (std::vector<std::string> arguments)
{
    startBy (command (builtProgram ("Corvane"), std::move (arguments)));
}

void Person::startBy (platform::ChildProcess::Options options)
{
    options.outputFile = home.path ("output");
    process = startProgram (options);

    const auto findWindow = [this]
    {
        require (process->isRunning(), "Corvane ended at once: " + output());
        const auto found = display.xdotool (
            { "search", "--all", "--onlyvisible", "--pid", std::to_string (process->id()), "--name", "Ostrel" });
        window = found.toStdString();
        return found.isNotEmpty() && found.containsOnly ("0123456789");
    };

    require (waitUntil (findWindow, 60s), "no window: " + output());
    waitUntilIdle();
}

/** A second start waits for the answer of the first one's message loop. */
void Person::waitUntilIdle() const
{
    require (runProgram (command (builtProgram ("Corvane"))).exitCode == 0, "Corvane does not answer: " + output());
}

int Person::quit()
{
    process->terminate();
    return waitForExit();
}

int Person::waitForExit()
{
    const auto exit = process->waitForExit (30s);
    require (exit.has_value(), "Corvane does not quit: " + output());
    return exit->code;
}

juce::String Person::commandWindow (const std::string& command, std::vector<std::string> arguments) const
{
    arguments.insert (arguments.begin(), { command, window });
    return display.xdotool (arguments);
}

void Person::raise() const
{
    if (display.xdotool ({ "getactivewindow" }).toStdString() != window)
        display.xdotool ({ "windowactivate", "--sync", window });
}

void Person::pressMouse (juce::Point<int> spot) const
{
    raise();
    const auto point = windowBounds().getPosition() + spot;
    display.xdotool ({ "mousemove", std::to_string (point.x), std::to_string (point.y), "mousedown", "1" });
}

void Person::releaseMouse() const
{
    display.xdotool ({ "mouseup", "1" });
}

void Person::click (juce::Point<int> spot) const
{
    pressMouse (spot);
    releaseMouse();
}

void Person::pressKey (const std::string& key) const
{
    display.xdotool ({ "key", key });
}

void Person::type (const juce::String& text) const
{
    display.xdotool ({ "type", "--", text.toStdString() });
}

juce::String Person::clipboard() const
{
    const auto result = runProgram ({ .program = "xclip", .arguments = { "-out", "-selection", "clipboard" } });
    return result.exitCode == 0 ? result.output : juce::String();
}

juce::String Person::readField (juce::Point<int> spot) const
{
    click (spot);
    display.xdotool ({ "key", "ctrl+a", "ctrl+c" });
    return clipboard();
}

juce::Rectangle<int> Person::windowBounds() const
{
    const Connection x;
    const Window id = std::stoul (window);
    XWindowAttributes attributes {};
    juce::Point<int> origin;
    Window child = 0;

    XGetWindowAttributes (x.get(), id, &attributes);
    XTranslateCoordinates (x.get(), id, attributes.root, 0, 0, &origin.x, &origin.y, &child);
    return { origin.x, origin.y, attributes.width, attributes.height };
}

bool Person::isWindowShown() const
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (Connection().get(), std::stoul (window), &attributes);
    return attributes.map_state == IsViewable;
}

/** Taken from the screen, so that menus and dialogs above the window are in it too. */
juce::Image Person::screenshot() const
{
    const Connection x;
    const auto area = windowBounds();
    auto* pixels = XGetImage (x.get(), DefaultRootWindow (x.get()), area.getX(), area.getY(),
                              unsigned (area.getWidth()), unsigned (area.getHeight()), AllPlanes, ZPixmap);

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < area.getHeight(); ++row)
        for (int column = 0; column < area.getWidth(); ++column)
            bitmap.setPixelColour (column, row,
                                   juce::Colour (juce::uint32 (XGetPixel (pixels, column, row)) | 0xff000000));

    XDestroyImage (pixels);
    return image;
}

juce::Array<juce::File> Person::meetingLogs() const
{
    return home.file (".local/share/Corvane/Logs").findChildFiles (juce::File::findFiles, false, "session-*");
}

juce::String Person::output() const
{
    return home.file ("output").loadFileAsString();
}

std::vector<int> processesIn (const PrivateHome& home)
{
    std::vector<int> ids;

    for (const auto& folder : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const int id = folder.getFileName().getIntValue();
        std::ifstream environment (folder.getChildFile ("environ").getFullPathName().toStdString());

        for (std::string variable; id > 0 && std::getline (environment, variable, '\0');)
            if (variable == "HOME=" + home.path())
                ids.push_back (id);
    }

    return ids;
}

} // namespace corvane::test
