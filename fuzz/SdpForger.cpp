/*
 * Turns a genuine session description or candidate into a damaged one that still resembles it, so
 * that it gets further into the parser than random bytes would. A description is cut into lines,
 * put through a number of random edits and joined again; a candidate is one line and only has
 * words replaced. The choices are drawn from the fuzzer's input, so the same input forges the same
 * text. Once that input runs out, each draw gives its lowest value, which ends the loops of edits.
 */
#include "SdpForger.h"

#include "Input.h"

#include <algorithm>

namespace corvane::fuzz
{
namespace
{

using Lines = std::vector<std::string>;

// Mostly values at the edges of integer types, such as 255 and 256 or 65535 and 65536; the last
// does not fit in 64 bits. The pieces point into a literal, so they stay valid.
const auto numbers =
    split ("0|1|2|3|-1|14|15|16|30|63|64|72|95|96|97|110|126|127|128|255|256|5000|8000|48000|65535|65536|"
           "3000000|2147483647|2147483648|-2147483648|4294967295|99999999999999999999",
           '|');

// The leading separator makes the empty word one of the choices.
const auto names = split ("|*|-|x|xxxxxxxxxxxxxxxxx|audio|video|application|text|opus|VP8|red|rtx|ulpfec|CN|RTP/AVP|"
                          "DTLS/SCTP|UDP/DTLS/SCTP|UDP/TLS/RTP/SAVPF|active|passive|actpass|holdconn|sha-1|md5|FID|"
                          "SIM|tcp|udp|ssltcp|tls|host|srflx|prflx|relay|0.0.0.0|::|::1|x.local|IP6|send|recv",
                          '|');

/** What libwebrtc understands, whether or not we ever write it. # stands for a number, and $ for any word. */
const auto attributes = split (
    "a=sendonly|a=recvonly|a=inactive|a=sendrecv|a=bundle-only|a=ice-lite|a=rtcp-mux|a=rtcp-rsize|a=mid:$|b=AS:#|"
    "b=TIAS:#|a=group:BUNDLE|a=group:BUNDLE #|a=group:BUNDLE 1 0|a=group:LS # #|a=ptime:#|a=maxptime:#|a=setup:$|"
    "a=sctp-port:#|a=sctpmap:# webrtc-datachannel #|a=max-message-size:#|a=ice-ufrag:ufrag#|a=ice-options:$|"
    "a=ice-pwd:passwordpasswordpassword#|a=msid:$ $|a=ssrc:# cname:$|a=ssrc:# msid:$ $|a=ssrc-group:FID # #|"
    "a=ssrc-group:SIM 1 2 3\r\na=ssrc:1 cname:a\r\na=ssrc:2 cname:a\r\na=ssrc:# cname:a|a=ssrc-group:FEC-FR # #|"
    "a=ssrc-group:$|a=rid:$ send|a=rid:$ recv|a=x-google-flag:conference|"
    "a=rid:1 send\r\na=rid:2 send\r\na=simulcast:send 1;2|a=rid:1 recv\r\na=rid:2 recv\r\na=simulcast:recv 1;~2|"
    "a=rid:xxxxxxxxxxxxxxxxx recv\r\na=rid:- recv\r\na=simulcast:recv xxxxxxxxxxxxxxxxx;-|"
    "a=rtpmap:# opus/48000/2|a=rtpmap:# $/#/#|a=rtpmap:# VP8/90000|a=rtpmap:# rtx/90000|a=rtpmap:# red/48000/2|"
    "a=rtpmap:# telephone-event/48000|a=rtpmap:# flexfec-03/90000|a=rtcp-fb:# nack|a=rtcp-fb:* goog-lntf|"
    "a=rtcp-fb:* rrtr|a=rtcp-fb:* nack|a=fmtp:# apt=#|a=fmtp:126 rtx-time=#|a=fmtp:96 maxplaybackrate=#|"
    "a=fmtp:96 stereo=#;cbr=#|a=fmtp:96 x-google-min-bitrate=#;x-google-max-bitrate=#|a=packetization:127 raw|"
    "a=fmtp:127 x-google-start-bitrate=#|a=fmtp:127 x-google-max-bitrate=#|a=fmtp:127 x-google-min-bitrate=#|"
    "a=fmtp:127 x-google-max-quantization=#|a=extmap-allow-mixed|a=extmap:# urn:ietf:params:rtp-hdrext:sdes:mid|"
    "a=extmap:# urn:ietf:params:rtp-hdrext:encrypt urn:ietf:params:rtp-hdrext:ssrc-audio-level|a=extmap:# $|"
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:$|a=remote-net-estimate|c=IN IP4 $|m=$ # $ #|"
    "a=candidate:# # udp # 127.0.0.1 # typ host|a=candidate:1 1 tcp 1 127.0.0.1 # typ host tcptype $",
    '|');

// The count must be at least 1, since 0 - 1 would wrap to the largest index.
std::size_t pickIndex (std::size_t count, FuzzedDataProvider& input)
{
    return input.ConsumeIntegralInRange<std::size_t> (0, count - 1);
}

std::string pick (const auto& choices, FuzzedDataProvider& input)
{
    return std::string (choices[pickIndex (choices.size(), input)]);
}

std::string pickWord (FuzzedDataProvider& input)
{
    constexpr auto longWordLength = 300;

    switch (input.ConsumeIntegralInRange (0, 15))
    {
        case 0: return std::string (longWordLength, 'x');
        case 1: return std::to_string (input.ConsumeIntegral<std::uint8_t>());
        case 2: return std::string (1, input.ConsumeIntegralInRange (' ', '~'));
        default: return pick (input.ConsumeBool() ? numbers : names, input);
    }
}

// Fills the placeholders from right to left. A replacement changes only the positions after it,
// and a # or $ that comes in with a word is not filled again. No template begins with a
// placeholder, so at - 1 cannot wrap.
std::string pickAttribute (FuzzedDataProvider& input)
{
    auto line = pick (attributes, input);

    for (auto at = line.find_last_of ("#$"); at != line.npos; at = line.find_last_of ("#$", at - 1))
        line.replace (at, 1, line[at] == '#' ? pick (numbers, input) : pickWord (input));

    return line;
}

/** Returns the word that it replaced, and the new one. */
std::pair<std::string, std::string> replaceWord (std::string& line, const std::string& donor, FuzzedDataProvider& input)
{
    const auto locate = [&] (const std::string& text)
    {
        constexpr auto separators = " :=/;";
        // The first entry, the end of the text, serves only when there is no separator:
        // "a=sendrecv" then yields an empty word there, and the new word is appended.
        std::vector<std::size_t> starts { text.size() };

        // The search begins at 2 to pass over the "a=" of a line. A word counts only after a
        // separator, so in "a=mid:0" the choice is "0", never "mid".
        for (auto at = text.find_first_of (separators, 2); at != text.npos;
             at = text.find_first_of (separators, at + 1))
            starts.push_back (at + 1);

        const auto start = starts.size() > 1 ? starts[1 + pickIndex (starts.size() - 1, input)] : starts[0];
        return std::pair (start, text.substr (start, text.find_first_of (separators, start) - start));
    };

    const auto [start, old] = locate (line);
    // An empty word counts as a number too.
    const auto isNumber = old.find_first_not_of ("0123456789") == old.npos;
    // One time in four the word comes from the donor, which puts a genuine value in the wrong
    // place. Otherwise a number gives way to another number at least half the time.
    const auto word = input.ConsumeIntegralInRange (0, 3) == 0 ? locate (donor).second
                      : isNumber && input.ConsumeBool()        ? pick (numbers, input)
                                                               : pickWord (input);
    line.replace (start, old.size(), word);
    return { old, word };
}

/** So that a payload type, a section's id or a source changes everywhere at once and still adds up. */
void replaceEverywhere (Lines& lines, const std::string& old, const std::string& word)
{
    for (auto& line : lines)
        for (const auto before : { ":", " ", "=" })
            if (const auto at = (line + ' ').find (before + old + ' '); at != line.npos)
                line.replace (at + 1, old.size(), word);
}

// Two flags give four outcomes. Renamed, a copy with a new id goes to the end, and bundled decides
// whether the group lines name it. Not renamed, the section is taken out, and either dropped if
// bundled is set or put back at the end.
void copyOrDropSection (Lines& lines, std::size_t within, FuzzedDataProvider& input)
{
    const auto startsSection = [] (const std::string& line) { return line.starts_with ("m="); };
    const auto first = std::find_if (lines.begin() + long (within / 2), lines.end(), startsSection);

    if (first == lines.end())
        return;

    const auto last = std::find_if (first + 1, lines.end(), startsSection);
    // Copied before the erase, which invalidates both iterators.
    Lines section (first, last);
    const auto mid = pickWord (input);
    const auto renamed = input.ConsumeBool(), bundled = input.ConsumeBool();

    if (! renamed)
        lines.erase (first, last);

    if (! renamed && bundled)
        return;

    for (auto& line : section)
        if (renamed && line.starts_with ("a=mid:"))
            line = "a=mid:" + mid;

    for (auto& line : lines)
        if (bundled && line.starts_with ("a=group:"))
            line += ' ' + mid;

    lines.insert (lines.end(), section.begin(), section.end());
}

void appendToEverySection (Lines& lines, const std::string& attribute)
{
    // Going backwards keeps the positions still to visit unchanged, and passes over the inserted
    // line even if it begins with "m=" itself. The attribute lands at the end of each section and
    // of the part before the first.
    for (auto at = lines.size(); at > 0; --at)
        if (at == lines.size() || lines[at].starts_with ("m="))
            lines.insert (lines.begin() + long (at), attribute);
}

void edit (Lines& lines, FuzzedDataProvider& input)
{
    // The opening lines are never chosen for an edit, though a word replaced everywhere can still
    // change them. A description with nothing beyond them is left alone.
    constexpr auto preambleLines = 4;

    if (lines.size() <= preambleLines)
        return;

    const auto index = preambleLines + pickIndex (lines.size() - preambleLines, input);
    const auto position = lines.begin() + long (index);
    // A copy, because the edits below move or erase the lines that a reference would point to.
    const auto another = pick (lines, input);
    const auto key = position->substr (0, position->find (':'));

    switch (input.ConsumeIntegralInRange (0, 12))
    {
        case 0: lines.erase (position); break;
        // Removes every line that begins with the same key, so "a=ssrc" takes the "a=ssrc-group"
        // lines too. A line without a colon is its own key.
        case 1: std::erase_if (lines, [&] (const auto& line) { return line.starts_with (key); }); break;
        case 2: lines.insert (position, another); break;
        case 3: copyOrDropSection (lines, index, input); break;
        case 4:
        case 5:
        case 6: replaceWord (*position, another, input); break;
        case 7:
        case 8:
        {
            // Changes the word here first, then carries the same change to the other lines, so
            // that references between them can still agree.
            const auto [old, word] = replaceWord (*position, another, input);
            replaceEverywhere (lines, old, word);
            break;
        }
        case 9: lines.insert (position + 1, pickAttribute (input)); break;
        default: appendToEverySection (lines, pickAttribute (input));
    }
}

} // namespace

std::string forgeDescription (const std::string& genuine, FuzzedDataProvider& input)
{
    Lines lines;

    // Drops line endings and empty lines, so that the edits see bare text; the loop at the end
    // gives each entry a CRLF again.
    for (const auto line : split (genuine, '\n'))
        if (! line.empty())
            lines.emplace_back (line.substr (0, line.find ('\r')));

    // Seven draws in ten lead to another edit, so a description gets a little over two on average
    // and sometimes none.
    while (input.ConsumeIntegralInRange (0, 9) >= 3)
        edit (lines, input);

    std::string forged;

    for (const auto& line : lines)
        forged += line + "\r\n";

    return forged;
}

std::string forgeCandidate (const std::string& genuine, FuzzedDataProvider& input)
{
    auto forged = genuine;

    // Four draws in ten lead to another change. The donor is always the genuine text, so its words
    // can reappear in other fields even after earlier changes.
    while (input.ConsumeIntegralInRange (0, 9) >= 6)
        replaceWord (forged, genuine, input);

    return forged;
}

} // namespace corvane::fuzz
