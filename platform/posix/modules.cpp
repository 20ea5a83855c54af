// Modules and folders on POSIX systems.
#include "platform/modules.h"

#include "platform/scope_guard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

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

bool hasExtension(std::string_view name, std::string_view extension)
{
    return name.size() >= extension.size() &&
           strncasecmp(name.data() + name.size() - extension.size(), extension.data(), extension.size()) == 0;
}

bool isFolder(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

Module* loadModule(const char* path)
{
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
    while (const dirent* entry = readdir(listing)) {
        if (hasExtension(entry->d_name, extension))
            names.emplace_back(entry->d_name);
    }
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
