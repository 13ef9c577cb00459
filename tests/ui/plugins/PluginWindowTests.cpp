/*
 * Operates the plugin window through its own controls, on an engine rig with test plugins, and
 * checks the text it shows, the settings and the synth chain. Loads, scans and removals can finish
 * later than the click, so the helpers wait for a button to become enabled and for a message to
 * appear. Files and settings outlive startProgram(), which replaces the window and the rig; that
 * is how a restart is played through within one test.
 */
#include "core/Text.h"
#include "support/Components.h"
#include "support/EngineRig.h"
#include "support/TestPlugins.h"
#include "support/VirtualDisplay.h"
#include "ui/MainLookAndFeel.h"
#include "ui/plugins/PluginControls.h"
#include "ui/plugins/PluginWindow.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

// The order of the members matters. The display must exist before JUCE starts on it, and the
// window must be destroyed before the rig, settings and look that it refers to, which the reverse
// order of destruction gives.
struct PluginWindowTest : testing::Test
{
    PluginWindowTest()
    {
        juce::KnownPluginList known;
        known.addType (testEffect());
        known.addType (testInstrument());
        folder.writeCatalogue (known);
        startProgram();
    }

    /** Also ends the run before, as quitting does. */
    void startProgram()
    {
        // The window refers to the engine inside the old rig, so it has to go before emplace()
        // destroys that rig.
        window.reset();
        rig.emplace();
        window.emplace (look, rig->engine, settings,
                        PluginScanOptions { pluginTestDriver(), temp.file ("installed").getFullPathName() });
    }

    PluginControls& controls() { return dynamic_cast<PluginControls&> (*window->getContentComponent()); }
    SynthChain& chain() { return rig->engine.synth; }
    juce::String information() { return controls().informationLabel.getText(); }

    static void click (juce::Button& button)
    {
        // The handler is called directly, so this wait keeps the rule that a disabled button does
        // nothing. A failed assertion leaves the helper, not the test.
        ASSERT_TRUE (waitUntil ([&] { return button.isEnabled(); })) << button.getButtonText();
        button.onClick();
    }

    testing::AssertionResult comesToSay (const char* text)
    {
        if (waitUntil ([&] { return information().contains (utf8 (text)); }))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "it says " << information();
    }

    void load (int source)
    {
        window->selectSource (source);
        click (controls().loadButton);
        ASSERT_TRUE (comesToSay ("Плагин загружен."));
    }

    void startAudio()
    {
        ASSERT_EQ (rig->start(), "");
        ASSERT_TRUE (waitUntil ([this] { return ! chain().busy(); }));
    }

    const VirtualDisplay display;
    const juce::ScopedJuceInitialiser_GUI juce;
    const TempFolder temp;
    const PluginFolder folder { temp.file ("plugins") };
    MainLookAndFeel look;
    juce::PropertiesFile settings { temp.file ("Corvane.settings"), {} };
    std::optional<EngineRig> rig;
    std::optional<PluginWindow> window;
};

TEST_F (PluginWindowTest, AScanFillsTheListsBySourceOrSaysThatItCouldNotSave)
{
    const auto catalogue = temp.file ("plugins/catalog.xml");
    catalogue.deleteFile();
    // A folder with a file in it now has the catalogue's name, so the catalogue cannot be written
    // there.
    catalogue.getChildFile ("in the way").create();
    temp.file ("installed").createDirectory();

    for (const juce::String name : { "TestEffect", "TestInstrument" })
        testBundle (name).createSymbolicLink (temp.file ("installed/" + name + ".vst3"), true);

    click (controls().scanButton);
    // The scan may be over already, so this only rules out an enabled box while the text still
    // says that it is searching.
    EXPECT_FALSE (controls().sourceBox.isEnabled() && information().contains (utf8 ("Ищу")));
    EXPECT_TRUE (comesToSay ("Не удалось сохранить результаты поиска"));
    EXPECT_FALSE (controls().loadButton.isEnabled());

    catalogue.deleteRecursively();
    click (controls().scanButton);
    EXPECT_TRUE (comesToSay ("Поиск завершён."));
    EXPECT_EQ (controls().pluginBox.getText(), utf8 ("TestInstrument · VST3"));

    window->selectSource (SynthChain::voice);
    EXPECT_EQ (controls().pluginBox.getNumItems(), 1);
    EXPECT_EQ (controls().pluginBox.getText(), utf8 ("TestEffect · VST3"));
}

TEST_F (PluginWindowTest, APluginComesBackWithItsSoundAfterTheProgramRestarts)
{
    load (SynthChain::instrument);
    // IDs count from 1, so ID 2 is the program with index 1.
    controls().programBox.setSelectedId (2, juce::sendNotificationSync);
    controls().bypassToggle.setToggleState (true, juce::sendNotificationSync);

    // Without the catalogue, the second load has to find the plugin through the settings.
    temp.file ("plugins/catalog.xml").deleteFile();
    startProgram();
    EXPECT_FALSE (chain().slot (SynthChain::instrument).loaded());

    load (SynthChain::instrument);
    EXPECT_EQ (controls().programBox.getText(), utf8 ("2. Половина"));
    EXPECT_TRUE (chain().bypass[SynthChain::instrument]);
    snapshot (controls(), "plugins-loaded");
}

