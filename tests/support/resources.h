// What this process holds of the system's resources, for tests that a library gives back all that it takes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace test {

// The thread-local storage slots that this process can still take; nothing where their number is not fixed.
std::optional<size_t> freeThreadSlots();

// The bytes that the C heap has handed out and not yet been given back: those of the program and of every library
// that it has loaded, since they share one heap.
size_t heapInUse();

// Whether the module at that path is loaded in this process.
bool moduleIsLoaded(const std::string& path);

} // namespace test
