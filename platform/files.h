// What C streams cannot do by themselves: long offsets, and telling which file a name stands for.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// From the start of the file. The reason for a failure is in errno.
bool seekStream(std::FILE* stream, uint64_t offset);

// 0 for what has no length, such as a pipe.
uint64_t streamLength(std::FILE* stream);

// Whether the path leads to the stored file that the stream has open, by whatever links.
bool isSameFile(std::FILE* stream, const char* path);

// False for a device, a pipe, a folder and a symbolic link.
bool isRegularFile(const char* path);

} // namespace platform
