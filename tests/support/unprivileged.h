// Child processes for tests of what the machine refuses. Linux only.
#pragma once

#include <functional>

namespace test {

// Runs the check in a child process, whose limits it may change. True if the check returned true there.
bool inChildProcess(const std::function<bool()>& check);

// Runs the check in a child process that the permissions of files and folders bind, even where this one runs as
// root, which reads whatever they say.
bool boundByPermissions(const std::function<bool()>& check);

} // namespace test
