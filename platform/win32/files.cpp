// Files on Windows.
#include "platform/files.h"

#include <io.h>
#include <windows.h>

namespace platform {
namespace {

using Description = BY_HANDLE_FILE_INFORMATION;

bool describeStoredFile(HANDLE file, Description& description)
{
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &description) != 0;
}

bool describeStoredFile(std::FILE* stream, Description& description)
{
    return describeStoredFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), description);
}

// Asks for no access, so that it does not matter who else has the file open.
bool describeStoredFile(const char* path, DWORD flags, Description& description)
{
    constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path, 0, shareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool stored = describeStoredFile(file, description);
    CloseHandle(file);
    return stored;
}

} // namespace

bool seekStream(std::FILE* stream, uint64_t offset)
{
    const auto position = static_cast<std::fpos_t>(offset);
    return std::fsetpos(stream, &position) == 0;
}

uint64_t streamLength(std::FILE* stream)
{
    Description file{};
    return describeStoredFile(stream, file) ? uint64_t{file.nFileSizeHigh} << 32 | file.nFileSizeLow : 0;
}

bool isSameFile(std::FILE* stream, const char* path)
{
    Description opened{};
    Description named{};
    return describeStoredFile(stream, opened) && describeStoredFile(path, 0, named) &&
           opened.dwVolumeSerialNumber == named.dwVolumeSerialNumber && opened.nFileIndexHigh == named.nFileIndexHigh &&
           opened.nFileIndexLow == named.nFileIndexLow;
}

bool isRegularFile(const char* path)
{
    Description file{};
    return describeStoredFile(path, FILE_FLAG_OPEN_REPARSE_POINT, file) &&
           (file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

} // namespace platform
