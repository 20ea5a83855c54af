// The data model that a client and the server share: its limits, the object classes and the status bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kn {

constexpr uint32_t noOid = 0;
constexpr uint32_t oidLimit = 9999; // the highest oid that any object table can have

constexpr size_t nameSize = 20;
constexpr size_t textLineSize = 80;
constexpr size_t maxDataSize = 200; // of a data object, and of a game-master block
constexpr size_t maxAffected = 5;
constexpr size_t maxRealChildren = 3;
constexpr size_t maxDtChildren = 16; // "dt": data or text
constexpr size_t childSlots = 3;     // how far a change to a single slot reaches, in either list
constexpr size_t maxFilterTemplates = 20;

constexpr bool isOid(uint32_t id)
{
    return id != noOid && id <= oidLimit;
}

// Object classes.
constexpr uint8_t realClass = 1;
constexpr uint8_t eventClass = 2;
constexpr uint8_t textClass = 3;
constexpr uint8_t dataClass = 4;
constexpr uint8_t anyClass = 5; // for filters, lists and lookups: no object has it

// Status bits.
constexpr uint8_t IN_USE = 0x01;
constexpr uint8_t ACTIVE = 0x02;
constexpr uint8_t HAS_NAME = 0x04;
constexpr uint8_t DR_VELOCITY = 0x08;
constexpr uint8_t DR_ACCELERATION = 0x10;
constexpr uint8_t DR_ORIENTATION = 0x20;
constexpr uint8_t DR_CUSTOM = 0x40;
constexpr uint8_t deadReckoningBits = DR_VELOCITY | DR_ACCELERATION | DR_ORIENTATION | DR_CUSTOM;

// The status with its dead-reckoning bits, and no others, taken from `bits`.
constexpr uint8_t withDeadReckoning(uint8_t status, uint8_t bits)
{
    return static_cast<uint8_t>((status & ~deadReckoningBits) | (bits & deadReckoningBits));
}

// Values from a peer may be infinite or not a number.
using Vector3 = std::array<float, 3>;

// A list that lives inside its record. Value-initialised, it is empty.
template <typename Item, size_t capacity>
struct BoundedList {
    std::array<Item, capacity> items;
    uint8_t count; // never above the capacity

    // As many of the values as fit.
    static constexpr BoundedList of(std::span<const Item> values)
    {
        BoundedList list{};
        list.count = static_cast<uint8_t>(std::min(values.size(), capacity));
        std::copy_n(values.begin(), list.count, list.items.begin());
        return list;
    }

    constexpr std::span<const Item> view() const { return {items.data(), count}; }
    constexpr const Item* begin() const { return items.data(); }
    constexpr const Item* end() const { return items.data() + count; }

    constexpr bool operator==(const BoundedList& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
};

using DataBlock = BoundedList<uint8_t, maxDataSize>;
using AffectedList = BoundedList<uint32_t, maxAffected>;
using ChildList = BoundedList<uint32_t, maxDtChildren>;

// Text fields are padded with zeros; a text that fills one has no terminator. platform::fieldText() reads them.
using Name = std::array<char, nameSize>;
using TextLine = std::array<char, textLineSize>;

// A Name or a TextLine with as much of the text as fits.
template <typename Field>
constexpr Field textField(std::string_view text)
{
    Field field{};
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
    return field;
}

} // namespace kn
