/*
 * Drives a real program from outside, with xdotool for input and Xlib for what has to be measured
 * or waited for. startBy launches the process and stores its window id, which the later actions on
 * the window depend on. Input methods that promise completion send the event first and then
 * exchange a drag message with the window, whose answer proves that the earlier events were
 * handled. Waits that run out throw through require, so a test stops at the step that failed.
 */
#include "Person.h"

#include <gtest/gtest.h>

#include <fstream>

#include <X11/Xatom.h>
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
    // The null name selects the display from the DISPLAY variable. If that fails, the pointer is
    // null and XCloseDisplay is not called during the throw.
    Connection() : unique_ptr (XOpenDisplay (nullptr), XCloseDisplay) { require (get() != nullptr, "no display"); }
};

/** As the programs have been told so far: the window manager may still be holding a click back. */
bool isButtonDown (const Connection& x)
{
    Window window = 0;
    int position = 0;
    unsigned buttons = 0;
    // Just the button mask matters here; the other results share throwaway variables.
    XQueryPointer (x.get(), DefaultRootWindow (x.get()), &window, &window, &position, &position, &position, &position,
                   &buttons);
    return (buttons & Button1Mask) != 0;
}

/** Offers the window a drag of something that it cannot use. Its answer comes after all its earlier events. */
void waitForEventsHandled (const Connection& x, Window target, const platform::ChildProcess& owner)
{
    // An XdndEnter message carries the protocol version in the top byte of its second number,
    // hence 3 shifted by 24 bits.
    constexpr long protocolVersion = 3L << 24;
    // This window is not mapped. It gives the target somewhere to send its answer, and disappears
    // when the connection closes.
    const auto source = XCreateSimpleWindow (x.get(), DefaultRootWindow (x.get()), 0, 0, 1, 1, 0, 0, 0);

    const auto send = [&] (const char* message)
    {
        XEvent event { .xclient = { .type = ClientMessage,
                                    .window = target,
                                    .message_type = XInternAtom (x.get(), message, False),
                                    .format = 32,
                                    .data = { .l = { long (source), protocolVersion, XA_INTEGER } } } };
        XSendEvent (x.get(), target, False, NoEventMask, &event);
        // Waits until the server has processed the message, so that an error about a closed window
        // arrives while the tolerant handler is installed.
        XSync (x.get(), False);
    };

    // The click may have closed the window.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    const auto isOver = [&]
    {
        XEvent answer {};
        return XCheckTypedEvent (x.get(), ClientMessage, &answer) || ! owner.isRunning();
    };

    // Asked again and again: events that Xlib has read ahead during a call stay queued until another one arrives.
    const bool answered = waitUntil (
        [&]
        {
            send ("XdndEnter");
            return waitUntil (isOver, 200ms);
        });
    // Takes the offer back. The handler applies to the whole process, so it is restored before
    // require can throw.
    send ("XdndLeave");
    XSetErrorHandler (previousHandler);

    require (answered, "Corvane does not handle its events");
}
} // namespace

Person::Person (const VirtualDisplay& sharedDisplay, const SettingsValues& settings) : display (sharedDisplay)
{
    if (! settings.empty())
        addSettings (settingsFile, settings);
}

Person::~Person()
{
    // The order matters: isWindowShown converts the window id with std::stoul, which throws on an
    // empty string, and an exception leaving a destructor would end the test program.
    if (! testing::Test::HasFailure() || process == nullptr || ! process->isRunning() || window.empty()
        || ! isWindowShown())
        return;

    const auto file = platform::programFolder().getChildFile ("failure-" + juce::String (process->id()) + ".png");
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (screenshot(), stream);
    std::cerr << "The window is in " << file.getFullPathName() << ". The program printed:\n" << output() << '\n';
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
    // Replaces any output file in the caller's options, because output() reads this one.
    options.outputFile = home.path ("output");
    process = startProgram (options);

    const auto findWindow = [this]
    {
        // Throwing from within the poll reports a crash at once instead of after 60 seconds.
        require (process->isRunning(), "Corvane ended at once: " + output());
        const auto found = display.xdotool (
            { "search", "--all", "--onlyvisible", "--pid", std::to_string (process->id()), "--name", "Ostrel" });
        window = found.toStdString();
        // Several matches come as several lines, and a line break fails the digits test, so the
        // search goes on until exactly one window matches.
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
    // xdotool expects the window right after the command, as in windowmove, window, 0, 40.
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
    // Spots count from the window's top left corner: with the window at 1500, 40, the spot 100,
    // 515 becomes 1600, 555 on the display.
    const auto point = windowBounds().getPosition() + spot;
    display.xdotool ({ "mousemove", std::to_string (point.x), std::to_string (point.y), "mousedown", "1" });
}

void Person::releaseMouse() const
{
    display.xdotool ({ "mouseup", "1" });

    // A button asks where the pointer is now, not where it was released: moving on too early would lose the click.
    const Connection x;
    require (waitUntil ([&] { return ! isButtonDown (x); }), "the mouse button stays down");
    waitForEventsHandled (x, std::stoul (window), *process);
}

void Person::click (juce::Point<int> spot) const
{
    pressMouse (spot);
    releaseMouse();
}

void Person::pressKey (const std::string& key) const
{
    // The key goes to whatever has the focus, without raising the main window first, so Return can
    // reach a confirmation window.
    display.xdotool ({ "key", key });
    waitForEventsHandled (Connection(), std::stoul (window), *process);
}

void Person::type (const juce::String& text) const
{
    // The -- keeps text that starts with a dash from being read as an option. Nothing here waits
    // for the program to handle the text.
    display.xdotool ({ "type", "--", text.toStdString() });
}

juce::String Person::clipboard() const
{
    // A request that Xlib has read ahead is answered only after the next event, so waiting longer would not help.
    const auto result = runProgram ({ .program = "xclip", .arguments = { "-out", "-selection", "clipboard" } }, 5s);
    // A failing xclip gives an empty string, so callers can keep polling.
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
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the window's own 0, 0 is translated to the root window instead.
    XTranslateCoordinates (x.get(), id, attributes.root, 0, 0, &origin.x, &origin.y, &child);
    return { origin.x, origin.y, attributes.width, attributes.height };
}

bool Person::isWindowShown() const
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (Connection().get(), std::stoul (window), &attributes);
    // IsViewable also requires the ancestors to be mapped, so a window inside a hidden frame does
    // not count.
    return attributes.map_state == IsViewable;
}

/** Taken from the screen, so that menus and dialogs above the window are in it too. */
juce::Image Person::screenshot() const
{
    const Connection x;
    const auto area = windowBounds();
    auto* pixels = XGetImage (x.get(), DefaultRootWindow (x.get()), area.getX(), area.getY(),
                              unsigned (area.getWidth()), unsigned (area.getHeight()), AllPlanes, ZPixmap);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    // The X pixels carry no opacity. Setting the top byte makes them opaque, so that 0xc4b1f8
    // becomes 0xffc4b1f8 and can equal a juce::Colour in a test.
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
        // Folders that are not named by a number give 0 and are skipped by the condition id > 0.
        const int id = folder.getFileName().getIntValue();
        std::ifstream environment (folder.getChildFile ("environ").getFullPathName().toStdString());

        // The entries in environ are separated by zero bytes, and a whole entry must match. A file
        // that cannot be opened fails the first getline and adds nothing.
        for (std::string variable; id > 0 && std::getline (environment, variable, '\0');)
            if (variable == "HOME=" + home.path())
                ids.push_back (id);
    }

    return ids;
}

} // namespace corvane::test
