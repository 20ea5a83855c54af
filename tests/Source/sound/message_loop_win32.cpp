// On Windows the message loop is the host's own.
#include "tests/Source/sound/message_loop.h"

#include "platform/message_window.h"

namespace test {

const bool exactSound = false;

void turnMessageLoop(uint32_t timeoutMs)
{
    platform::dispatchMessages(timeoutMs);
}

} // namespace test
