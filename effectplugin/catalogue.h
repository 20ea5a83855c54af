// The effects and their families, as hosts list them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mimons {

// Compressed files store an effect as its id, so ids never change.
using EffectId = int16_t;

constexpr EffectId noEffect = 0;

struct MimeonFamilyRow {
    std::string_view name;
    std::string_view description; // hosts get only 44 bytes of it, and need the terminator among them
};

struct MimeonEffectRow {
    EffectId id;
    uint32_t family;
    std::string_view name;
    std::string_view description;
};

std::span<const MimeonFamilyRow> familyRows();
std::span<const MimeonEffectRow> effectRows();

// The row of a table that has that id, or null.
template <typename Table>
constexpr auto* findEffect(const Table& table, EffectId id)
{
    for (const auto& row : table) {
        if (row.id == id)
            return &row;
    }
    return decltype(&*std::begin(table)){};
}

} // namespace mimons
