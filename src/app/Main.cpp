#include "app/MainWindow.h"
#include "app/Tools.h"
#include "core/BuildInfo.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "platform/LinkScheme.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <iostream>

using namespace corvane;

/** Runs one of the tools, hands a link to the instance that is already running, or opens the main window. */
class CorvaneApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return build::version; }

    /** JUCE's own lock would hold for every user of the computer, and does not pass a link on. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        useUnicodeCaseMapping();
        const auto commandLine = CommandLine::parse (getCommandLineParameterArray());

        if (commandLine.mode != CommandLine::Mode::interactive)
            return quitWith (runTool (commandLine));

        if (! commandLine.runsAlone && ! becomeRunningInstance (commandLine.link))
            return quit();

        if (juce::Desktop::getInstance().isHeadless())
        {
            std::cerr << "Corvane needs a display.\n";
            return quitWith (EXIT_FAILURE);
        }

        openWindow (commandLine);
    }

    /** A start that is waiting to take over must find the settings saved, so the claim goes last. */
    void shutdown() override
    {
        window.reset();
        quitSignals.reset();
        instance.reset();
    }

    /** A start that gave up for want of a display has no window to hand the link to. */
    void anotherInstanceStarted (const juce::String& link) override
    {
        if (window == nullptr)
            return;

        window->openLink (link);
        window->present();
    }

private:
    static constexpr int smokeTestMs = 1200;

    bool becomeRunningInstance (const juce::String& link)
    {
        instance = platform::SingleInstance::claim (
            platform::settingsFolder(), link, [this] (const juce::String& later) { anotherInstanceStarted (later); });
        return instance != nullptr;
    }

    void openWindow (const CommandLine& commandLine)
    {
        quitSignals.emplace ([this] { systemRequestedQuit(); });
        window = std::make_unique<MainWindow>();
        window->openLink (commandLine.link);

        if (commandLine.smokeTest)
            juce::Timer::callAfterDelay (smokeTestMs, &quit);
        else
            platform::registerLinkScheme (platform::programFile());
    }

    void quitWith (int exitCode)
    {
        setApplicationReturnValue (exitCode);
        quit();
    }

    std::unique_ptr<platform::SingleInstance> instance;
    std::optional<platform::QuitSignals> quitSignals;
    std::unique_ptr<MainWindow> window;
};

START_JUCE_APPLICATION (CorvaneApplication)
