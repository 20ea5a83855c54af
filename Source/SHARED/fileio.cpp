// Opening, reading, writing and closing a request's files.
#include "Source/SHARED/fileio.h"

#include "Source/SHARED/input.h"
#include "Source/SHARED/zelhndl.h"
#include "platform/files.h"

#include <cerrno>

namespace zpk {
namespace {

constexpr uint32_t nominalRecordSize = 40; // the secondary code, the same on every platform

// The stream gets no buffer of its own: whole blocks pass through it, and a full disk shows at the write that meets it.
Status openStream(FileRecord& file, const char* name, const char* mode, Status failure)
{
    file.stream = std::fopen(name, mode);
    if (file.stream == nullptr)
        return errRaiseForInstance(failure, errno, file.owner);
    std::setvbuf(file.stream, nullptr, _IONBF, 0);
    return ZPK_OK;
}

Status openForReading(FileRecord& file, const char* name)
{
    if (allocate(file.owner->memory, file.buffer, fileBlockSize) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_READ_BUFFER, fileBlockSize, file.owner);
    if (const Status status = openStream(file, name, "rb", ZPKERR_OPEN_INPUT))
        return status;
    file.length = platform::streamLength(file.stream);
    return ZPK_OK;
}

bool isInputFile(const ZelInstance& instance, const char* name)
{
    const FileRecord* input = instance.input != nullptr ? instance.input->file.get() : nullptr;
    return input != nullptr && input->stream != nullptr && platform::isSameFile(input->stream, name);
}

// The name is copied first, so that no file is made that could not be deleted again.
Status openForWriting(FileRecord& file, const char* name)
{
    // Mode "wb" empties an existing file as it opens it, so this test must come before openStream,
    // or a request whose output names its own input would wipe the data that it is still to read.
    if (isInputFile(*file.owner, name))
        return errRaiseForInstance(ZPKERR_OPEN_OUTPUT, EBUSY, file.owner);

    const size_t nameSize = std::strlen(name) + 1;
    if (allocate(file.owner->memory, file.name, nameSize) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_FILE_NAME, static_cast<uint32_t>(nameSize), file.owner);
    std::memcpy(file.name.get(), name, nameSize);
    return openStream(file, name, "wb", ZPKERR_OPEN_OUTPUT);
}

uint32_t readSome(FileRecord& file, std::span<uint8_t> room)
{
    // fread may come up short at the end of the file without touching errno. Clearing it keeps an
    // earlier call's error from being reported as the reason for this one.
    errno = 0;
    const size_t count = std::fread(room.data(), 1, room.size(), file.stream);
    file.offset += count;
    return static_cast<uint32_t>(count);
}

} // namespace

Status fileOpen(ZelInstance& instance, uint32_t type, const char* name, FileMode mode, Owned<FileRecord>& file)
{
    if (file != nullptr)
        return errRaiseForInstance(ZPKERR_FILE_ALREADY_OPEN, 0, &instance);
    if (allocate(instance.memory, file) != ZPK_OK)
        return errRaiseForInstance(ZPKERR_ALLOC_FILE, nominalRecordSize, &instance);
    // Set before either opener runs, because both allocate from the owner's memory and report to
    // it.
    file->owner = &instance;

    const bool writing = mode == FileMode::Write;
    if (locationOf(type) != ZELTYPE_LOCATION_FILE)
        return errRaiseForInstance(ZPKERR_NOT_A_FILE, type, &instance);
    if (zprPtrIsBadRead(name, 1))
        return errRaiseForInstance(writing ? ZPKERR_OPEN_OUTPUT : ZPKERR_OPEN_INPUT, EFAULT, &instance);
    return writing ? openForWriting(*file, name) : openForReading(*file, name);
}

// With 32768 valid bytes and 32000 consumed, the last 768 move to the front and up to 32000 new
// ones are read in behind them.
Status fileRefill(FileRecord& file, uint32_t consumed, uint64_t dataEnd)
{
    uint8_t* buffer = file.buffer.get();
    const uint32_t dropped = std::min(consumed, file.validBytes);
    file.validBytes -= dropped;
    zprMemCopy(buffer, buffer + dropped, file.validBytes);

    const uint32_t room = fileBlockSize - file.validBytes;
    // A full buffer from which nothing was dropped has no room to read into. Reporting the end
    // keeps a caller from asking again without progress.
    if (room == 0) {
        file.atEnd = true;
        return ZPKERR_END_OF_INPUT;
    }

    const uint32_t count = readSome(file, {buffer + file.validBytes, room});
    // A short count means the end or an error, and feof tells them apart. A read that brings
    // nothing at the end still returns ZPK_OK, with atEnd set.
    file.atEnd = count < room;
    if (file.atEnd && std::feof(file.stream) == 0)
        return errRaiseForInstance(ZPKERR_FILE_READ, errno, file.owner);
    file.validBytes += count;

    if (dataEnd != 0 && file.offset >= dataEnd) {
        file.atEnd = true;
        // With 500 valid bytes, an offset of 1500 and a dataEnd of 1200, 300 bytes are cut and 200
        // stay. The minimum keeps the count from wrapping below zero when even the buffer's first
        // byte lies beyond dataEnd.
        file.validBytes -= static_cast<uint32_t>(std::min<uint64_t>(file.offset - dataEnd, file.validBytes));
    }
    return ZPK_OK;
}

bool fileSeek(FileRecord& file, uint64_t offset)
{
    if (!platform::seekStream(file.stream, offset))
        return false;
    file.offset = offset;
    return true;
}

bool fileRead(FileRecord& file, std::span<uint8_t> bytes)
{
    return readSome(file, bytes) == bytes.size();
}

Status fileWrite(FileRecord& file, std::span<const uint8_t> bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size())
        return errRaiseForInstance(ZPKERR_FILE_WRITE, errno, file.owner);
    file.offset += bytes.size();
    return ZPK_OK;
}

Status fileClose(Owned<FileRecord>& file, bool abandon)
{
    // Taking the record over here releases it on every return, failures included.
    const Owned<FileRecord> closing = std::move(file);
    if (closing == nullptr || closing->stream == nullptr)
        return ZPK_OK;

    // Only openForWriting sets the name, so a null one marks an input, which is not deleted.
    const char* outputName = closing->name.get();
    if (std::fclose(closing->stream) != 0 && !abandon)
        return errRaiseForInstance(outputName != nullptr ? ZPKERR_CLOSE_OUTPUT : ZPKERR_CLOSE_INPUT, errno,
                                   closing->owner);

    const bool stopped = closing->owner->block->dwSecondaryReturnCode == ZPKERR_STOPPED;
    // The stream is already closed here, as some platforms refuse to delete an open file. An
    // output that is a device is not a regular file and stays.
    if (outputName != nullptr && (abandon || stopped) && platform::isRegularFile(outputName))
        std::remove(outputName);
    return ZPK_OK;
}

} // namespace zpk
