/*
 * Fixes the exact bytes of the compact notes and clock messages, and checks what the decoder must
 * refuse. The hex constants are the shared reference: one test encodes to them and decodes from
 * them, others cut, alter or corrupt them and expect a void result. The last two tests cover the
 * text form of an envelope and the limit on incoming messages.
 */
#include "JsonLiteral.h"
#include "meeting/messages/ClockMessage.h"
#include "meeting/messages/Envelope.h"
#include "meeting/messages/MessageValues.h"
#include "meeting/messages/NotesMessage.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane::test
{
namespace
{
// loadFromHexString skips characters that are not hex digits, so the constants can keep the spaces
// that separate their fields and anchor some of the replacements below.
juce::MemoryBlock hex (const juce::String& digits)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (digits);
    return bytes;
}

juce::String toHex (const juce::MemoryBlock& bytes)
{
    return juce::String::toHexString (bytes.getData(), (int) bytes.getSize());
}

juce::var openBinary (const juce::MemoryBlock& bytes)
{
    return Envelope { bytes, true }.open();
}

/** C4 and E4 held, E4 and G4 struck. */
juce::var chord()
{
    NotesMessage message { .sequence = 300, .attacks = { { 64, 1 }, { 67, 0x1234 } }, .sentUs = 0x0102030405 };
    message.level = 0.5;
    message.clockReady = true;
    message.notes[60] = 100;
    message.notes[64] = 127;
    return notesToVar (message);
}

// Each of these was worked out by hand, field by field.
const juce::String chordV1 = "514e5431 2c01000000000000 0504030201000000 000000000000e03f 01 02 02 3c64 407f "
                             "4001000000 4334120000";
// Integers are in groups of seven bits, lowest first, with the top bit set on all but the last:
// 300 is ac 02, and 0x1234 is b4 24. The level is a four-byte float. The content takes 27 bytes
// and is padded with zeros to 31, the length of the first version when it holds no notes: 4 + 3 *
// 8 + 3.
const juce::String chordV2 = "514e5432 ac02 85888c9010 0000003f 01 02 02 3c64 407f 4001 43b424 00000000";
// Nothing held, and a time that takes six bytes: as long as the first version once padded, which is enough.
const juce::String silenceV2 = "514e5432 01 808080808001 00000000 00 00 00 00000000000000000000000000";
const juce::String ping = "51434b31 01 0504030201000000";
// Counts are eight bytes, lowest first: 512 is 00 02 and six zeros, and the last is 2^53 - 1, the
// greatest allowed.
const juce::String pong = "51434b31 02 0100000000000000 0002000000000000 ffffffffffff1f00";

TEST (CompactForms, MatchTheirLayoutsByteForByte)
{
    const auto pingMessage = makeClockPing (0x0102030405);
    const auto pongMessage = makeClockPong (1, 512, maxCount);
    const auto silence = notesToVar ({ .sequence = 1, .sentUs = std::int64_t { 1 } << 35 });

    // The third case lists its attacks with key 67 first and still expects chordV2: the encoder
    // sorts them by key, so equal states give equal bytes.
    for (const auto& [message, encoded, expected] : {
             std::tuple (chord(), encodeNotesMessage (chord(), false), chordV1),
             std::tuple (chord(), encodeNotesMessage (chord(), true), chordV2),
             std::tuple (chord(), encodeNotesMessage (with (chord(), R"({"attacks":[[67,4660],[64,1]]})"), true),
                         chordV2),
             std::tuple (silence, encodeNotesMessage (silence, true), silenceV2),
             std::tuple (pingMessage, encodeClockMessage (pingMessage), ping),
             std::tuple (pongMessage, encodeClockMessage (pongMessage), pong),
         })
    {
        EXPECT_EQ (toHex (encoded), toHex (hex (expected)));
        EXPECT_EQ (toJson (openBinary (hex (expected))), toJson (message));
    }
}

TEST (CompactForms, FallBackToTheFirstVersionWhereThatIsShorter)
{
    NotesMessage everything { .sequence = 1 };
    everything.notes.fill (127);

    for (std::uint8_t key = 0; key < 128; ++key)
        everything.attacks.push_back ({ key, 0xffffffff });

    // The first version takes 31 + 128 * 2 + 128 * 5 = 927 bytes. In the second, a counter of 2^32
    // - 1 needs five bytes instead of four, so the entries alone take 128 * 2 + 128 * 6 = 1024.
    const auto bytes = encodeNotesMessage (notesToVar (everything), true);
    EXPECT_EQ (bytes.getSize(), 927u);
    EXPECT_EQ (bytes[3], '1');
    EXPECT_EQ (toJson (openBinary (bytes)), toJson (notesToVar (everything)));
}

TEST (CompactForms, RefuseEveryTruncationAndAnyPadding)
{
    for (const auto& form : { chordV1, chordV2, silenceV2, ping, pong })
    {
        const auto whole = hex (form);

        // Cuts that remove nothing but zero padding must fail too: the length has to be exact, not
        // merely sufficient.
        for (std::size_t size = 0; size < whole.getSize(); ++size)
            EXPECT_TRUE (openBinary ({ whole.getData(), size }).isVoid()) << form << " cut to " << size;

        EXPECT_TRUE (openBinary (hex (form + "00")).isVoid()) << form;
    }
}

TEST (CompactForms, RefuseEachKindOfBadField)
{
    // Replacements keep the length where they can, so that the named field is what gets refused,
    // not the size. The counter of 2^32, for example, takes three bytes more than 0x1234 and gives
    // up three of padding, and the hand-written varint cases also come to 31 bytes. The bytes 81
    // 00 spell 1 with a needless second group, and the level f83f is 1.5.
    const std::pair<const char*, juce::String> cases[] {
        { "unknown tag", chordV1.replace ("514e5431", "514e5433") },
        { "sequence of 2^53", chordV1.replace ("2c01000000000000", "0000000000002000") },
        { "level above 1", chordV1.replace ("e03f", "f83f") },
        { "level NaN", chordV2.replace ("0000003f", "0000c07f") },
        { "clockReady 2", chordV1.replace (" 01 02", " 02 02") },
        { "key 128", chordV1.replace ("3c64", "8064") },
        { "velocity 0", chordV1.replace ("3c64", "3c00") },
        { "velocity 128", chordV2.replace ("3c64", "3c80") },
        { "key held twice", chordV2.replace ("3c64", "4064") },
        { "key struck twice", chordV1.replace ("4334", "4034") },
        { "struck key 128", chordV1.replace ("4334", "8034") },
        { "counter 0", chordV2.replace ("4001", "4000") },
        { "counter of 2^32", chordV2.replace ("43b424 00000000", "438080808010 00") },
        { "varint not shortest", chordV2.replace ("ac02", "8100") },
        { "varint of 2^53", "514e5432 8080808080808010 00 00000000 000000 0000000000000000000000" },
        { "varint without end", "514e5432" + juce::String::repeatedString ("80", 27) },
        { "padding not zero", chordV2.dropLastCharacters (1) + "1" },
        { "ping as long as a pong", pong.replace (" 02 ", " 01 ") },
        { "pong as short as a ping", ping.replace (" 01 ", " 02 ") },
        { "probe kind 3", ping.replace (" 01 ", " 03 ") },
        { "probe time of 2^53", pong.replace ("ffffffffffff1f00", "0000000000002000") },
    };

    for (const auto& [what, digits] : cases)
        EXPECT_TRUE (openBinary (hex (digits)).isVoid()) << what;
}

TEST (CompactForms, YieldOnlyValidMessagesFromCorruptedBytes)
{
    // The fixed seed, used without a distribution, gives the same bytes on each run. A changed
    // message may still be valid; what must not happen is that the decoder passes one which
    // notesFromVar refuses.
    std::mt19937 random (1);

    for (int round = 0; round < 20000; ++round)
    {
        auto bytes = hex (round % 2 == 0 ? chordV1 : chordV2);

        for (int flips = 0; flips < 2; ++flips)
            bytes[random() % bytes.getSize()] = (char) random();

        NotesMessage notes;
        const auto message = openBinary (bytes);
        ASSERT_TRUE (message.isVoid() || notesFromVar (message, notes)) << toHex (bytes);
    }
}

TEST (NotesMessage, IsInvalidWithAnyBadMember)
{
    for (const auto* change : { R"({"type":"note"})", R"({"sequence":-1})", R"({"sequence":1.5})", R"({"sentUs":"5"})",
                                R"({"sentUs":9007199254740992})", R"({"sentUs":true})", R"({"notes":[1]})",
                                R"({"level":1.01})", R"({"level":null})", R"({"clockReady":1})", R"({"attacks":{}})",
                                R"({"attacks":[[1,1],[1,2]]})", R"({"attacks":[[1,0]]})", R"({"attacks":[[1,1,1]]})",
                                R"({"attacks":[[128,1]]})", R"({"attacks":[[1,4294967296]]})" })
        EXPECT_TRUE (encodeNotesMessage (with (chord(), change), true).isEmpty()) << change;

    // Whole numbers count by value, not by JSON spelling: 2.0 is a sequence and 1 is a level,
    // though 1.5 above is no sequence.
    EXPECT_FALSE (encodeNotesMessage (with (chord(), R"({"sequence":2.0,"level":1})"), true).isEmpty());
}

TEST (Envelope, OpensOnlyWellFormedTextUpToTheFirstZeroByte)
{
    using namespace std::string_literals;
    const auto opens = [] (const std::string& text) {
        return Envelope { { text.data(), text.size() } }.open().isObject();
    };
    const auto nested = [] (std::size_t arrays)
    { return "{\"a\":" + std::string (arrays, '[') + std::string (arrays, ']') + "}"; };

    // The object itself is a level of nesting, so 15 arrays make 16 levels, the most allowed.
    // Below, ed a0 80 encodes a lone surrogate and c0 af an overlong slash; both are invalid
    // UTF-8. The s suffix keeps the text after the embedded zero byte.
    EXPECT_TRUE (opens ("{\"a\":\"🎵\"}"));
    EXPECT_TRUE (opens ("{}\0\xff\xff"s));
    EXPECT_TRUE (opens (nested (15)));

    for (const auto& text :
         { ""s, "[]"s, "{\"a\":\"\xed\xa0\x80\"}"s, "{\"a\":\"\xc0\xaf\"}"s, nested (16), nested (4000) })
        EXPECT_FALSE (opens (text)) << text;
}

TEST (MessageLimiter, Admits128MessagesOf8KiBInEachSecond)
{
    constexpr std::int64_t start = 5'000'000;
    MessageLimiter limiter;
    int admitted = 0;

    for (int i = 0; i < 1000; ++i)
    {
        // Refused oversized messages use up nothing: 128 of the others still get through, all
        // within the first 128 µs. The first of them counts until it is more than a second old, so
        // room returns at 1'000'001 µs and not at 1'000'000.
        EXPECT_FALSE (limiter.admit (8193, start + i));
        admitted += limiter.admit (8192, start + i);
    }

    EXPECT_EQ (admitted, 128);
    EXPECT_FALSE (limiter.admit (1, start + 1'000'000));
    EXPECT_TRUE (limiter.admit (1, start + 1'000'001));
}
} // namespace
} // namespace corvane::test
