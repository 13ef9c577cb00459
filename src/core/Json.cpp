/*
 * Reads JSON objects through JUCE's parser and writes any var with a writer of its own. For
 * reading, the text is first screened and copied token by token, and the parser sees only that
 * copy. For writing, the three public functions differ just in the options they give a Writer,
 * which walks the value recursively and appends UTF-8 to one string.
 */
#include "core/Json.h"

#include "core/Text.h"

#include <charconv>
#include <string>

namespace corvane
{
namespace
{

/** Refuses the text that JUCE's parser would crash on or misread, and copies the rest in a form that it reads right. */
class Screening
{
public:
    Screening (std::string_view text, int depthLimit) : rest (text), maxDepth (depthLimit) {}

    std::optional<std::string> run()
    {
        // copyToken either fails or consumes at least one character, so the loop ends.
        while (! rest.empty())
            if (! copyToken())
                return std::nullopt;

        // Text without brackets also ends at depth 0. It passes here, and parseJsonObject refuses
        // it for not being an object.
        return depth == 0 ? std::optional (std::move (copied)) : std::nullopt;
    }

private:
    bool copyToken()
    {
        const auto next = rest.front();

        // The parser would ignore whatever follows the first value.
        if (closed)
            return juce::CharacterFunctions::isWhitespace (next) && copy (1);

        switch (next)
        {
            case '"': return copyString();
            // The parser takes this for a string too, which could hide brackets from the count.
            case '\'': return false;
            case '[':
            case '{': return ++depth <= maxDepth && copy (1);
            case ']':
            // A closing bracket with no opening one takes the depth to -1 and is refused. Reaching
            // 0 closes the outermost value, after which only whitespace may follow.
            case '}': closed = --depth == 0; return depth >= 0 && copy (1);
            default: return next == '-' || juce::CharacterFunctions::isDigit (next) ? copyNumber() : copy (1);
        }
    }

    bool copyNumber()
    {
        const auto number = rest.substr (0, rest.find_first_not_of ("0123456789+-.eE"));
        const auto end = number.data() + number.size();

        if (number.find_first_of (".eE") != std::string_view::npos)
            return copy (number.size());

        // A number without point or exponent has to fit 64 bits and be used up entirely:
        // 9223372036854775808 is out of range, and "1-2" stops at the second sign.
        std::int64_t value = 0;
        const auto [stop, error] = std::from_chars (number.data(), end, value);
        return error == std::errc() && stop == end && copy (number.size());
    }

    bool copyString()
    {
        copy (1);

        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the string. If the text runs out first, the final copy fails for want of a closing
        // quote.
        while (! rest.empty() && rest.front() != '"')
            if (! (rest.starts_with ("\\u") ? copyUnicodeEscape() : copy (rest.front() == '\\' ? 2 : 1)))
                return false;

        return copy (1);
    }

    /** The parser reads the halves of a surrogate pair as two characters, so a pair is joined here. */
    bool copyUnicodeEscape()
    {
        const auto first = escapedUnitAt (0);

        if (! first)
            return false;

        // Units outside 0xd800..0xdfff are whole characters, and their escapes stay as they are.
        if ((*first & 0xf800) != 0xd800)
            return copy (escapeLength);

        const auto second = escapedUnitAt (escapeLength);

        // Only a high half followed directly by an escaped low half is accepted; a lone or
        // reversed half refuses the whole text.
        if ((*first & 0xfc00) != 0xd800 || ! second || (*second & 0xfc00) != 0xdc00)
            return false;

        const auto joined = static_cast<juce::juce_wchar> (0x10000 + ((*first & 0x3ff) << 10 | (*second & 0x3ff)));
        copied += juce::String::charToString (joined).toRawUTF8();
        rest.remove_prefix (2 * escapeLength);
        return true;
    }

    std::optional<unsigned> escapedUnitAt (size_t offset) const
    {
        // substr throws when the offset lies past the end. The second escape is asked for only
        // after a complete first one, so at least six characters are there.
        const auto escape = rest.substr (offset, escapeLength);

        if (escape.size() != escapeLength || ! escape.starts_with ("\\u"))
            return std::nullopt;

        unsigned unit = 0;
        const auto end = escape.data() + escape.size();
        return std::from_chars (escape.data() + 2, end, unit, 16).ptr == end ? std::optional (unit) : std::nullopt;
    }

    bool copy (size_t count)
    {
        if (count > rest.size())
            return false;

        copied += rest.substr (0, count);
        rest.remove_prefix (count);
        return true;
    }

    static constexpr size_t escapeLength = 6;

