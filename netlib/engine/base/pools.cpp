// The engine's pools of id nodes and of string buffers.
#include "netlib/engine/base/pools.h"

namespace kn {
namespace {

Pool<IdNode> idPool("rerunning init_id_bufs not allowed.\n", "out of id buffers.\n");
Pool<StringBuffer> stringPool("rerunning init_string_bufs not allowed.\n", "out of string buffers.\n");

} // namespace

int32_t init_id_bufs(uint32_t count)
{
    return idPool.init(count);
}

// The node's id is still the one from its last use, so the caller must set it.
int32_t get_id_buf(IdNode*& node)
{
    return idPool.get(node);
}

// Take the node out of any id list first: the last release links it into the pool without
// unlinking it.
int32_t free_id_buf(IdNode* node)
{
    return idPool.release(node);
}

// The pool still counts as created, so a later init_id_bufs gives KN_RERUN.
int32_t free_id_bufs()
{
    return idPool.destroy();
}

int32_t init_string_bufs(uint32_t count)
{
    return stringPool.init(count);
}

int32_t get_string_buf(StringBuffer*& buffer)
{
    return stringPool.get(buffer);
}

int32_t free_string_buf(StringBuffer* buffer)
{
    return stringPool.release(buffer);
}

int32_t free_string_bufs()
{
    return stringPool.destroy();
}

} // namespace kn
