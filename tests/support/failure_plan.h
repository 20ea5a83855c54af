// Decides, for a fake, which of a series of calls fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace test {

class FailurePlan {
public:
    // One call fails, after that many more have succeeded.
    void failAfter(size_t successes) { failing_ = attempts_ + successes; }

    // No call fails any more. True if the planned one did.
    bool stop() { return std::exchange(failing_, never) < attempts_; }

    bool nextFails() { return attempts_++ == failing_; }
    size_t attempts() const { return attempts_; }

private:
    static constexpr size_t never = SIZE_MAX;
    size_t attempts_ = 0;
    size_t failing_ = never;
};

} // namespace test
