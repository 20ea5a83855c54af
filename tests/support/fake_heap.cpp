// An operator new that is counted and can fail.
#include "tests/support/fake_heap.h"

#include "tests/support/failure_plan.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Sends every form of new through allocate() and every form of delete through release(), so that
// one plan picks the failing call and one counter tells how many blocks live. The plan is
// constinit because the initializers of other files may allocate before this file's dynamic ones
// would have run.
constinit test::FailurePlan plan;
size_t live = 0;

void* allocate(size_t size) noexcept
{
    // malloc(0) may return null, which would pass for a failure, so an empty request takes 1 byte.
    void* block = plan.nextFails() ? nullptr : std::malloc(std::max<size_t>(size, 1));
    if (block != nullptr)
        ++live;
    return block;
}

void* allocateOrThrow(size_t size)
{
    void* block = allocate(size);
    return block != nullptr ? block : throw std::bad_alloc();
}

void release(void* block) noexcept
{
    // Deleting null is legal and must not lower the count.
    if (block != nullptr)
        --live;
    std::free(block);
}

} // namespace

namespace test::heap {

void failAfter(size_t successes)
{
    plan.failAfter(successes);
}

bool stopFailing()
{
    return plan.stop();
}

size_t liveBlocks()
{
    return live;
}

size_t allocations()
{
    return plan.attempts();
}

} // namespace test::heap

// The sanitizers bring every form of their own, so every form is replaced.
// clang-format off
void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
// clang-format on
