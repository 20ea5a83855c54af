// Lists, pools, the id factory and the output channels.
#include "netlib/engine/base/id_factory.h"
#include "netlib/engine/base/output.h"
#include "netlib/engine/wire/filter_slots.h"
#include "tests/support/fake_heap.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

namespace kn {
namespace {

using namespace testing;

// Checks the links back on the way.
std::vector<uint32_t> idsIn(const List& list)
{
    std::vector<uint32_t> ids;
    // The list itself stands in for the node before the first one, so the first node must point
    // back to the list.
    const ListNode* previous = &list;
    // std::exchange moves node on and hands its old value to previous in one step.
    for (const ListNode* node = list.nextp; node != nullptr; previous = std::exchange(node, node->nextp)) {
        EXPECT_EQ(node->prevp, previous);
        ids.push_back(static_cast<const IdNode*>(node)->id);
    }
    // The list's own prevp is its tail, and null when the list is empty.
    EXPECT_EQ(list.prevp, ids.empty() ? nullptr : previous);
    return ids;
}

std::string withoutReturns(std::string text)
{
    // Text mode on Windows writes each newline as a return and a newline, while the expected
    // strings hold the newline alone.
    std::erase(text, '\r');
    return text;
}

// Standard output, a bar, and standard error.
template <typename Action>
std::string printedBy(Action action)
{
    // GoogleTest allows one capture per stream at a time, so both must be ended before the next
    // call.
    internal::CaptureStdout();
    internal::CaptureStderr();
    action();
    const std::string errors = internal::GetCapturedStderr();
    return withoutReturns(internal::GetCapturedStdout() + "|" + errors);
}

TEST(Lists, KeepBothEndsRightAndHandIdsOutInRotation)
{
    std::array<IdNode, 5> nodes;
    for (uint32_t id = 0; id < nodes.size(); ++id)
        nodes[id].id = id;
    List free;
    List used;
    // list_prepend links a node straight after its first argument, be it the list or a node in it.
    // So 3 and then 2 go in behind 1, which gives 1, 2, 3 before 4 joins at the tail.
    list_prepend(&free, &nodes[1]);
    list_prepend(&nodes[1], &nodes[3]);
    list_prepend(&nodes[1], &nodes[2]);
    list_append(&free, &nodes[4]);
    EXPECT_THAT(idsIn(free), ElementsAre(1, 2, 3, 4));
    // The tail, a middle node, that same node again, and one that was never linked: unlinking a
    // loose node succeeds and changes nothing.
    for (const int id : {4, 2, 2, 0})
        EXPECT_EQ(list_unlink(&nodes[id]), KN_OK);
    EXPECT_THAT(idsIn(free), ElementsAre(1, 3));

    uint32_t id = 0;
    // An id is taken from the head and released to the tail: 1 leaves the list 1, 3 and comes back
    // behind 3.
    EXPECT_EQ(idf_GetFreeId(free, used, id), IdfResult::Ok);
    EXPECT_EQ(idf_ReleaseId(free, &nodes.at(id)), IdfResult::Ok);
    EXPECT_THAT(idsIn(free), ElementsAre(3, 1));
    // Takes 3 and then 1, each going to the head of the used list. The call that finds no free id
    // leaves id at 1.
    while (idf_GetFreeId(free, used, id) == IdfResult::Ok) {
    }
    EXPECT_EQ(id, 1u);
    EXPECT_THAT(idsIn(used), ElementsAre(1, 3));
    EXPECT_THAT(idsIn(free), IsEmpty());

    EXPECT_EQ(list_append(&free, nullptr), KN_BAD_POINTER);
    EXPECT_EQ(lst_Append(nullptr, &nodes[0]), IdfResult::BadPointer);
    EXPECT_EQ(lst_Unlink(nullptr), IdfResult::BadPointer);
    EXPECT_EQ(idf_ReleaseId(free, nullptr), IdfResult::NoId);
}

TEST(Pools, RunDryAloudOnceAndTakeEachBufferBackOnce)
{
    const std::string printed = printedBy([] {
        // A pool of no buffers does not count as the one permitted run, but the run that fails
        // halfway below does.
        EXPECT_EQ(init_string_bufs(0), KN_OK);
        // Two allocations succeed and the third fails. The pool keeps the two buffers it got and
        // can lend them.
        test::heap::failAfter(2);
        EXPECT_EQ(init_string_bufs(5), KN_NO_MEMORY);
        EXPECT_EQ(init_string_bufs(5), KN_RERUN);

        StringBuffer* first = nullptr;
        StringBuffer* second = nullptr;
        ASSERT_EQ(get_string_buf(first), KN_OK);
        ASSERT_EQ(get_string_buf(second), KN_OK);
        // Starting from a buffer in use shows that a failed call sets the pointer to null.
        StringBuffer* next = first;
        EXPECT_EQ(get_string_buf(next), KN_NO_FREE_BUFS);
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(get_string_buf(next), KN_NO_FREE_BUFS);

        free_string_buf(first);
        EXPECT_EQ(free_string_buf(first), KN_BUF_USE_COUNT);
        free_string_buf(second);
        // The buffer released last is lent first. The refused second release of the other one has
        // not disturbed this order.
        get_string_buf(next);
        EXPECT_EQ(next, second);
        free_string_buf(next);
        const size_t blocks = test::heap::liveBlocks();
        free_string_bufs();
        EXPECT_EQ(test::heap::liveBlocks(), blocks - 2);
    });
    EXPECT_EQ(printed, "rerunning init_string_bufs not allowed.\nout of string buffers.\n|");
}

TEST(Pools, LendFilterTemplatesToOneClientAfterAnother)
{
    filterTemplatePool().init(3);
    const FilterTemplates two{{{{.type = 1}, {.type = 2}}}, 2};
    FilterSlots first{};
    FilterSlots second{};
    // Two of the three templates are now lent. Storing two again in the same slots works with one
    // left over, because the slots' own templates become available; another client's request for
    // two fails.
    EXPECT_EQ(storeFilterTemplates(first, two), KN_OK);
    EXPECT_EQ(storeFilterTemplates(first, two), KN_OK);
    EXPECT_EQ(storeFilterTemplates(second, two), KN_NO_FREE_BUFS);
    EXPECT_EQ(storeFilterTemplates(first, {}), KN_OK);
    EXPECT_THAT(first, Each(nullptr));
    ASSERT_EQ(storeFilterTemplates(second, two), KN_OK);
    EXPECT_EQ(second[1]->filter.type, 2u);
    storeFilterTemplates(second, {});
}

TEST(Output, GoesWhereTheSettingsSay)
{
    const auto useAll = [] {
        // The argument looks like a format itself, so a second round of formatting would show.
        kn_print("print %s;", "%d");
        kn_log("log;");
        kn_debug("debug;");
        kn_error("abc", "why");
    };
    const std::string error = "abc: why\n";
    const test::ScratchFolder folder;
    // The folder does not exist, so no log opens: log and debug text goes nowhere, and errors go
    // to standard error.
    kn_open_log_file((folder / "absent/log").c_str());
    EXPECT_EQ(printedBy(useAll), "print %d;|" + error);
    // The formatted text has 99 spaces and a digit, and is cut to 79 characters, which loses the
    // digit. The long error below is printed whole.
    EXPECT_EQ(printedBy([] { kn_print("%100d", 1); }), std::string(79, ' ') + "|");
    EXPECT_EQ(printedBy([] { kn_error(std::string(200, 'x').c_str(), "why"); }),
              "|" + std::string(200, 'x') + ": why\n");

    kn_open_log_file((folder / "log").c_str());
    // With a log open, errors move into it until the console is chosen for them.
    EXPECT_EQ(printedBy(useAll), "print %d;|");
    kn_set_error_output(outputToConsole);
    kn_set_debug_output(outputToConsole, 1 << 28);
    EXPECT_EQ(printedBy(useAll), "print %d;debug;|" + error);
    kn_close_log_file();
    kn_set_print_options(true);
    EXPECT_EQ(printedBy(useAll), "debug;|");

    const std::string rule = std::string(32, '-') + "\n";
    const std::string side = "|" + std::string(31, ' ') + "\n";
    const std::string banner =
        std::string(32, ' ') + "\n" + rule + side + "| KN Server Log File            \n" + side + rule + "\n";
    const test::Bytes log = test::readFile(folder / "log");
    // The first use with the log open wrote all but the print to it. The second added only "log;",
    // since debug and error text then went to the console. Opening and closing each write the
    // banner, and the use after closing adds nothing.
    EXPECT_EQ(withoutReturns({log.begin(), log.end()}), banner + "log;-- DEBUG --\tdebug;\n" + error + "log;" + banner);

    List free;
    List used;
    IdNode node;
    node.id = 4;
    list_append(&free, &node);
    // Debug text still goes to the console, although kn_print has been silenced. The loop's second
    // call finds no id and prints nothing.
    EXPECT_EQ(printedBy([&] {
                  for (uint32_t id = 0; idf_GetFreeId(free, used, id) == IdfResult::Ok;) {
                  }
              }),
              "IDF: GetFreeId... grabbed free id of 4.\n|");
}

} // namespace
} // namespace kn
