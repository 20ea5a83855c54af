// On Linux the toolkit has the message loop.
#include "tests/Source/sound/message_loop.h"

#include "zpk.h"

namespace test {

const bool exactSound = true;

void turnMessageLoop(uint32_t timeoutMs)
{
    zpkDispatchMessages(timeoutMs);
}

} // namespace test
