/*
 * Wraps a message object as JSON text for sending, unwraps received bytes into an object, and
 * limits how many messages a partner may have accepted.
 */
#include "meeting/messages/Envelope.h"

#include "core/Json.h"
#include "meeting/messages/ClockMessage.h"
#include "meeting/messages/NotesMessage.h"

#include <string_view>

namespace corvane
{
namespace
{
constexpr int maxMessageDepth = 16, maxDecimalPlaces = 15;
constexpr std::size_t maxMessageBytes = 8192;
constexpr std::int64_t windowUs = 1'000'000;
constexpr int maxMessagesPerWindow = 128;
} // namespace

Envelope Envelope::ofText (const juce::var& message)
{
    const auto text = toJson (message, maxDecimalPlaces);
    return { { text.toRawUTF8(), text.getNumBytesAsUTF8() }, false };
}

juce::var Envelope::open() const
{
    juce::var message;

    if (binary)
    {
        // The bytes are tried as notes first, then as a clock message; if neither fits, the result
        // stays void.
        if (! decodeNotesMessage (bytes.getData(), bytes.getSize(), message))
            decodeClockMessage (bytes.getData(), bytes.getSize(), message);

        return message;
    }

    const std::string_view text (bytes.begin(), bytes.getSize());
    // Only the text before the first zero byte is parsed; without one, find() gives npos and
    // substr keeps everything.
    parseJsonBytes (text.substr (0, text.find ('\0')), message, maxMessageDepth);
    return message;
}

bool MessageLimiter::admit (std::size_t bytes, std::int64_t arrivalUs)
{
    // A window opens with the first message to arrive over a second after the last one opened. Its
    // 129th message is refused.
    if (arrivalUs - messageWindowStartUs > windowUs)
    {
        messageWindowStartUs = arrivalUs;
        messageWindowCount = 0;
    }

    return bytes <= maxMessageBytes && ++messageWindowCount <= maxMessagesPerWindow;
}
} // namespace corvane
