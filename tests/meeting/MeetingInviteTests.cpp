#include "meeting/MeetingInvite.h"

#include "core/Text.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{

const juce::String room ("abcdefghijklmnopqrstuvwxyz_-0189"), key ("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
const auto both = "room=" + room + "&key=" + key;

TEST (MeetingInvite, ReadsBothFormsOfLink)
{
    for (const auto& link : { "https://meet.test:8443/#" + both,
                              " \nhttps://meet.test:8443//#key=" + key + "&room=%61" + room.substring (1) + "\t",
                              "corvane://join#" + both + "&server=https%3A%2f%2Fmeet.test%3A8443",
                              "CORVANE://JOIN#server=https://meet.test:8443&" + both })
    {
        MeetingInvite invite;
        EXPECT_TRUE (parseMeetingInvite (link, invite)) << link;
        EXPECT_EQ (std::tie (invite.server, invite.room, invite.key), std::tuple ("https://meet.test:8443", room, key));
    }
}

TEST (MeetingInvite, RefusesFaultyLinksAndWritesNothing)
{
    const juce::String web ("https://meet.test/#"), scheme ("corvane://join#");

    for (const auto& link :
         { "https://meet.test/?" + both, web + "room=" + room, web + both + "&", web + both + "&key=" + key,
           web + both + "&server=https://meet.test", web + "Room=" + room + "&key=" + key,
           web + both.dropLastCharacters (1), web + both.dropLastCharacters (1) + "+", web + both + "%00x",
           "http://meet.test/#" + both, "https://meet.test" + juce::String::repeatedString ("/", 4096) + "#" + both,
           scheme + both, scheme + both + "&server=https://meet.test/",
           scheme + both + "&server=https://meet.test%0d%0aHost:evil", scheme + both + "&server=https://meet.test%f0" })
    {
        MeetingInvite invite { "untouched", {}, {} };
        EXPECT_FALSE (parseMeetingInvite (link, invite)) << link;
        EXPECT_EQ (invite.server, "untouched");
    }
}

TEST (MeetingInvite, AllowsOnlySchemeHostAndPortAndPlainHttpOnlyOnLoopback)
{
    for (const auto* url : { "https://meet.test", "HTTPS://meet.test:65535", "https://[2001:db8::1]:1",
                             "https://уроки.рф", "http://localhost", "http://127.0.0.1:8787", "http://[::1]:8787" })
        EXPECT_TRUE (isAllowedServerUrl (utf8 (url))) << url;

    for (const auto* url : { "",
                             "meet.test",
                             "https://",
                             "ftp://meet.test",
                             "http://meet.test",
                             "http://127.0.0.1.evil.test",
                             "http:evil//localhost",
                             "http:evil://localhost",
                             "http://localhost:80@evil.test",
                             "https://meet.test/",
                             "https://meet.test/path",
                             "https://meet.test?x",
                             "https://meet.test#x",
                             "https://meet.test\\evil",
                             "https://meet test",
                             "https://meet\x01.test",
                             "https://meet\u0085.test",
                             "https://meet%2ftest",
                             "https://meet.test:",
                             "https://meet.test:0",
                             "https://meet.test:65536",
                             "https://meet.test:4294967376",
                             "https://meet.test:80:80",
                             "https://[::1",
                             "https://[]",
                             "https://::1" })
        EXPECT_FALSE (isAllowedServerUrl (utf8 (url))) << url;
}

TEST (MeetingInvite, CleansNamesByCodePoint)
{
    const auto letters = [] (int count) { return juce::String::repeatedString (utf8 ("я"), count); };

    EXPECT_EQ (normaliseDisplayName (utf8 (" \x01 Ан\u202eна\x7f\u2066 🎵\n")), utf8 ("Анна 🎵"));
    EXPECT_EQ (normaliseDisplayName (letters (31) + " " + letters (8)), letters (31));

    juce::String name;
    EXPECT_TRUE (readDisplayName (letters (128), name));

    for (const auto& refused : { juce::var (letters (129)), juce::var (" \x01\t "), juce::var (42) })
        EXPECT_FALSE (readDisplayName (refused, name));

    EXPECT_EQ (name, letters (32));
}

} // namespace
} // namespace corvane
