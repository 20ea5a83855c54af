// The entry point of a DLL.
#include "platform/library_entry.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/)
{
    static bool attached = false;
    if (reason == DLL_PROCESS_ATTACH) {
        attached = platform::onLibraryAttach();
        return attached ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH && attached)
        platform::onLibraryDetach();
    return TRUE;
}
