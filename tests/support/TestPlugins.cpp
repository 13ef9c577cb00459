/*
 * Finds the test bundles and their driver in the tests folder, has the driver describe a bundle as
 * a scan child, and packs settings into the state of a hosted effect. The scan's answer comes back
 * through an XML file in a temporary folder. For waiting, the shared blocks are found among this
 * process's own open descriptors and read like files until none has audio under way.
 */
#include "support/TestPlugins.h"

#include "plugins/PluginHostChannel.h"
#include "plugins/PluginScanChild.h"
#include "support/Programs.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace corvane::test
{
namespace
{

/** The tests and the benchmarks are built into sibling folders. */
juce::File testFolder()
{
    return platform::programFolder().getSiblingFile ("tests");
}

// Under way means that the two rings' write indexes differ while the status is still 0: 7 towards
// the host and 6 back is under way, 7 and 7 is not.
bool hasBlocksUnderWay (const std::string& sharedBlockPath)
{
    std::ifstream block (sharedBlockPath, std::ios::binary);

    const auto wordAt = [&block] (std::size_t offset)
    {
        // Stays 0 when the block can no longer be opened, so such a host counts as finished.
        std::int32_t word = 0;
        block.seekg (static_cast<std::streamoff> (offset)).read (reinterpret_cast<char*> (&word), sizeof (word));
        return word;
    };

    // A ring begins with its write index.
    return wordAt (offsetof (PluginHostBlock, toHost)) != wordAt (offsetof (PluginHostBlock, fromHost))
           && wordAt (offsetof (PluginHostBlock, audioStatus)) == 0;
}

} // namespace

juce::File testBundle (const juce::String& name)
{
    return testFolder().getChildFile ("vst3").getChildFile (name + ".vst3");
}

juce::File pluginTestDriver()
{
    return testFolder().getChildFile ("PluginTestDriver");
}

juce::PluginDescription describeBundle (const juce::File& bundle)
{
    const TempFolder temp;
    const auto scan =
        runProgram ({ pluginTestDriver().getFullPathName().toStdString(),
                      { scanPluginOption, "VST3", bundle.getFullPathName().toStdString(), temp.path ("types.xml") } });
    const auto types = juce::parseXML (temp.file ("types.xml"));
    juce::PluginDescription description;

    if (scan.exitCode != 0 || ! description.loadFromXml (*types->getFirstChildElement()))
        throw std::runtime_error (("No plug-in in " + bundle.getFullPathName() + "\n" + scan.output).toStdString());

    return description;
}

juce::PluginDescription testEffect()
{
    // Scanned once per process, at the first call; if that throws, the next call scans again.
    static const auto description = describeBundle (testBundle ("TestEffect"));
    return description;
}

juce::PluginDescription testInstrument()
{
    static const auto description = describeBundle (testBundle ("TestInstrument"));
    return description;
}

juce::MemoryBlock testEffectState (const TestEffectSettings& settings)
{
    // The envelope in which JUCE keeps the state of a hosted VST3.
    juce::XmlElement envelope ("VST3PluginState");
    envelope.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (&settings, sizeof (settings)).toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (envelope, state);
    return state;
}

std::vector<std::string> sharedBlockPaths()
{
    std::vector<std::string> paths;
    std::error_code closedMeanwhile;

    // The link's target only identifies a shared block; the path returned is the link itself. A
    // descriptor closed since the listing gives an empty target and is passed over.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        if (read_symlink (entry, closedMeanwhile).string().find (PluginHostChannel::memoryLabel) != std::string::npos)
            paths.push_back (entry.path());

    return paths;
}

void waitForPluginHosts()
{
    // The paths are listed anew at each poll, so a block that was closed meanwhile drops out.
    if (! waitUntil ([] { return std::ranges::none_of (sharedBlockPaths(), hasBlocksUnderWay); }))
        throw std::runtime_error ("A plug-in host neither returned its blocks nor was ended");
}

} // namespace corvane::test
