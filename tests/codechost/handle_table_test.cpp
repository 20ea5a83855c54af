// Handle tables and their semaphores.
#include "tests/codechost/host.h"

#include <gmock/gmock.h>

namespace zpk {
namespace {

using testing::ElementsAre;

// Fixture for one table on a host that starts only its memory, semaphores and tables. The table's
// callback notes each slot it is called for and answers with refusal, so a test can make the table
// keep an item.
struct Table : testing::Test {
    // This and refusal must stay declared ahead of host. Members are destroyed in reverse order,
    // and the host's destructor destroys tables still open, whose callback uses both.
    std::vector<uint32_t> destroyed;
    Status refusal = 0;
    Host host;
    HandleTable* table = nullptr;

    void create(uint32_t growth, uint32_t maximum)
    {
        // The lambda captures nothing so that it can become a plain function pointer. The fixture
        // comes back to it as data, from the this given to zprTableCreate.
        const TableDestroyCallback onDestroy = [](HandleTable*, void* data, void*, uint32_t slot) {
            auto* self = static_cast<Table*>(data);
            self->destroyed.push_back(slot);
            return self->refusal;
        };
        ASSERT_EQ(host.startTables(), 0);
        ASSERT_EQ(zprTableCreate(host.tables, growth, maximum, onDestroy, this, &table), 0);
    }

    uint32_t add(uint32_t where = slotOfLast) const
    {
        void* item = nullptr;
        uint32_t slot = noSlot;
        EXPECT_EQ(zprTableAlloc(table, 8, &item, &slot, where), 0);
        return slot;
    }

    Status remove(uint32_t slot) const { return zprTableFree(table, &slot); }

    std::vector<uint32_t> walk() const
    {
        std::vector<uint32_t> slots;
        void* item = nullptr;
        // Starting from noSlot yields the first item, and each slot found is the start of the next
        // step. Any failure ends the walk, not just the end of the list.
        for (uint32_t slot = noSlot; zprTableNext(table, slot, &slot, &item) == 0;)
            slots.push_back(slot);
        return slots;
    }
};

TEST_F(Table, GrowsByItsStepAndReusesAFreedSlotLast)
{
    create(4, unlimitedItems);
    // Braces guarantee that the calls run from left to right. The first slot is 4; after 5 is
    // freed, 7 is used up before 5 comes back. With 4 to 7 taken, the next item needs slot 8, and
    // the capacity goes from 8 to 12.
    EXPECT_THAT((std::vector{add(), add(), add()}), ElementsAre(4, 5, 6));
    EXPECT_EQ(remove(5), 0);
    EXPECT_THAT((std::vector{add(), add()}), ElementsAre(7, 5));
    EXPECT_EQ(table->capacity, 8U);
    EXPECT_EQ(add(), 8U);
    EXPECT_EQ(table->capacity, 12U);

    // An item's place in the list is independent of its slot: 9 goes to the front and 10 right
    // behind 6. Destruction follows the list, not the slot numbers.
    EXPECT_EQ(add(slotBeforeFirst), 9U);
    EXPECT_EQ(add(6), 10U);
    EXPECT_THAT(walk(), ElementsAre(9, 4, 6, 10, 7, 5, 8));
    destroyed.clear();
    EXPECT_EQ(zprTableDestroy(&table), 0);
    EXPECT_THAT(destroyed, ElementsAre(9, 4, 6, 10, 7, 5, 8));
    EXPECT_EQ(zprTableDestroy(&table), 9105);
}

TEST_F(Table, LooksUpSlotsAndPlacesAndRefusesTheRest)
{
    create(4, 2);
    uint32_t slot = 0;
    // A non-null start value shows that a lookup in an empty table succeeds and sets the item to
    // null.
    void* item = this;
    EXPECT_EQ(zprTableLookup(table, slotOfLast, &slot, &item), 0);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(zprTableNext(table, noSlot, &slot, &item), 9000);

    add();
    add();
    for (const auto& [place, expected] : {std::pair{noSlot, 4U}, {slotBeforeFirst, 4U}, {slotOfLast, 5U}, {5U, 5U}}) {
        EXPECT_EQ(zprTableLookup(table, place, &slot, &item), 0);
        EXPECT_EQ(slot, expected);
    }
    EXPECT_EQ(zprTableNext(table, slotOfLast, &slot, &item), 9000);
    for (const uint32_t bad : {2U, 6U, 8U}) { // reserved, free, beyond the end
        EXPECT_EQ(zprTableLookup(table, bad, &slot, &item), 9106);
        EXPECT_EQ(zprTableNext(table, bad, &slot, &item), 9106);
        EXPECT_EQ(remove(bad), 9106);
        EXPECT_EQ(recorded(host.errors), failure(9106, bad));
    }

    EXPECT_EQ(zprTableAlloc(table, 8, &item, &slot), 9500);
    // The secondary value is the table's maximum of 2, which the third item would exceed.
    EXPECT_EQ(recorded(host.errors), failure(9500, 2));
    EXPECT_THAT(walk(), ElementsAre(4, 5));
}

TEST_F(Table, KeepsAnItemWhoseCallbackRefuses)
{
    create(4, unlimitedItems);
    uint32_t slot = add();
    refusal = 9506;
    // A refused removal leaves both the item and the caller's slot as they were. Only a successful
    // one sets the slot to noSlot.
    EXPECT_EQ(zprTableFree(table, &slot), 9506);
    EXPECT_THAT(walk(), ElementsAre(slot));
    refusal = 0;
    EXPECT_EQ(zprTableFree(table, &slot), 0);
    EXPECT_EQ(slot, noSlot);

    add();
    refusal = 9506;
    EXPECT_EQ(zprTableManagerDestroy(&host.tables), 9506);
    // The host's destructor destroys the tables once more and needs the callback to agree this
    // time, or the leak check would fail.
    refusal = 0;
}

TEST_F(Table, RefusesAnItemThatItsSemaphoreCannotCount)
{
    create(4, unlimitedItems);
    // The table's own counter is swapped for one that is a single step below its maximum. The
    // first item fits; the second is refused with 9403 and must not stay in the list.
    ASSERT_EQ(zprSemClose(&table->count), 0);
    ASSERT_EQ(zprSemCreate(host.semaphores, Semaphore::maximumCount - 1, &table->count), 0);
    add();
    void* item = nullptr;
    uint32_t slot = noSlot;
    EXPECT_EQ(zprTableAlloc(table, 8, &item, &slot), 9403);
    EXPECT_THAT(walk(), ElementsAre(4));

    Semaphore* semaphore = nullptr;
    EXPECT_EQ(zprSemCreate(host.semaphores, 0x8000, &semaphore), 9400);
}

} // namespace
} // namespace zpk
