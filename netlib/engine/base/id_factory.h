// Hands out ids from a free list and takes them back, in rotation. It has result codes of its own.
#pragma once

#include "netlib/engine/base/pools.h"

namespace kn {

enum class IdfResult { Ok = 1, NoId = 2, BadPointer = 6 };

// Moves the first node of the free list to the front of the used list. `id` is left alone if there is none.
IdfResult idf_GetFreeId(List& freeList, List& usedList, uint32_t& id);

// Moves the node to the end of the list, so that its id is the last to be handed out again.
IdfResult idf_ReleaseId(List& toList, IdNode* node);

IdfResult lst_Prepend(ListNode* at, ListNode* node);
IdfResult lst_Append(List* list, ListNode* node);
IdfResult lst_Unlink(ListNode* node);

} // namespace kn