    std::string_view rest;
    std::string copied;
    const int maxDepth;
    int depth = 0;
    bool closed = false;
};

/** JUCE's own writer escapes every non-ASCII character and pads with blanks, which costs bytes in bounded messages.
    It also writes U+0007 as "\a", which no other reader takes for JSON. */
struct Writer
{
    // NaN, infinity and a void value match no earlier branch and come out as null.
    void write (const juce::var& value)
    {
        if (value.isString())
            writeString (value.toString());
        else if (value.isBool())
            text += static_cast<bool> (value) ? "true" : "false";
        else if (value.isInt() || value.isInt64())
            text += std::to_string (static_cast<juce::int64> (value));
        else if (value.isDouble() && std::isfinite (static_cast<double> (value)))
            writeDouble (value);
        else if (const auto* array = value.getArray())
            writeList ('[', *array, ']');
        else if (auto* object = value.getDynamicObject())
            writeList ('{', object->getProperties(), '}');
        else
            text += "null";
    }

    void write (const juce::NamedValueSet::NamedValue& member)
    {
        writeString (member.name.toString());
        text += spaced ? ": " : ":";
        write (member.value);
    }

    void writeList (char open, const auto& items, char close)
    {
        // An empty list stays on one line, as "[]" or "{}", even when indenting.
        const bool onLinesOfTheirOwn = ! newLine.empty() && items.size() > 0;
        const auto between = onLinesOfTheirOwn || ! spaced ? "," : ", ";
        text += open;
        depth += onLinesOfTheirOwn;

        for (auto separator = ""; const auto& item : items)
        {
            // The first item gets the empty separator and each later one gets `between`.
            text += std::exchange (separator, between);

            if (onLinesOfTheirOwn)
                startLine();

            write (item);
        }

        // The depth drops before the last line starts, so the closing bracket lines up with the
        // line that opened the list.
        depth -= onLinesOfTheirOwn;

        if (onLinesOfTheirOwn)
            startLine();

        text += close;
    }

    void startLine()
    {
        constexpr int indentPerLevel = 2;
        text += newLine;
        text.append ((std::size_t) (depth * indentPerLevel), ' ');
    }

    void writeDouble (double value)
    {
        // From 2^53 on a double has no decimals to drop.
        if (maxDecimalPlaces && std::abs (value) < 0x1p53)
            value = formatFixed (value, *maxDecimalPlaces).getDoubleValue();

        char digits[32];
        const std::string_view shortest (digits, std::to_chars (std::begin (digits), std::end (digits), value).ptr);
        text += shortest;

        // A whole number such as 3 becomes "3.0", which keeps it a double when it is read back.
        if (shortest.find_first_of (".e") == std::string_view::npos)
            text += ".0";
    }

    void writeString (const juce::String& string)
    {
        text += '"';

        for (const auto byte : std::string_view (string.toRawUTF8()))
        {
            // The two strings run in parallel: a newline is at index 4 of the first, and index 4
            // of the second is 'n'.
            constexpr std::string_view escaped = "\"\\\b\f\n\r\t", letters = "\"\\bfnrt";
            constexpr char deleteCharacter = 0x7f;

            if (const auto index = escaped.find (byte); index != std::string_view::npos)
                text += { '\\', letters[index] };
            else if (static_cast<unsigned char> (byte) < 0x20 || byte == deleteCharacter)
                text += juce::String::formatted ("\\u%04x", byte).toRawUTF8();
            else
                text += byte;
        }

        text += '"';
    }

    // The first three fields are the options, and the callers' brace initialisers rely on their
    // order.
    std::optional<int> maxDecimalPlaces;
    bool spaced = false;
    std::string newLine; ///< empty: all on one line
    int depth = 0;
    std::string text;
};

juce::String written (const juce::var& value, Writer writer)
{
    writer.write (value);
    return utf8 (writer.text);
}

} // namespace

juce::var makeJsonObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> members)
{
    juce::var object (new juce::DynamicObject);

    // A name given twice keeps its later value.
    for (const auto& [name, value] : members)
        object.getDynamicObject()->setProperty (name, value);

    return object;
}

bool parseJsonObject (const juce::String& text, juce::var& result, int maxDepth)
{
    const auto screened = Screening (text.toRawUTF8(), maxDepth).run();

    if (screened && juce::JSON::parse (utf8 (*screened), result).wasOk() && result.getDynamicObject() != nullptr)
        return true;

    // Parsing may have succeeded with an array, so the result is cleared on every failure.
    result = juce::var();
    return false;
}

bool parseJsonBytes (std::string_view bytes, juce::var& result, int maxDepth)
{
    // Bytes that do not decode become an empty text, which is then refused like any other text
    // without an object.
    return parseJsonObject (decodeUtf8 (bytes).value_or (juce::String()), result, maxDepth);
}

juce::String toJson (const juce::var& value, std::optional<int> maxDecimalPlaces)
{
    return written (value, { maxDecimalPlaces });
}

juce::String toSpacedJson (const juce::var& value, std::optional<int> maxDecimalPlaces)
{
    return written (value, { maxDecimalPlaces, true });
}

juce::String toIndentedJson (const juce::var& value, std::string_view newLine, std::optional<int> maxDecimalPlaces)
{
    // With an empty newLine the output is the same as that of toSpacedJson.
    return written (value, { maxDecimalPlaces, true, std::string (newLine) });
}

} // namespace corvane
