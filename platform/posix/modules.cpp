// Modules and folders on POSIX systems.
#include "platform/modules.h"

#include "platform/bytes.h"
#include "platform/scope_guard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The loader may know this library by a relative path, which means something else once the host changes directory.
// So it is resolved as the library loads.
struct OwnPath {
    char text[PATH_MAX] = {};

    OwnPath() noexcept
    {
        Dl_info info{};
        if (dladdr(this, &info) == 0 || realpath(info.dli_fname, text) == nullptr)
            text[0] = '\0';
    }
};
const OwnPath ownPath;

bool isFolder(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// This process loads only files of its own word size and byte order, so their fields read as its own integers do.
constexpr bool wideElf = sizeof(void*) == sizeof(uint64_t);
using ElfWord = std::conditional_t<wideElf, uint64_t, uint32_t>; // an address, an offset or a size
constexpr unsigned char ownElfClass = wideElf ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char ownElfOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
constexpr size_t elfHeaderSize = wideElf ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);

template <typename Integer>
Integer nativeField(ByteReader& in)
{
    Integer value = 0;
    const auto field = in.bytes(sizeof value);
    if (!field.empty())
        std::memcpy(&value, field.data(), sizeof value);
    return value;
}

// Where the tables of program and section headers lie in an ELF file.
struct ElfTables {
    ElfWord programOffset;
    ElfWord sectionOffset;
    uint16_t programEntrySize;
    uint16_t programCount;
    uint16_t sectionEntrySize;
    uint16_t sectionCount;
};

std::optional<ElfTables> readElfHeader(ByteReader in)
{
    const auto identity = in.bytes(EI_NIDENT);
    if (!in.ok() || std::memcmp(identity.data(), ELFMAG, SELFMAG) != 0 || identity[EI_CLASS] != ownElfClass ||
        identity[EI_DATA] != ownElfOrder)
        return std::nullopt;
    in.skip(2 * sizeof(uint16_t) + sizeof(uint32_t) + sizeof(ElfWord)); // type, machine, version, entry point
    ElfTables tables{.programOffset = nativeField<ElfWord>(in), .sectionOffset = nativeField<ElfWord>(in)};
    in.skip(sizeof(uint32_t) + sizeof(uint16_t)); // flags, header size
    tables.programEntrySize = nativeField<uint16_t>(in);
    tables.programCount = nativeField<uint16_t>(in);
    tables.sectionEntrySize = nativeField<uint16_t>(in);
    tables.sectionCount = nativeField<uint16_t>(in);
    return in.ok() ? std::optional{tables} : std::nullopt;
}

// The part of the file that a program header covers, and whether the loader maps it.
struct ElfSegment {
    bool loaded;
    ElfWord offset;
    ElfWord fileSize;
};

std::optional<ElfSegment> readProgramHeader(ByteReader in)
{
    const bool loaded = nativeField<uint32_t>(in) == PT_LOAD;
    if constexpr (wideElf)
        in.skip(sizeof(uint32_t)); // the flags, which come later in 32-bit files
    const ElfWord offset = nativeField<ElfWord>(in);
    in.skip(2 * sizeof(ElfWord)); // virtual and physical address
    const ElfSegment segment{.loaded = loaded, .offset = offset, .fileSize = nativeField<ElfWord>(in)};
    return in.ok() ? std::optional{segment} : std::nullopt;
}

bool liesWithin(uint64_t offset, uint64_t length, uint64_t fileSize)
{
    return offset <= fileSize && length <= fileSize - offset;
}

// What could be read at that offset into the buffer, up to its size.
ByteReader readAt(int file, uint64_t offset, std::span<uint8_t> buffer)
{
    const ssize_t count = pread(file, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    return ByteReader(buffer.first(count > 0 ? static_cast<size_t>(count) : 0));
}

// The loader maps each load segment over its whole length, whatever the size of the file, and a page that lies beyond
// the end of the file faults (SIGBUS) as soon as the loader touches it. A file cut short, say by an unfinished copy,
// would take the process down; so it is refused unless its header, both its tables and every load segment are in it.
// Only a regular file can hold one.
bool isWholeElfImage(int file, const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return false;
    const auto fileSize = static_cast<uint64_t>(status.st_size);

    std::array<uint8_t, elfHeaderSize> buffer{};
    const std::optional<ElfTables> tables = readElfHeader(readAt(file, 0, buffer));
    if (!tables ||
        !liesWithin(tables->programOffset, uint64_t{tables->programCount} * tables->programEntrySize, fileSize) ||
        !liesWithin(tables->sectionOffset, uint64_t{tables->sectionCount} * tables->sectionEntrySize, fileSize))
        return false;
    const size_t entrySize = std::min<size_t>(tables->programEntrySize, buffer.size());
    for (uint64_t index = 0; index < tables->programCount; ++index) {
        const uint64_t offset = tables->programOffset + index * tables->programEntrySize;
        const std::optional<ElfSegment> segment =
            readProgramHeader(readAt(file, offset, std::span(buffer).first(entrySize)));
        if (!segment || (segment->loaded && !liesWithin(segment->offset, segment->fileSize, fileSize)))
            return false;
    }
    return true;
}

// Opening a FIFO waits for a writer, so nothing is opened in a way that waits. A file that cannot be opened or
// examined keeps the system's reason in errno; one that holds no whole image says ENOEXEC.
bool holdsWholeElfImage(const char* path)
{
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return false;
    const ScopeGuard closeFile([file] { close(file); });
    struct stat status {};
    if (fstat(file, &status) != 0)
        return false;
    if (!isWholeElfImage(file, status)) {
        errno = ENOEXEC;
        return false;
    }
    return true;
}

} // namespace

Module* loadModule(const char* path)
{
    if (!holdsWholeElfImage(path))
        return nullptr;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        errno = ENOEXEC; // the loader explains itself in words only
    return static_cast<Module*>(module);
}

void freeModule(Module* module)
{
    dlclose(module);
}

EntryPoint findEntryPoint(Module* module, const char* name)
{
    void* address = dlsym(module, name);
    if (address == nullptr)
        errno = ENOENT;
    return reinterpret_cast<EntryPoint>(address);
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    return std::string(folder).append(folder.ends_with('/') ? "" : "/").append(name);
}

std::optional<std::vector<std::string>> listFolder(const char* folder, std::string_view extension)
{
    DIR* listing = opendir(folder);
    if (listing == nullptr)
        return std::nullopt;
    const ScopeGuard closeListing([listing] { closedir(listing); });

    std::vector<std::string> names;
    for (;;) {
        errno = 0; // the end of the listing leaves it, a failure sets it
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        if (hasExtension(entry->d_name, extension))
            names.emplace_back(entry->d_name);
    }
    if (errno != 0)
        return std::nullopt;
    // A folder that may be read but not searched gives names that cannot be opened: it cannot be used either.
    struct stat status = {};
    if (!names.empty() && fstatat(dirfd(listing), ".", &status, 0) != 0)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> defaultPluginFolder(DefaultFolder which)
{
    const std::string_view library = ownPath.text;
    if (library.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::string folder(library.substr(0, library.rfind('/') + 1));
    if (which == DefaultFolder::First)
        return folder;
    folder += "zpk";
    return isFolder(folder) ? folder : std::string();
}

} // namespace platform
