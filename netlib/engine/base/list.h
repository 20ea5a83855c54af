// Doubly linked lists whose links lie inside their items. Every operation takes constant time.
#pragma once

#include <cstdint>

namespace kn {

// A node is in one list at most.
struct ListNode {
    ListNode* nextp = nullptr;  // null at the end
    ListNode* prevp = nullptr;  // the header, for the first node
    ListNode* header = nullptr; // of the list that holds the node
};

// A list's header: nextp is the first node and prevp the last, both null while the list is empty.
struct List : ListNode {};

// Each gives KN_OK, or KN_BAD_POINTER for a null argument.

// Puts the node directly after `at`, which is a header or a node in a list.
int32_t list_prepend(ListNode* at, ListNode* node);
int32_t list_append(List* list, ListNode* node);

// Harmless for a node that is in no list.
int32_t list_unlink(ListNode* node);

} // namespace kn
