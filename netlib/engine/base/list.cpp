// Linking and unlinking.
#include "netlib/engine/base/list.h"

#include "netlib/engine/base/result.h"

namespace kn {

int32_t list_prepend(ListNode* at, ListNode* node)
{
    if (at == nullptr || node == nullptr)
        return KN_BAD_POINTER;
    // A null header marks `at` as the header itself.
    node->header = at->header != nullptr ? at->header : at;
    node->prevp = at;
    node->nextp = at->nextp;
    (node->nextp != nullptr ? node->nextp : node->header)->prevp = node;
    // Comes last, since the old successor had to be read from at->nextp first.
    at->nextp = node;
    return KN_OK;
}

int32_t list_append(List* list, ListNode* node)
{
    if (list == nullptr)
        return KN_BAD_POINTER;
    // An empty list has no last node, so the header stands in for it.
    return list_prepend(list->prevp != nullptr ? list->prevp : list, node);
}

int32_t list_unlink(ListNode* node)
{
    if (node == nullptr)
        return KN_BAD_POINTER;
    if (node->header == nullptr)
        return KN_OK;
    // The first node's prevp is the header, so this also moves the list's front.
    node->prevp->nextp = node->nextp;
    // When the only node goes, its prevp is the header, and null is stored instead to mark the
    // list empty.
    if (node->nextp != nullptr)
        node->nextp->prevp = node->prevp;
    else
        node->header->prevp = node->prevp != node->header ? node->prevp : nullptr;
    *node = {};
    return KN_OK;
}

} // namespace kn
