#pragma once

#include "audio/dsp/Samples.h"

#include <array>
#include <cstdint>

namespace corvane
{

/** A sound of the program's own that MIDI plays. Audio thread only; nothing allocates. */
class BuiltInSound
{
public:
    virtual ~BuiltInSound() = default;

    /** Sets the output rate and resets. */
    virtual void prepare (double rate) noexcept = 0;

    /** Cuts every note, lifts the pedals and centres the pitch wheels. */
    virtual void reset() noexcept = 0;

    /** Notes, pitch bend, sustain and the channel mode messages; anything else is ignored. */
    virtual void handleMidi (int status, int data1, int data2) noexcept = 0;

    /** Adds the next frames to both buffers. */
    virtual void render (float* left, float* right, int frames) noexcept = 0;
};

/** What every kind of voice knows of its key. */
struct NoteVoice
{
    bool active = false;
    bool held = false;     ///< the key is down
    bool released = false; ///< neither key nor pedal has kept it
    int channel = 0, note = 0;
    float velocity = 0.0f; ///< 0..1
    std::uint64_t serial = 0;
};

/** The part of a sound that reads MIDI and keeps a pool of voices, which derive from `NoteVoice`.
    When all are in use, a new note takes the oldest. */
template <typename Voice>
class PolyphonicSound : public BuiltInSound
{
public:
    static constexpr std::size_t voiceCount = 64;

    void prepare (double rate) noexcept override
    {
        sampleRate = rate;
        reset();
    }

    void reset() noexcept override
    {
        voices.fill ({});
        channels.fill ({});
    }

    void handleMidi (int status, int data1, int data2) noexcept override
    {
        if (data1 > 127 || data2 > 127)
            return;

        const auto kind = status & 0xf0, channel = status & 0x0f;

        if (kind == noteOn && data2 > 0)
            startNote (channel, data1, (float) data2 / 127.0f);
        else if (kind == noteOn || kind == noteOff)
            liftKeys (channel, [data1] (int note) { return note == data1; });
        else if (kind == pitchWheel)
            bend (channel, (data1 + 128 * data2 - wheelCentre) * bendRangeSemitones / wheelCentre);
        else if (kind == controller)
            control (channel, data1, data2);
    }

protected:
    /** Takes a voice with `claim`, or none to stay silent. */
    virtual void startNote (int channel, int note, float velocity) noexcept = 0;

    /** Sets the voice to `pitchOf` it. */
    virtual void tune (Voice&) noexcept = 0;

    /** A free voice, or else the oldest. */
    Voice& spareVoice() noexcept
    {
        return *std::ranges::min_element (voices, {},
                                          [] (const Voice& voice) { return voice.active ? voice.serial : 0; });
    }

    /** Starts the voice from nothing, not yet tuned. */
    void claim (Voice& voice, int channel, int note, float velocity) noexcept
    {
        voice = {};
        static_cast<NoteVoice&> (voice) = { true, true, false, channel, note, velocity, ++lastSerial };
    }

    /** As a MIDI note number, bent. */
    double pitchOf (const Voice& voice) const noexcept
    {
        return voice.note + channels[(std::size_t) voice.channel].bend;
    }

    bool pedalDown (int channel) const noexcept { return channels[(std::size_t) channel].pedal; }

    double sampleRate = defaultProcessingRate;
    std::array<Voice, voiceCount> voices {};

private:
    static constexpr int noteOff = 0x80, noteOn = 0x90, controller = 0xb0, pitchWheel = 0xe0;
    static constexpr int sustainPedal = 64, allSoundOff = 120, resetControllers = 121, allNotesOff = 123;
    static constexpr int wheelCentre = 8192;
    static constexpr double bendRangeSemitones = 2.0;

    struct Channel
    {
        bool pedal = false;
        double bend = 0.0; ///< semitones
    };

    void forVoicesOf (int channel, auto action) noexcept
    {
        for (auto& voice : voices)
            if (voice.active && voice.channel == channel)
                action (voice);
    }

    void control (int channel, int number, int value) noexcept
    {
        if (number == sustainPedal)
        {
            setPedal (channel, value >= 64);
        }
        else if (number == allSoundOff)
        {
            forVoicesOf (channel, [] (Voice& voice) { voice = {}; });
        }
        else if (number == allNotesOff)
        {
            liftKeys (channel, [] (int) { return true; });
        }
        else if (number == resetControllers)
        {
            setPedal (channel, false);
            bend (channel, 0.0);
        }
    }

    void liftKeys (int channel, auto isLifted) noexcept
    {
        forVoicesOf (channel, [&] (Voice& voice) { voice.held = voice.held && ! isLifted (voice.note); });
        releaseUnkept (channel);
    }

    void setPedal (int channel, bool down) noexcept
    {
        channels[(std::size_t) channel].pedal = down;
        releaseUnkept (channel);
    }

    void releaseUnkept (int channel) noexcept
    {
        if (! pedalDown (channel))
            forVoicesOf (channel, [] (Voice& voice) { voice.released = ! voice.held; });
    }

    void bend (int channel, double semitones) noexcept
    {
        channels[(std::size_t) channel].bend = semitones;
        forVoicesOf (channel, [this] (Voice& voice) { tune (voice); });
    }

    std::array<Channel, 16> channels {};
    std::uint64_t lastSerial = 0;
};

} // namespace corvane
