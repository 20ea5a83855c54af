// A growable array of plain records, kept in order by a compare function.
#pragma once

#include "Source/SHARED/startup.h"

#include <span>

namespace zpk {

// Less than, equal to or greater than 0, as the key is to the element.
using CompareFunction = int (*)(const void* key, const void* element);

struct SortedList {
    uint32_t elementSize;
    uint32_t capacity;
    uint32_t count;
    uint32_t growth; // elements added when it is full
    std::byte* data;
    CompareFunction compare;
};

// Memory comes from the system, and failures are recorded there.
Status listCreate(System& system, uint32_t elementSize, uint32_t growth, CompareFunction compare, SortedList*& out);
void listFree(System& system, SortedList*& list);

// Stores a copy, unless an equal element is there already. Addresses of elements do not survive it.
Status listInsertSorted(System& system, const void* element, SortedList& list);

// Whether the key is there. `index` is where it is, or where it belongs.
bool listSearch(const void* key, uint32_t& index, const SortedList& list);

// The element equal to the key, or null.
void* listFind(const void* key, const SortedList& list);

inline void* listElementAt(uint32_t index, const SortedList& list)
{
    return list.data + size_t{index} * list.elementSize;
}

template <typename Element>
std::span<Element> listElements(const SortedList& list)
{
    return {static_cast<Element*>(listElementAt(0, list)), list.count};
}

} // namespace zpk
