// The main program's two roles towards plug-ins, for tests that need them in a process of their own:
//   --scan-plugin FORMAT FILE OUTPUT   is the scan child;
//   --hold-plugin TYPES OUTPUT         starts a host for the first type of a scan child's result,
//                                      writes the host's process id and waits to be killed.

#include "core/Text.h"
#include "platform/AtomicFile.h"
#include "plugins/PluginRemote.h"
#include "plugins/PluginScanChild.h"

#include <thread>

int main (int argc, char** argv)
{
    using namespace corvane;

    if (argc == 5 && argv[1] == std::string_view (scanPluginOption))
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        return runPluginScan (utf8 (argv[2]), utf8 (argv[3]), juce::File (utf8 (argv[4])));
    }

    if (argc == 4 && argv[1] == std::string_view ("--hold-plugin"))
    {
        juce::PluginDescription description;
        description.loadFromXml (*juce::parseXML (juce::File (utf8 (argv[2])))->getFirstChildElement());

        PluginRemote remote;
        remote.load (description, false, {});
        platform::replaceFile (juce::File (utf8 (argv[3])), std::to_string (remote.processId()));
        std::this_thread::sleep_for (std::chrono::hours (1));
    }

    return 1;
}
