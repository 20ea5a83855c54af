// For tests of what a process may not read. Linux only.
#pragma once

#include <functional>

namespace test {

// Runs the check in a child process that the permissions of files and folders bind, even where this one runs as
// root, which reads whatever they say. True if the check returned true there.
bool boundByPermissions(const std::function<bool()>& check);

} // namespace test
