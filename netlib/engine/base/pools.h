// Pools of list nodes, filled once at start-up so that nothing is allocated afterwards.
#pragma once

#include "netlib/engine/base/list.h"
#include "netlib/engine/base/result.h"

#include <array>
#include <cstdio>
#include <new>
#include <utility>

namespace kn {

struct PoolNode : ListNode {
    int32_t use_count = 0; // its holders; 0 while it is in its pool
};

template <typename Node>
class Pool {
public:
    // The two messages are printed as they are.
    constexpr Pool(const char* rerunMessage, const char* emptyMessage)
        : rerunMessage_(rerunMessage), emptyMessage_(emptyMessage)
    {
    }

    // KN_RERUN unless the pool has never been asked to hold anything. After KN_NO_MEMORY it keeps what it got.
    int32_t init(uint32_t count)
    {
        if (created_) {
            std::fputs(rerunMessage_, stdout);
            return KN_RERUN;
        }
        created_ = count != 0;
        for (uint32_t i = 0; i < count; ++i) {
            Node* node = new (std::nothrow) Node();
            if (node == nullptr)
                return KN_NO_MEMORY;
            list_append(&free_, node);
        }
        return KN_OK;
    }

    // KN_NO_FREE_BUFS and null when the pool is empty, which is printed only the first time.
    int32_t get(Node*& node)
    {
        node = static_cast<Node*>(free_.nextp);
        if (node == nullptr) {
            if (!std::exchange(hasRunDry_, true))
                std::fputs(emptyMessage_, stdout);
            return KN_NO_FREE_BUFS;
        }
        list_unlink(node);
        ++node->use_count;
        return KN_OK;
    }

    // The last holder's release makes the node the next to be handed out; a further one is KN_BUF_USE_COUNT.
    int32_t release(Node* node)
    {
        if (node == nullptr)
            return KN_BAD_POINTER;
        if (--node->use_count < 0)
            return KN_BUF_USE_COUNT;
        return node->use_count == 0 ? list_prepend(&free_, node) : KN_OK;
    }

    // Frees the nodes that are in the pool, and not those that are taken.
    int32_t destroy()
    {
        for (ListNode* next = std::exchange(free_, {}).nextp; next != nullptr;)
            delete static_cast<Node*>(std::exchange(next, next->nextp));
        return KN_OK;
    }

private:
    const char* rerunMessage_;
    const char* emptyMessage_;
    List free_;
    bool created_ = false;
    bool hasRunDry_ = false;
};

// What links an object, or a socket, into a list of ids.
struct IdNode : PoolNode {
    uint32_t id = 0;
};

int32_t init_id_bufs(uint32_t count);
int32_t get_id_buf(IdNode*& node);
int32_t free_id_buf(IdNode* node);
int32_t free_id_bufs();

constexpr size_t stringBufferSize = 80;

// One line of a text object.
struct StringBuffer : PoolNode {
    std::array<char, stringBufferSize> text{};
};

int32_t init_string_bufs(uint32_t count);
int32_t get_string_buf(StringBuffer*& buffer);
int32_t free_string_buf(StringBuffer* buffer);
int32_t free_string_bufs();

} // namespace kn
