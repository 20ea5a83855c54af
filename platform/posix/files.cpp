// Files on Linux.
#include "platform/files.h"

#include <sys/stat.h>

namespace platform {
namespace {

// Answers questions about files from their stat records; an open stream counts only if it is a
// regular file, so a pipe has length 0 and matches no path.
bool describeStoredFile(std::FILE* stream, struct stat& status)
{
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool seekStream(std::FILE* stream, uint64_t offset)
{
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t streamLength(std::FILE* stream)
{
    struct stat status {};
    return describeStoredFile(stream, status) ? static_cast<uint64_t>(status.st_size) : 0;
}

bool isSameFile(std::FILE* stream, const char* path)
{
    struct stat opened {};
    struct stat named {};
    // An inode number is unique only within its device, so both must match; links to the file
    // match too.
    return describeStoredFile(stream, opened) && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool isRegularFile(const char* path)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a regular file gives false.
    return lstat(path, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace platform
