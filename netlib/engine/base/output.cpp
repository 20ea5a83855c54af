// Where each channel's texts go.
#include "netlib/engine/base/output.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace kn {
namespace {

using PrintLine = std::array<char, 80>;
using LogLine = std::array<char, 120>;

constexpr const char* logBanner = "                                \n"
                                  "--------------------------------\n"
                                  "|                               \n"
                                  "| KN Server Log File            \n"
                                  "|                               \n"
                                  "--------------------------------\n"
                                  "\n";

// unique_ptr calls this only for a file that is open, so fclose never gets null.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct {
    bool quiet = false;
    int32_t errorMode = outputToLogFile;
    int32_t debugMode = outputToLogFile;
    uint32_t traceMask = UINT32_MAX;
    std::unique_ptr<std::FILE, CloseFile> logFile;
} output;

// The text is already formatted and goes in as an argument, so a percent sign in it is printed as
// it is. The prefix does not count towards the line's size.
void writeToLog(const char* prefix, const char* text)
{
    if (output.logFile)
        std::fprintf(output.logFile.get(), "%s%s", prefix, text);
}

} // namespace

void kn_print(const char* format, ...)
{
    PrintLine line;
    va_list arguments;
    va_start(arguments, format);
    // Keeps at most 79 characters; a longer text loses its final newline too, as fputs adds none.
    std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    if (!output.quiet)
        std::fputs(line.data(), stdout);
}

void kn_log(const char* format, ...)
{
    LogLine line;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    writeToLog("", line.data());
}

void kn_error(const char* text, const char* reason)
{
    // Without an open log file, even the log mode falls through to standard error.
    if (output.errorMode == outputToLogFile && output.logFile) {
        // A log line is cut to its size, and still ends its line.
        std::array<char, LogLine{}.size() - 1> said;
        // Holds 118 characters at most, so that the newline and the terminator still fit into the
        // 120 of a log line.
        std::snprintf(said.data(), said.size(), "%s: %s", text, reason);
        LogLine line;
        std::snprintf(line.data(), line.size(), "%s\n", said.data());
        writeToLog("\n", line.data());
    } else if (!output.quiet) {
        std::fprintf(stderr, "%s: %s\n", text, reason);
    }
}

// Neither the quiet option nor the trace mask is looked at here; callers test the mask with
// isTraced first.
void kn_debug(const char* format, ...)
{
    LogLine line;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    // Unlike kn_error, this has no fallback: in log mode without an open file the text is dropped.
    if (output.debugMode == outputToLogFile)
        writeToLog("-- DEBUG --\t", line.data());
    else
        std::fputs(line.data(), stdout);
}

void kn_set_print_options(bool quiet)
{
    output.quiet = quiet;
}

void kn_set_error_output(int32_t mode)
{
    output.errorMode = mode;
}

void kn_set_debug_output(int32_t mode, uint32_t traceMask)
{
    output.debugMode = mode;
    output.traceMask = traceMask;
}

// One matching bit is enough when several are passed.
bool isTraced(uint32_t bits)
{
    return (output.traceMask & bits) != 0;
}

void kn_open_log_file(const char* path)
{
    output.logFile.reset(); // first, in case it is the same file
    // fopen runs before reset closes the old file, so without the reset above both would be open
    // at once, and the old one's buffered text could land in the new log.
    output.logFile.reset(std::fopen(path, "w"));
    writeToLog("", logBanner);
}

void kn_close_log_file()
{
    // Has to precede the reset; with no log open, both do nothing.
    writeToLog("", logBanner);
    output.logFile.reset();
}

} // namespace kn
