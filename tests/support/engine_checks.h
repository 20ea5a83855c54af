// What must hold of the engine's object table and lists, whatever a server has sent.
#pragma once

#include <string>

namespace test {

// Describes the first thing that does not hold, or is empty. It may be called between any two engine calls.
std::string findInconsistency();

// The same, and also that the frame's lists are exactly the objects in use. For the moment after a frame.
std::string findInconsistencyAfterFrame();

} // namespace test
