/*
 * Moves the state of a keyboard between the NotesMessage struct, its JSON form and the compact
 * bytes. Encoding runs from JSON through notesFromVar, which checks it, into encode; decoding runs
 * from bytes through decodeKeys into the struct and out through notesToVar. Both ways in share
 * AttackList, so the same rules for attacks hold in either form. A failed encoding yields an empty
 * block, and a failed reading leaves the caller's output untouched.
 */
#include "meeting/messages/NotesMessage.h"

#include "core/Json.h"
#include "meeting/messages/CompactBytes.h"
#include "meeting/messages/MessageValues.h"

#include <algorithm>
#include <bitset>
#include <limits>

namespace corvane
{
namespace
{
constexpr std::uint32_t version1Tag = 0x31544e51, version2Tag = 0x32544e51; // "QNT1", "QNT2"
// The header of the first form is 4 + 8 + 8 + 8 + 3 = 31 bytes. Each of 128 keys can add 2 bytes
// as held and 5 as struck, so the largest message is 31 + 128 * 7 = 927.
constexpr std::size_t minBytes = 31, maxBytes = 927;
constexpr std::int64_t maxVelocity = 127;
constexpr std::int64_t maxCounter = std::numeric_limits<std::uint32_t>::max();

// NaN fails both comparisons and so is refused too, which matters for a level decoded from raw
// bytes.
bool isLevel (double level)
{
    return level >= 0.0 && level <= 1.0;
}

/** Gathers the attacks of one message, whichever form it came in. */
struct AttackList
{
    // The key's upper limit is tested before the bitset is indexed. A counter of zero is refused:
    // RemoteNotes starts its counters there and would see no new strike. Refusing a key listed
    // twice also keeps the number of attacks within the one byte that encode gives it.
    bool add (std::int64_t key, std::int64_t counter)
    {
        if (key >= (std::int64_t) midiKeyCount || counter < 1 || counter > maxCounter || seen[(std::size_t) key])
            return false;

        seen.set ((std::size_t) key);
        attacks.push_back ({ (std::uint8_t) key, (std::uint32_t) counter });
        return true;
    }

