// The id factory's list operations.
#include "netlib/engine/base/id_factory.h"

#include "netlib/engine/base/output.h"

namespace kn {
namespace {

constexpr uint32_t traceIdFailures = 1u << 27;
constexpr uint32_t traceIdsTaken = 1u << 28;

// The list operations fail only on a null pointer, so one code covers every failure.
IdfResult fromListResult(int32_t result)
{
    return result == KN_OK ? IdfResult::Ok : IdfResult::BadPointer;
}

} // namespace

// Ids are taken from the front and idf_ReleaseId appends at the end: with 4, 5, 6 free, taking 4
// and releasing it leaves 5, 6, 4.
IdfResult idf_GetFreeId(List& freeList, List& usedList, uint32_t& id)
{
    auto* node = static_cast<IdNode*>(freeList.nextp);
    if (node == nullptr) {
        if (isTraced(traceIdFailures))
            kn_debug("IDF: GetFreeId... free id list is empty.\n");
        return IdfResult::NoId;
    }
    // Must come before the prepend, which overwrites the node's links and would leave the free
    // list still pointing at it.
    lst_Unlink(node);
    lst_Prepend(&usedList, node);
    id = node->id;
    if (isTraced(traceIdsTaken))
        kn_debug("IDF: GetFreeId... grabbed free id of %d.\n", static_cast<int>(id));
    return IdfResult::Ok;
}

IdfResult idf_ReleaseId(List& toList, IdNode* node)
{
    if (node == nullptr) {
        if (isTraced(traceIdFailures))
            kn_debug("IDF: ReleaseId... the id being freed is NULL.\n");
        return IdfResult::NoId;
    }
    // Does nothing for a node in no list, so such a node can be released as well.
    lst_Unlink(node);
    return lst_Append(&toList, node);
}

IdfResult lst_Prepend(ListNode* at, ListNode* node)
{
    return fromListResult(list_prepend(at, node));
}

IdfResult lst_Append(List* list, ListNode* node)
{
    return fromListResult(list_append(list, node));
}

IdfResult lst_Unlink(ListNode* node)
{
    return fromListResult(list_unlink(node));
}

} // namespace kn
