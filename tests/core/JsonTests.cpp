/*
 * Pins down what the JSON readers accept and the exact text that the writers produce. Writers and
 * readers are checked against each other by round trips, and nlohmann's parser gives a second
 * opinion on escaping. The number passed to the readers limits the nesting, with the outer object
 * counted as 1.
 */
#include "core/Json.h"
#include "core/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane
{

TEST (Json, AcceptsOnlyOneBoundedObject)
{
    // Placed between two '"' below, these brackets look like text to a scan that knows only double
    // quotes, while a parser that also takes single quotes would descend 250,000 levels. Such
    // input must be refused.
    const std::string deep = std::string (250'000, '[') + std::string (250'000, ']');
    // With the limit of 3, an object holding two nested arrays fits and a third array does not.
    // 18446744073709551617 is 2^64 + 1 and would wrap to 1 in 64 bits, so integers beyond the
    // signed range are refused.
    const std::pair<std::string, bool> cases[] = {
        { R"({"a":[[1]]})", true },
        { R"({"a":[[[1]]]})", false },
        { R"( {"a":"\"[[[[it's","b":"\\"} )", true },
        { R"({"a":['"',)" + deep + R"(,'"']})", false },
        { R"({"a":9223372036854775807,"b":-9223372036854775807,"c":1e30})", true },
        { R"({"a":9223372036854775808})", false },
        { R"({"a":18446744073709551617})", false },
        { R"({"a":"\ud83c"})", false },
        { R"({"a":"\udfb5\ud83c"})", false },
        { R"({"a":"\ud83c\u0041"})", false },
        { R"({"a":"\\ud83c"})", true },
        { R"({"a":"\u12)", false },
        { R"({"a":"\)", false },
        { "{\"a\":\"\xf0\"}", false },
        { "{\"a\":\"\xed\xa0\x80\"}", false },
        { std::string ("{}\0x", 4), false },
        { "[]", false },
        { "7", false },
        { "", false },
        { "{}}", false },
        { "{}{}", false },
        { R"({"a":{})", false },
    };

    for (const auto& [text, accepted] : cases)
    {
        // Starts as a number, so that a refused text must be seen to clear it.
        juce::var result = 1;
        EXPECT_EQ (parseJsonBytes (text, result, 3), accepted) << text.substr (0, 60);
        EXPECT_EQ (result.isVoid(), ! accepted);
    }
}

TEST (Json, JoinsSurrogatePairs)
{
    juce::var result;
    ASSERT_TRUE (parseJsonObject (R"({"name":"\u0410\ud83c\udfb5"})", result, 1));
    EXPECT_EQ (result["name"].toString(), utf8 ("А🎵"));
}

TEST (Json, TextAndNumbersSurviveARoundTrip)
{
    // The second "name" replaces the first value but keeps its place. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so it must travel as an integer. NAN has no JSON form and
    // becomes null.
    const auto written =
        toJson (makeJsonObject ({ { "name", "replaced" },
                                  { "list", juce::Array<juce::var> (juce::var (true), juce::var(), 120.0, 0.1, NAN) },
                                  { "time", juce::int64 { 9007199254740993 } },
                                  { "name", utf8 ("Привет 🎵 \"\\\n\x01") } }));

    EXPECT_EQ (written, utf8 (R"({"name":"Привет 🎵 \"\\\n\u0001","list":[true,null,120.0,0.1,null],)"
                              R"("time":9007199254740993})"));
    juce::var read;
    ASSERT_TRUE (parseJsonObject (written, read, 2));
    EXPECT_EQ (toJson (read), written);
    EXPECT_EQ (toJson (2.0 / 3.0, 3), "0.667");
}

TEST (Json, ControlCharactersReachAStrictReaderInEveryLayout)
{
    juce::String controls;

    // Starts at 1 because a zero character would end the JUCE string.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        controls += juce::String::charToString (c);

    controls += juce::String::charToString (0x7f);
    const auto value = makeJsonObject ({ { "name", controls } });

    for (const auto& text : { toJson (value), toSpacedJson (value), toIndentedJson (value, "\r\n") })
    {
        SCOPED_TRACE (text.toStdString());
        EXPECT_TRUE (text.contains ("\\u0007") && text.contains ("\\u007f") && text.contains ("\\t"));

        // With exceptions turned off, a parse error gives a discarded value, which the check for
        // an object catches.
        const auto strict = nlohmann::json::parse (text.toStdString(), nullptr, false);
        ASSERT_TRUE (strict.is_object());
        EXPECT_EQ (utf8 (strict["name"].get<std::string>()), controls);

        juce::var ours;
        ASSERT_TRUE (parseJsonObject (text, ours, 1));
        EXPECT_EQ (ours["name"].toString(), controls);
    }
}

TEST (Json, IndentsEachLevelByTwoBlanks)
{
    const auto value = makeJsonObject ({ { "list", juce::Array<juce::var> (1, makeJsonObject ({})) },
                                         { "object", makeJsonObject ({ { "ratio", 2.0 / 3.0 } }) },
                                         { "none", juce::Array<juce::var>() } });

    // The 3 limits the decimals, turning 2.0 / 3.0 into 0.667. Empty containers stay on one line.
    EXPECT_EQ (toIndentedJson (value, "\n", 3), "{\n"
                                                "  \"list\": [\n"
                                                "    1,\n"
                                                "    {}\n"
                                                "  ],\n"
                                                "  \"object\": {\n"
                                                "    \"ratio\": 0.667\n"
                                                "  },\n"
                                                "  \"none\": []\n"
                                                "}");
}

} // namespace corvane