    // A reference, so that a list passed by value, as to readAttacks, still fills the message it
    // was made for.
    std::vector<NotesMessage::Attack>& attacks;
    std::bitset<midiKeyCount> seen {};
};

bool readVelocities (const juce::var& list, HeldVelocities& velocities)
{
    if (! list.isArray() || list.size() != (int) midiKeyCount)
        return false;

    for (std::size_t key = 0; key < midiKeyCount; ++key)
    {
        std::int64_t velocity = 0;

        // Tested before the narrowing below, which would turn 300 into 44.
        if (! readCount (list[(int) key], velocity) || velocity > maxVelocity)
            return false;

        velocities[key] = (std::uint8_t) velocity;
    }

    return true;
}

bool readAttacks (const juce::var& list, AttackList attacks)
{
    const auto addPair = [&] (const juce::var& pair)
    {
        std::int64_t key = 0, counter = 0;
        return pair.isArray() && pair.size() == 2 && readCount (pair[0], key) && readCount (pair[1], counter)
               && attacks.add (key, counter);
    };

    return list.isArray() && std::ranges::all_of (*list.getArray(), addPair);
}

juce::MemoryBlock encode (const NotesMessage& message, bool version2)
{
    juce::MemoryOutputStream out;

    if (version2)
    {
        out.writeInt (version2Tag);
        writeVarint (out, (std::uint64_t) message.sequence);
        writeVarint (out, (std::uint64_t) message.sentUs);
        out.writeFloat ((float) message.level);
    }
    else
    {
        out.writeInt (version1Tag);
        out.writeInt64 (message.sequence);
        out.writeInt64 (message.sentUs);
        out.writeDouble (message.level);
    }

    out.writeBool (message.clockReady);
    out.writeByte ((char) std::ranges::count_if (message.notes, [] (auto velocity) { return velocity != 0; }));
    out.writeByte ((char) message.attacks.size());

    for (std::size_t key = 0; key < midiKeyCount; ++key)
    {
        if (message.notes[key] != 0)
        {
            out.writeByte ((char) key);
            out.writeByte ((char) message.notes[key]);
        }
    }

    for (const auto& attack : message.attacks)
    {
        out.writeByte ((char) attack.key);

        if (version2)
            writeVarint (out, attack.counter);
        else
            out.writeInt ((int) attack.counter);
    }

    auto bytes = out.getMemoryBlock();
    // Lengthens the second form alone. With one-byte varints and no keys it takes 4 + 1 + 1 + 4 +
    // 3 = 13 bytes and gets 18 zeros, while the first form has 31 bytes from its header.
    bytes.ensureSize (minBytes, true);
    return bytes;
}

bool decodeKeys (CompactReader& in, bool version2, NotesMessage& message)
{
    const auto heldCount = in.readByte();
    const auto attackCount = in.readByte();

    for (int i = 0; i < heldCount; ++i)
    {
        const auto key = in.readByte();
        const auto velocity = in.readByte();

        // Zero velocity is refused, as encode leaves released keys out. That lets a non-zero entry
        // stand for a key already read. Ascending order is not demanded.
        if (key >= midiKeyCount || velocity < 1 || velocity > maxVelocity || message.notes[key] != 0)
            return false;

        message.notes[key] = velocity;
    }

    AttackList attacks { message.attacks };

    for (int i = 0; i < attackCount; ++i)
    {
        const auto key = in.readByte();

        if (! attacks.add (key, version2 ? (std::int64_t) in.readVarint (maxCounter) : in.readUint32()))
            return false;
    }

    return true;
}
} // namespace

juce::var notesToVar (const NotesMessage& message)
{
    juce::Array<juce::var> notes, attacks;

    for (const int velocity : message.notes)
        notes.add (velocity);

    for (const auto& attack : message.attacks)
        attacks.add (juce::Array<juce::var> { int { attack.key }, juce::int64 { attack.counter } });

    return makeJsonObject ({ { "type", "notes" },
                             { "sequence", juce::int64 { message.sequence } },
                             { "notes", std::move (notes) },
                             { "attacks", std::move (attacks) },
                             { "sentUs", juce::int64 { message.sentUs } },
                             { "level", message.level },
                             { "clockReady", message.clockReady } });
}

bool notesFromVar (const juce::var& message, NotesMessage& out)
{
    NotesMessage read;
    read.clockReady = readFlag (message["clockReady"]);

    if (! (readCount (message["sequence"], read.sequence) && readCount (message["sentUs"], read.sentUs)
           && readVelocities (message["notes"], read.notes) && readAttacks (message["attacks"], { read.attacks })
           && message["clockReady"].isBool() && readNumber (message["level"], read.level) && isLevel (read.level)))
        return false;

    out = std::move (read);
    return true;
}

juce::MemoryBlock encodeNotesMessage (const juce::var& message, bool version2)
{
    NotesMessage notes;

    if (message["type"].toString() != "notes" || ! notesFromVar (message, notes))
        return {};

    std::ranges::sort (notes.attacks, {}, &NotesMessage::Attack::key);
    auto fixed = encode (notes, false);

    // At equal size the second form wins, as for an empty keyboard with small numbers, where both
    // take 31 bytes. It can lose because a counter from 268435456 up needs five varint bytes
    // against four fixed ones.
    if (version2)
        if (auto varying = encode (notes, true); varying.getSize() <= fixed.getSize())
            return varying;

    return fixed;
}

bool decodeNotesMessage (const void* data, std::size_t size, juce::var& message)
{
    CompactReader in (data, size);
    const auto tag = in.readUint32();
    const bool version2 = tag == version2Tag;

    if (size < minBytes || size > maxBytes || ! (version2 || tag == version1Tag))
        return false;

    NotesMessage notes;
    notes.sequence = version2 ? (std::int64_t) in.readVarint (maxCount) : in.readCount();
    notes.sentUs = version2 ? (std::int64_t) in.readVarint (maxCount) : in.readCount();
    notes.level = version2 ? (double) in.readFloat() : in.readDouble();
    const auto clockReady = in.readByte();
    notes.clockReady = clockReady == 1;

    // failed() is asked last, so that it covers the reads in decodeKeys as well.
    if (! isLevel (notes.level) || clockReady > 1 || ! decodeKeys (in, version2, notes) || in.failed())
        return false;

    // Leftover bytes are accepted only as zeros in a message of exactly 31 bytes, the size to
    // which encode pads. A longer message must be used up to its last byte.
    const bool onlyPadding = size == minBytes && std::ranges::all_of (in.unread(), std::logical_not {});

    if (! in.unread().empty() && ! onlyPadding)
        return false;

    message = notesToVar (notes);
    return true;
}
} // namespace corvane
