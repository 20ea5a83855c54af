// The sorted array.
#include "Source/UTIL/sorted_list.h"

namespace zpk {

Status listCreate(System& system, uint32_t elementSize, uint32_t growth, CompareFunction compare, SortedList*& out)
{
    Owned<SortedList> list;
    if (allocate(system.memory, list) != ZPR_OK)
        return errRaise(ZPKERR_ALLOC_LIST, sizeof(SortedList), &system.errors);
    Owned<std::byte[]> data;
    const uint32_t size = elementSize * growth;
    if (allocate(system.memory, data, size) != ZPR_OK)
        return errRaise(ZPKERR_ALLOC_LIST_ARRAY, size, &system.errors);

    *list = {
        .elementSize = elementSize, .capacity = growth, .growth = growth, .data = data.release(), .compare = compare};
    out = list.release();
    return ZPK_OK;
}

void listFree(System& system, SortedList*& list)
{
    if (list == nullptr)
        return;
    zprMemFree(system.memory, &list->data);
    zprMemFree(system.memory, &list);
}

Status listInsertSorted(System& system, const void* element, SortedList& list)
{
    uint32_t index = 0;
    if (listSearch(element, index, list))
        return ZPK_OK;

    const size_t size = list.elementSize;
    if (list.count == list.capacity) {
        if (const Status status = zprMemRealloc(system.memory, &list.data, (list.capacity + list.growth) * size))
            return errRaise(status, status, &system.errors);
        list.capacity += list.growth;
    }
    zprMemCopy(listElementAt(index + 1, list), listElementAt(index, list), (list.count - index) * size);
    zprMemCopy(listElementAt(index, list), element, size);
    ++list.count;
    return ZPK_OK;
}

bool listSearch(const void* key, uint32_t& index, const SortedList& list)
{
    uint32_t low = 0;
    uint32_t high = list.count;
    while (low < high) {
        index = low + (high - low) / 2;
        const int order = list.compare(key, listElementAt(index, list));
        if (order == 0)
            return true;
        if (order < 0)
            high = index;
        else
            low = index + 1;
    }
    index = low;
    return false;
}

void* listFind(const void* key, const SortedList& list)
{
    uint32_t index = 0;
    return listSearch(key, index, list) ? listElementAt(index, list) : nullptr;
}

} // namespace zpk
