// Modules and folders on Windows.
#include "platform/modules.h"

#include "platform/scope_guard.h"

#include <windows.h>

namespace platform {

Module* loadModule(const char* path)
{
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const HMODULE module = LoadLibraryA(path);
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    SetLastError(error);
    return reinterpret_cast<Module*>(module);
}

void freeModule(Module* module)
{
    FreeLibrary(reinterpret_cast<HMODULE>(module));
}

EntryPoint findEntryPoint(Module* module, const char* name)
{
    return reinterpret_cast<EntryPoint>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    return std::string(folder).append(folder.ends_with('\\') ? "" : "\\").append(name);
}

std::optional<std::vector<std::string>> listFolder(const char* folder, std::string_view extension)
{
    std::vector<std::string> names;
    if (*folder == '\0') { // the pattern would be \*.sdx, which lists the root of the current drive
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    WIN32_FIND_DATAA match;
    const HANDLE search = FindFirstFileA(joinPath(folder, "*").append(extension).c_str(), &match);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional{names} : std::nullopt;

    // The pattern matches the short name as well, so "vocoder.sdx~" comes as VOCODE~1.SDX; the long name decides.
    // A folder is left out here, since loading one fails as a file that may not be read does.
    const ScopeGuard closeSearch([search] { FindClose(search); });
    do {
        if (hasExtension(match.cFileName, extension) && (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(match.cFileName);
    } while (FindNextFileA(search, &match) != FALSE);
    if (GetLastError() != ERROR_NO_MORE_FILES)
        return std::nullopt;
    return names;
}

std::optional<std::string> defaultPluginFolder(DefaultFolder which)
{
    char path[MAX_PATH];
    const UINT length =
        which == DefaultFolder::First ? GetSystemDirectoryA(path, MAX_PATH) : GetWindowsDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::string(path, length);
}

} // namespace platform
