// A request's files. Input comes in blocks through a buffer; output goes straight out, and is deleted after a failure.
#pragma once

#include "codechost/memory.h"

#include <cstdio>
#include <span>

namespace zpk {

struct ZelInstance;

constexpr uint32_t fileBlockSize = 0x8000;

enum class FileMode { Read, Write };

struct FileRecord {
    ZelInstance* owner; // failures are recorded there
    std::FILE* stream;
    uint64_t offset; // of the next byte to read or write

    // Reading.
    Owned<uint8_t[]> buffer;
    uint32_t validBytes;
    uint64_t length; // 0 if it cannot be measured
    bool atEnd;      // of the file, or of the input's data

    // Writing.
    Owned<char[]> name;
};

// After a failure too, what is in `file` is for fileClose. The request's input file is refused as an output.
Status fileOpen(ZelInstance& instance, uint32_t type, const char* name, FileMode mode, Owned<FileRecord>& file);

// Drops that many bytes from the front of the buffer, or all that it has, and fills it up. Nothing is kept from beyond
// `dataEnd`, unless that is 0.
Status fileRefill(FileRecord& file, uint32_t consumed, uint64_t dataEnd);

// These two leave the buffer alone, and the reason for a failure in errno.
bool fileSeek(FileRecord& file, uint64_t offset);
bool fileRead(FileRecord& file, std::span<uint8_t> bytes);

Status fileWrite(FileRecord& file, std::span<const uint8_t> bytes);

// Releases the record, if there is one. Deletes an output that was abandoned, or whose request the host has stopped.
Status fileClose(Owned<FileRecord>& file, bool abandon = false);

} // namespace zpk
