// The four channels through which the sockets module and the id factory report. Overlong texts are cut.
#pragma once

#include <cstdint>

namespace kn {

// To standard output, unless quiet.
[[gnu::format(printf, 1, 2)]] void kn_print(const char* format, ...);

// To the log file, if one is open.
[[gnu::format(printf, 1, 2)]] void kn_log(const char* format, ...);

// The text, ": " and the system's words for why a call failed: to an open log file in that mode, else to standard
// error unless quiet.
void kn_error(const char* text, const char* reason);

// To the log file in that mode, if one is open; in any other mode to standard output.
[[gnu::format(printf, 1, 2)]] void kn_debug(const char* format, ...);

constexpr int32_t outputToConsole = 0;
constexpr int32_t outputToLogFile = 2; // how errors and debug texts start out

void kn_set_print_options(bool quiet);
void kn_set_error_output(int32_t mode);
void kn_set_debug_output(int32_t mode, uint32_t traceMask);

// Whether the trace mask, which starts with every bit set, has one of these.
bool isTraced(uint32_t bits);

// Replaces the file, and any log that is open. If that fails, logging is off.
void kn_open_log_file(const char* path);
void kn_close_log_file();

} // namespace kn
