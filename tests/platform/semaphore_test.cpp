// Counting semaphores.
#include "platform/semaphore.h"

#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that the count stays within its maximum, then that a semaphore of one works as a lock
// between two threads.
TEST(Semaphore, CountsUpToItsMaximum)
{
    EXPECT_EQ(createSemaphore(3, 2), nullptr);

    SystemSemaphore* semaphore = createSemaphore(1, 2);
    EXPECT_TRUE(releaseSemaphore(semaphore));
    EXPECT_FALSE(releaseSemaphore(semaphore));
    EXPECT_TRUE(waitForSemaphore(semaphore));
    EXPECT_TRUE(releaseSemaphore(semaphore));
    EXPECT_TRUE(closeSemaphore(semaphore));
}

TEST(Semaphore, KeepsTwoThreadsApart)
{
    SystemSemaphore* lock = createSemaphore(1, 1);
    int total = 0;
    const auto count = [&] {
        for (int i = 0; i < 200; ++i) {
            waitForSemaphore(lock);
            // The yield between reading and storing invites the other thread in: without the lock
            // both could read 7 and store 8, and the total would miss 400.
            const int seen = total;
            std::this_thread::yield();
            total = seen + 1;
            releaseSemaphore(lock);
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(total, 400);
    closeSemaphore(lock);
}

} // namespace
} // namespace platform
