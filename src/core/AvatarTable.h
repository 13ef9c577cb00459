#pragma once

#include <array>
#include <string_view>

namespace corvane
{

/** One built-in avatar. All texts are UTF-8. */
struct AvatarRow
{
    const char* id;        ///< stored in the settings and sent to peers
    const char* imageFile; ///< the name of the embedded picture
    const char* displayName;
};

/** The pictures that a participant may show in place of a camera. Row 0 means none. */
inline constexpr std::array<AvatarRow, 9> AvatarTable { {
    { "", "", "Без аватара" },
    { "tessel", "01_Tessel.png", "Тессель" },
    { "grelin", "02_Grelin.png", "Грелин" },
    { "kalvor", "03_Kalvor.png", "Кальвор" },
    { "lomira", "04_Lomira.png", "Ломира" },
    { "dravin", "05_Dravin.png", "Дравин" },
    { "elsko", "06_Elsko.png", "Эльско" },
    { "fiorel", "07_Fiorel.png", "Фиорель" },
    { "sorvik", "08_Sorvik.png", "Сорвик" },
} };

/** The row with exactly this id, or 0: an unknown id means no avatar. */
constexpr int avatarIndex (std::string_view id) noexcept
{
    for (size_t row = 0; row < AvatarTable.size(); ++row)
        if (id == AvatarTable[row].id)
            return static_cast<int> (row);

    return 0;
}

} // namespace corvane
