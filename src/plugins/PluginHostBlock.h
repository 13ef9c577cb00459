#pragma once

#include "plugins/PluginHostRing.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane
{

/** The host's first argument. The handles of the shared block, the audio event and the command event follow it. */
inline constexpr const char* pluginWorkerOption = "--plugin-worker";

enum class PluginHostCommand : std::int32_t
{
    none = 0,
    load = 1,     ///< Takes `description`, `instrument` and `state`; gives a reply and the state.
    prepare = 2,  ///< Takes `sampleRate`, `maxBlock` and `nonce`; gives a reply and starts the audio thread.
    release = 3,  ///< Stops the audio thread; gives a reply and the state.
    snapshot = 4, ///< Gives a reply and the state. Refused while audio runs.
    program = 5,  ///< Takes `program`; gives a reply and the state. Refused while audio runs.
    showEditor = 6,
    hideEditor = 7,
    shutdown = 8 ///< Answered by exiting.
};

/** The outcome of a command, or the first fault of the audio exchange. */
enum class PluginHostStatus : std::int32_t
{
    ok = 0,
    failed = 1, ///< The plug-in refused or threw, or its reply or state did not fit.
    latencyInvalid = 2,
    signalInvalid = 3,
    invalid = 4, ///< A bad parameter, command or audio block.
    overflow = 5 ///< A ring was full or corrupt.
};

/** The memory that the main program shares with one host.

    A command: the main program writes its parameters, `command` and lastly `sequence`, and sets the command event.
    The host writes its results, `status` and lastly `acknowledged`.

    Audio: the main program pushes a block to `toHost` and sets the audio event. The host pushes the processed block
    to `fromHost`, where a later audio callback finds it.

    A plug-in runs on the other side and can overwrite any of this at any time. So every word is an atomic that is
    read once, and every area is copied out before it is looked at. */
struct PluginHostBlock
{
    static constexpr std::uint32_t expectedMagic = 0x51504832;
    static constexpr std::uint32_t expectedVersion = 2;
    static constexpr std::uint32_t expectedSize = 23'137'408;
    static constexpr double initialSampleRate = 48000.0;

    std::atomic<std::uint32_t> magic { expectedMagic };
    std::atomic<std::uint32_t> version { expectedVersion };
    std::atomic<std::uint32_t> size { expectedSize };

    std::atomic<std::uint32_t> maxBlock { 512 };
    std::atomic<double> sampleRate { initialSampleRate };
    std::atomic<std::uint64_t> nonce { 0 }; ///< Odd; goes up by 2 with every preparation.

    std::atomic<std::int32_t> sequence { 0 };
    std::atomic<std::int32_t> acknowledged { 0 };
    std::atomic<PluginHostCommand> command { PluginHostCommand::none };
    std::atomic<PluginHostStatus> status { PluginHostStatus::ok };

    std::atomic<std::int32_t> audioRunning { 0 };
    std::atomic<PluginHostStatus> audioStatus { PluginHostStatus::ok };
    std::atomic<std::int64_t> processed { 0 }; ///< Blocks returned since the last preparation.
    std::atomic<std::int64_t> dropped { 0 };   ///< Blocks that `fromHost` had no room for.

    std::atomic<std::uint32_t> descriptionLength { 0 };
    std::atomic<std::uint32_t> stateLength { 0 };
    std::atomic<std::uint32_t> replyLength { 0 };
    std::atomic<std::int32_t> program { 0 };
    std::atomic<std::uint8_t> instrument { 0 };

    // No initialisers: fresh shared memory is zero, and the pages that nobody touches cost nothing.
    std::array<char, 65'536> description; ///< The PLUGIN element of a juce::PluginDescription, in UTF-8.
    std::array<char, 4'194'304> reply;    ///< A PluginHostReply as JSON.
    std::array<char, 16'777'216> state;   ///< The plug-in's own bytes, in either direction.

    PluginHostRing toHost;
    PluginHostRing fromHost;

    bool hasExpectedHeader() const noexcept
    {
        return magic == expectedMagic && version == expectedVersion && size == expectedSize;
    }

    /** Leaves an earlier fault in place: it is the cause, and this one probably its effect. */
    void reportAudioFault (PluginHostStatus fault) noexcept
    {
        auto expected = PluginHostStatus::ok;
        audioStatus.compare_exchange_strong (expected, fault);
    }

    /** False, with nothing written, when the bytes do not fit. */
    bool writeDescription (std::string_view bytes) { return write (description, descriptionLength, bytes); }
    bool writeReply (std::string_view bytes) { return write (reply, replyLength, bytes); }
    bool writeState (std::string_view bytes) { return write (state, stateLength, bytes); }

    /** A private copy; none when the length word exceeds its area. */
    std::optional<std::string> readDescription() const { return read (description, descriptionLength); }
    std::optional<std::string> readReply() const { return read (reply, replyLength); }
    std::optional<std::string> readState() const { return read (state, stateLength); }

private:
    static bool write (std::span<char> area, std::atomic<std::uint32_t>& length, std::string_view bytes)
    {
        if (bytes.size() > area.size())
            return false;

        std::ranges::copy (bytes, area.begin());
        length = static_cast<std::uint32_t> (bytes.size());
        return true;
    }

    static std::optional<std::string> read (std::span<const char> area, std::uint32_t length)
    {
        if (length > area.size())
            return std::nullopt;

        return std::string (area.data(), length);
    }
};

static_assert (std::endian::native == std::endian::little);
static_assert (std::atomic<double>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free);

static_assert (offsetof (PluginHostBlock, magic) == 0);
static_assert (offsetof (PluginHostBlock, version) == 4);
static_assert (offsetof (PluginHostBlock, size) == 8);
static_assert (offsetof (PluginHostBlock, maxBlock) == 12);
static_assert (offsetof (PluginHostBlock, sampleRate) == 16);
static_assert (offsetof (PluginHostBlock, nonce) == 24);
static_assert (offsetof (PluginHostBlock, sequence) == 32);
static_assert (offsetof (PluginHostBlock, acknowledged) == 36);
static_assert (offsetof (PluginHostBlock, command) == 40);
static_assert (offsetof (PluginHostBlock, status) == 44);
static_assert (offsetof (PluginHostBlock, audioRunning) == 48);
static_assert (offsetof (PluginHostBlock, audioStatus) == 52);
static_assert (offsetof (PluginHostBlock, processed) == 56);
static_assert (offsetof (PluginHostBlock, dropped) == 64);
static_assert (offsetof (PluginHostBlock, descriptionLength) == 72);
static_assert (offsetof (PluginHostBlock, stateLength) == 76);
static_assert (offsetof (PluginHostBlock, replyLength) == 80);
static_assert (offsetof (PluginHostBlock, program) == 84);
static_assert (offsetof (PluginHostBlock, instrument) == 88);
static_assert (offsetof (PluginHostBlock, description) == 89);
static_assert (offsetof (PluginHostBlock, reply) == 65'625);
static_assert (offsetof (PluginHostBlock, state) == 4'259'929);
static_assert (offsetof (PluginHostBlock, toHost) == 21'037'184);
static_assert (offsetof (PluginHostBlock, fromHost) == 22'087'296);
static_assert (sizeof (PluginHostBlock) == PluginHostBlock::expectedSize);

} // namespace corvane
