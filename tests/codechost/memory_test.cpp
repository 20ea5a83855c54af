// The memory manager and error records.
#include "tests/codechost/host.h"

#include <gmock/gmock.h>

namespace zpk {
namespace {

TEST(ErrorRecord, KeepsTheLastFailureAndIsNeverCleared)
{
    ErrorRecord record{};
    EXPECT_EQ(zprErrorSet(9317, 1, &record), 9317);
    EXPECT_EQ(zprErrorSet(534, 9317, &record, "SHARED/system", 12), 534);
    EXPECT_EQ(zprErrorSet(0, 5, &record), 0);
    EXPECT_EQ(recorded(record), failure(534, 9317));
    EXPECT_EQ(record.line, 12U);
    EXPECT_EQ(zprErrorSet(9101, 0, nullptr), 9101);
}

TEST(Memory, AFailureLeavesTheCallersPointerAsDocumentedAndIsRecorded)
{
    Host host;
    ASSERT_EQ(host.startTables(), 0);
    void* block = nullptr;
    ASSERT_EQ(zprMemAlloc(host.memory, &block, 16), 0);
    void* const first = block;

    test::memory::failAfter(0);
    EXPECT_EQ(zprMemAlloc(host.memory, &block, 16), 9317);
    test::memory::failAfter(0);
    EXPECT_EQ(zprMemRealloc(host.memory, &block, 4000), 9317);
    EXPECT_EQ(recorded(host.errors), failure(9317, 4000));
    EXPECT_EQ(block, first);

    test::memory::failNextRelease();
    EXPECT_EQ(zprMemFree(host.memory, &block), 9318);
    EXPECT_EQ(host.errors.code, 9318);
    EXPECT_EQ(block, nullptr);
}

TEST(Memory, RefusesWhatIsNotALiveManager)
{
    static const MemManager readOnly{MemManager::liveMagic, nullptr};
    MemManager destroyed{0xDEADBEEF, nullptr};
    for (MemManager* manager : {static_cast<MemManager*>(nullptr), reinterpret_cast<MemManager*>(uintptr_t{0x100}),
                                const_cast<MemManager*>(&readOnly), &destroyed}) {
        void* block = &destroyed;
        ErrorRecord record{};
        EXPECT_EQ(zprMemAlloc(manager, &block, 1), 9101);
        EXPECT_EQ(zprMemRealloc(manager, &block, 1), 9101);
        EXPECT_EQ(zprMemFree(manager, &block), 9101);
        EXPECT_EQ(zprMemDestroy(manager), 9101);
        EXPECT_EQ(block, &destroyed);
        EXPECT_EQ(zprMemSetErrorRecord(&record, manager), 9101);
        EXPECT_EQ(recorded(record), failure(9101, secondaryOf(manager)));
    }
}

} // namespace
} // namespace zpk
