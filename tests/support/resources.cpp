// What this process holds of the system's resources.
#include "tests/support/resources.h"

#include <malloc.h>

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator stands in for the C heap, and tells how much it has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace test {

#ifdef _WIN32

std::optional<size_t> freeThreadSlots()
{
    std::vector<DWORD> taken;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(slot);
    for (const DWORD slot : taken)
        TlsFree(slot);
    return taken.size();
}

size_t heapInUse()
{
    size_t used = 0;
    _HEAPINFO block{};
    while (_heapwalk(&block) == _HEAPOK) {
        if (block._useflag == _USEDENTRY)
            used += block._size;
    }
    return used;
}

bool moduleIsLoaded(const std::string& path)
{
    return GetModuleHandleA(path.c_str()) != nullptr;
}

#else

// A thread-local variable of a loaded library takes no slot that could run out.
std::optional<size_t> freeThreadSlots()
{
    return std::nullopt;
}

size_t heapInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

bool moduleIsLoaded(const std::string& path)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
}

#endif

} // namespace test