TEST_F (PluginWindowTest, TheKeysFollowTheirInstrumentAndOnlyHarmlessControlsWorkDuringAudio)
{
    load (SynthChain::keys);
    EXPECT_EQ (chain().midiSound, MidiSound::plugin);
    EXPECT_EQ (settings.getValue ("midiSound"), "2");

    startAudio();
    rig->run();
    auto& face = controls();
    EXPECT_TRUE (comesToSay ("0→2 каналов · задержка плагина 5.33 ms · пик -100.0 dBFS"));
    EXPECT_TRUE (face.editorButton.isEnabled() && face.bypassToggle.isEnabled());
    EXPECT_FALSE (face.loadButton.isEnabled() || face.removeButton.isEnabled() || face.saveButton.isEnabled()
                  || face.scanButton.isEnabled() || face.restartButton.isEnabled());

    rig->engine.stop();
    window->scheduleStateSave();
    EXPECT_TRUE (waitUntil ([this] { return folder.stateFile (SynthChain::keys, testInstrument()).exists(); }));

    click (face.removeButton);
    // Once the plugin is gone, the MIDI sound that named it has to fall back to the piano.
    EXPECT_TRUE (waitUntil ([this] { return chain().midiSound == MidiSound::piano; }));
    EXPECT_EQ (settings.getValue ("midiSound"), "0");
    EXPECT_FALSE (settings.containsKey ("plugin3.id"));
}

TEST_F (PluginWindowTest, NoOperationBeginsWhileAudioStarts)
{
    load (SynthChain::instrument);
    rig->engine.start (48000.0, 128, 0, 2, true, {}, [] (const juce::String&) {});

    // Clicks that come before the devices have answered, and before the window's next tick.
    auto& face = controls();
    // Called without click(), which would wait for an enabled button and so could miss the moment
    // before audio has started.
    face.loadButton.onClick();
    face.removeButton.onClick();
    face.programBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (chain().busy());

    ASSERT_TRUE (waitUntil ([this] { return rig->engine.started(); }));
    EXPECT_TRUE (chain().slot (SynthChain::instrument).loaded());
    // Program 0 shows that the choice of ID 2 above was dropped and not carried out later.
    EXPECT_EQ (chain().slot (SynthChain::instrument).currentProgram(), 0);
}

TEST_F (PluginWindowTest, AnUnreadableStoredSoundIsNotLoaded)
{
    window->selectSource (SynthChain::voice);

    for (const std::size_t size : { std::size_t { 0 }, PluginSlot::maxStateBytes + 1 })
    {
        const auto file = folder.stateFile (SynthChain::voice, testEffect());
        // The stream appends to an existing file. The first round leaves an empty one, so the
        // second ends exactly one byte over the limit. The temporary stream closes with the
        // statement, before the load reads the file.
        file.createOutputStream()->writeRepeatedByte (1, size);

        click (controls().loadButton);
        EXPECT_TRUE (comesToSay ("Не удалось прочитать сохранённый пресет"));
        EXPECT_FALSE (chain().slot (SynthChain::voice).loaded());
    }
}

TEST_F (PluginWindowTest, ACrashIsShownAndTheRestartButtonBringsTheSoundBack)
{
    // The fault travels in the stored state, so an ordinary load puts it into the plugin.
    folder.writeState (SynthChain::instrument, testEffect(), testEffectState ({ .fault = TestFault::crash }));
    load (SynthChain::instrument);
    startAudio();

    auto level = 0.99f;
    rig->input = [&level] (int, std::int64_t frame) { return sineAt (frame, 440.0, level); };
    auto& slot = chain().slot (SynthChain::instrument);

    // Each poll runs the rig and waits for the plugin hosts before it checks, so that the
    // condition sees the audio just played.
    const auto playUntil = [this] (const std::function<bool()>& condition)
    {
        return waitUntil (
            [&]
            {
                rig->run();
                waitForPluginHosts();
                return condition();
            });
    };

    ASSERT_TRUE (playUntil ([&] { return ! slot.prepared(); }));
    EXPECT_TRUE (comesToSay ("Процесс плагина завершился."));
    snapshot (controls(), "plugins-crashed");

    // The input function holds level by reference, so this turns the signal down without a new
    // function.
    level = 0.1f;
    rig->runFor (0.5);
    click (controls().restartButton);
    ASSERT_TRUE (waitUntil ([&] { return slot.prepared(); }));
    // With a sine of amplitude 0.1 coming in, a peak above 0.05 takes real sound; silence stays
    // below.
    EXPECT_TRUE (playUntil ([this] { return chain().peak[SynthChain::instrument] > 0.05f; }));
}

TEST_F (PluginWindowTest, QuittingDoesNotWaitForALoadThatHangs)
{
    auto hanging = testEffect();
    hanging.fileOrIdentifier = testBundle ("HangingModule").getFullPathName();
    // The voice's stored plugin becomes the effect's description with the path of the bundle that
    // hangs, so the ordinary load button starts it.
    settings.setValue ("plugin1.description", hanging.createXml()->toString());
    settings.setValue ("plugin1.id", hanging.createIdentifierString());

    window->selectSource (SynthChain::voice);
    click (controls().loadButton);
    EXPECT_TRUE (chain().busy());
    // Destroys the window in the middle of the load; the rig stays, so the chain can still be
    // examined.
    window.reset();

    EXPECT_FALSE (chain().controlBusy);
    const auto record = chain().slot (SynthChain::voice).diagnostics();
    EXPECT_EQ (record.reason, PluginFailure::notResponding);
    // A time below 30 s shows that quitting cut the command off, which the reason alone does not
    // tell.
    EXPECT_LT (record.lastCommandMs, 30'000.0) << "it ran into the time-out instead";
}

} // namespace
} // namespace corvane::test
