/*
 * Checks that avatarIndex finds a row by its exact, case-sensitive id and gives 0 for anything
 * unknown.
 */
#include "core/AvatarTable.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane
{

TEST (AvatarTable, FindsARowOnlyByItsExactId)
{
    const std::pair<std::string, int> cases[] = {
        { "tessel", 1 },  { "sorvik", 8 },  { "Tessel", 0 },
        { " tessel", 0 }, { "tessel ", 0 }, { "", 0 },
        { "tesse", 0 },   { "unknown", 0 }, { std::string ("tessel\0", 7), 0 },
    };

    for (const auto& [id, row] : cases)
        EXPECT_EQ (avatarIndex (id), row) << '"' << id << '"';

    // A duplicate id would fail here, as its two rows cannot both be found.
    for (int row = 0; row < (int) AvatarTable.size(); ++row)
        EXPECT_EQ (avatarIndex (AvatarTable[(size_t) row].id), row);
}

} // namespace corvane
