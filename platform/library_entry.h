// What a library does as it is loaded into a process and as it leaves. The library defines both functions, and links
// platform_library_entry to have them called.
#pragma once

namespace platform {

// On Windows false makes the load fail, and onLibraryDetach() is then not called.
bool onLibraryAttach();
void onLibraryDetach();

} // namespace platform
