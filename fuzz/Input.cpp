/*
 * Holds the helpers that the fuzz targets share: cutting an input into pieces, and aborting with a
 * message when an expectation fails.
 */
#include "Input.h"

#include "support/PrivateNetwork.h"

#include <iostream>

namespace corvane::fuzz
{

// The pieces point into the text, which must outlive them. Empty ones are kept: "a||b" gives
// three, and an empty text gives one.
std::vector<std::string_view> split (std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;

    for (auto end = text.find (separator); end != text.npos; end = text.find (separator))
    {
        pieces.push_back (text.substr (0, end));
        text.remove_prefix (end + 1);
    }

    pieces.push_back (text);
    return pieces;
}

void require (bool promise, const char* what)
{
    if (promise)
        return;

    std::cerr << "Expected: " << what << std::endl;
    std::abort();
}

void requirePrivateNetwork()
{
    require (test::enterPrivateNetwork(), "the right to create a network namespace");
}

} // namespace corvane::fuzz
