// Child processes that are talked to in lines of text, for tests that need several programs. Linux only.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// It shares this process's standard error, and outlives neither this object nor the thread that started it.
class ChildProcess {
public:
    // The program's path, its arguments, and "NAME=value" settings to add to its environment. Throws if it cannot.
    explicit ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& settings = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void writeLine(const std::string& line) const;

    // None if its output has ended, or if nothing comes for that long.
    std::optional<std::string> readLine(std::chrono::milliseconds patience);

    // The memory that it has written to and still holds.
    size_t residentKilobytes() const;

    // Both give the exit code, or minus the number of the signal that ended it.
    int wait();
    int kill();

private:
    int process_ = 0;
    int channel_ = -1; // its standard input and output
    std::string unread_;
    std::optional<int> outcome_;
};

// Gives this process and its children a loopback network of their own, so that no other program can hold a port that
// they need. False, with nothing changed, where the system does not allow it.
bool isolateNetwork();

} // namespace platform
