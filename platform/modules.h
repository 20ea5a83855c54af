// Loadable modules and the folders that hold them. After a failure lastError() says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Module;

// Null if the file does not load, as one cut short does not. Never shows a message box.
Module* loadModule(const char* path);
void freeModule(Module* module);

using EntryPoint = void (*)();

// Null if the module exports no such name.
EntryPoint findEntryPoint(Module* module, const char* name);

// The folder, a separator unless the folder ends in one, and the name.
std::string joinPath(std::string_view folder, std::string_view name);

// Whether the name ends in the extension, such as ".sdx", in either case.
bool hasExtension(std::string_view name, std::string_view extension);

// The names in a folder that end in the extension; nothing if it cannot be listed, or if it has such names and cannot
// be searched for them. An empty name is no folder.
std::optional<std::vector<std::string>> listFolder(const char* folder, std::string_view extension);

// Where plug-ins are looked for after the host's own folder.
enum class DefaultFolder {
    First,  // Windows: the system directory. Linux: the folder that holds this library.
    Second, // Windows: the Windows directory. Linux: that folder's "zpk" sub-folder.
};

// Nothing if the system cannot tell; an empty path if there is no such folder.
std::optional<std::string> defaultPluginFolder(DefaultFolder which);

} // namespace platform
