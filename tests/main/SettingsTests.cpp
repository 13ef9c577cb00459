/*
 * Checks what becomes of settings on their way from the file into the window and back. A MainRig
 * starts with given values, the controls show what was made of them, and restart() destroys the
 * component, which saves, before stored() reads the result. The last test needs no window: it asks
 * SettingsStorage directly which folders it accepts for a self-test.
 */
#include "MainRig.h"

#include "core/BuildInfo.h"
#include "support/SoundServer.h"

namespace corvane::test
{
namespace
{
TEST (Settings, StoredValuesAreRepaired)
{
    // A number beyond a slider's range ends at the limit: a tempo of 500 becomes 300, a gain of 20
    // dB becomes 12. "inf" and "nan" have no nearest limit and give a fixed value instead, such as
    // -6 or -12. A box must end on an item that exists: pulse 5 becomes 1, although the larger 7
    // is kept in the next test.
    const struct
    {
        const char *key, *stored, *control;
        double expected; // a slider's value or a box's id
    } cases[] {
        { "tempo", "500", "Темп, четвертей в минуту", 300 },
        { "meter", "9", "Размер такта", 4 },
        { "pulse", "5", "Пульсация внутри доли размера", 1 },
        { "voiceGainDb", "20", "Усиление микрофона", 12 },
        { "synthGainDb", "inf", "Громкость MIDI-инструмента", -6 },
        { "masterGainDb", "nan", "Общая громкость выхода", -12 },
        { "outputCalibrationMs", "nan", "Калибровка дополнительной задержки аудиовыхода", 0 },
        { "midiSound", "7", "Тембр MIDI-клавиатуры", 4 },
        { "lessonRole", "-2", "Режим: музыкант, преподаватель или ученик", 1 },
    };

    // An address without HTTPS and a name of mere white space count as unusable too; both fields
    // must show a default below.
    SettingsValues values { { "server", "http://meet.test" }, { "displayName", " \t " } };

    for (const auto& c : cases)
        values[c.key] = c.stored;

    const MainRig main (values);

    for (const auto& c : cases)
    {
        auto& control = main.find<juce::Component> (c.control);
        const auto* slider = dynamic_cast<juce::Slider*> (&control);
        // The cast to a reference throws if the control is neither a slider nor a box, so a wrong
        // title cannot pass unnoticed.
        EXPECT_NEAR (slider != nullptr ? slider->getValue() : dynamic_cast<juce::ComboBox&> (control).getSelectedId(),
                     c.expected, 1e-6)
            << c.key;
    }

    EXPECT_EQ (main.find<juce::TextEditor> ("HTTPS-сервер встреч").getText(), build::defaultServer);
    // The default name is compared by its form alone: the word, a space and any four characters.
    EXPECT_TRUE (
        main.find<juce::TextEditor> ("Ваше имя во встрече").getText().matchesWildcard (utf8 ("Музыкант ????"), false));
}

TEST (Settings, WhatWasReadIsWrittenBackUnchanged)
{
    // Declared before the window, so that the microphone and headphones named below exist when it
    // starts and until it is gone. The keyboard and the camera are absent on purpose, and their
    // names must be kept all the same.
    const SoundServer sound;
    const SettingsValues values {
        { "driver", "ALSA" },
        { "input", SoundServer::inputName ("microphone") },
        { "output", SoundServer::outputName ("headphones") },
        { "rate", "44100.0" },
        { "buffer", "256" },
        { "voiceChannel", "3" },
        { "instrumentChannel", "2" },
        { "stereo", "1" },
        { "midi", "unplugged keyboard" },
        { "camera", "unplugged camera" },
        { "voiceMuted", "1" },
        { "instrumentMuted", "0" },
        { "synthMuted", "1" },
        { "displayName", utf8 ("Анна") },
        { "lessonRole", "2" },
        { "avatar", "tessel" },
        { "server", "https://meet.test:8443" },
        { "relayOnly", "1" },
        { "tempo", "87.0" },
        { "meter", "4" },
        { "pulse", "7" },
        { "metronomeDisabled", "1" },
        { "followPlaying", "0" },
        { "studioView", "1" },
        { "studioKeyboardVisible", "0" },
        { "studioMixerVisible", "0" },
    };
    // Kept apart because a gain passes through a slider as a number and may come back with other
    // digits; it is compared by value, whereas the settings above must match as text.
    const std::map<juce::String, double> gains { { "voiceGainDb", -3.5 },
                                                 { "instrumentGainDb", 4.5 },
                                                 { "synthGainDb", -60.0 },
                                                 { "clickGainDb", -11.0 },
                                                 { "masterGainDb", -15.0 } };
    auto all = values;

    for (const auto& [key, db] : gains)
        all[key] = juce::String (db);

    MainRig main (all);
    main.restart();

    for (const auto& [key, value] : values)
        EXPECT_EQ (main.stored (key), value) << key;

    for (const auto& [key, db] : gains)
        EXPECT_NEAR (main.stored (key).getDoubleValue(), db, 1e-4) << key;
}

TEST (Settings, ADriverThatIsMissingAtStartStaysChosenAndStored)
{
    // No JACK server runs here, so the driver is not offered.
    const SettingsValues values {
        { "driver", "JACK" },      { "input", "system" },   { "output", "system" },
        { "voiceDriver", "JACK" }, { "voiceInput", "usb" }, { "rate", "48000.0" },
        { "buffer", "256" },       { "voiceChannel", "2" }, { "instrumentChannel", "3" },
    };

    MainRig main (values);
    EXPECT_EQ (main.find<juce::ComboBox> ("Аудиодрайвер").getText(), "JACK");
    EXPECT_EQ (main.find<juce::ComboBox> ("Аудиовход").getText(), "system");
    EXPECT_EQ (main.find<juce::ComboBox> ("Аудиовыход").getText(), "system");

    // This save must write the user's choice, not whatever the window had to make do with while
    // the driver was missing.
    main.restart();

    for (const auto& [key, value] : values)
        EXPECT_EQ (main.stored (key), value) << key;
}

TEST (Settings, AMeetingsMetreWithoutAnItemKeepsTheStoredOne)
{
    MainRig main (SettingsValues { { "meter", "2" } });
    // A text that matches no item leaves the box with the id 0, as when a meeting plays 5/4.
    // Saving that id would lose the stored metre, "2", which stands for 3/4.
    main.find<juce::ComboBox> ("Размер такта").setText ("5/4", juce::dontSendNotification);
    main.restart();
    EXPECT_EQ (main.find<juce::ComboBox> ("Размер такта").getText(), "3/4");
}

TEST (SettingsStorage, ASelfTestWritesOnlyIntoAPreparedFolder)
{
    const juce::String token = "0123456789abcdef0123456789abcdef";
    // The storage becomes active only if everything fits: a known phase, a token without capitals
    // in the folder's name, a marker file with exactly that token, and a settings file that is no
    // link. Each row expected to be inactive breaks one of these; the added line break shows that
    // the marker is not trimmed, and the replaced zeros that it must match the folder.
    const struct
    {
        juce::String phase, suffix, marker;
        bool linkedSettings, active;
    } cases[] {
        { "write", token, token, false, true },
        { "read", token, token, false, true },
        { "", token, token, false, false },
        { "write", token.toUpperCase(), token.toUpperCase(), false, false },
        { "write", token, token + "\n", false, false },
        { "write", token, token.replace ("0", "1"), false, false },
        { "write", token, token, true, false },
    };

    for (const auto& c : cases)
    {
        // The difference of the pointers is the row's index, from 0 to 6, so a failure names its
        // row.
        SCOPED_TRACE (&c - cases);
        const TempFolder temp;
        const auto folder = temp.file ("corvane-settings-" + c.suffix), file = folder.getChildFile ("Corvane.settings");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (".corvane-settings-test").replaceWithText (c.marker, false, false, nullptr));
        // The link leads out of the prepared folder; writing through it would change a file
        // elsewhere.
        ASSERT_TRUE (! c.linkedSettings || temp.file ("real").createSymbolicLink (file, true));

        const auto storage = SettingsStorage::forSelfTest (c.phase, folder);
        // A refused storage must neither save nor point at the file in the folder it was given.
        EXPECT_EQ (storage.settingsTestActive, c.active);
        EXPECT_EQ (storage.options.doNotSave, ! c.active);
        EXPECT_EQ (storage.file == file, c.active);
    }
}
} // namespace
} // namespace corvane::test
