// The allocation functions of a plug-in DLL, over the C heap. They answer a lack of memory with null.
//
// Each DLL carries its own copy of the C++ runtime, and the runtime's operator new reports a lack of memory by an
// exception. The exception support sets aside about 19 kB each time that the DLL is loaded, and does not give it back
// when it is unloaded, so a host that starts and cleans up systems would lose that much for each plug-in every time. A
// plug-in therefore allocates with new (std::nothrow) alone, is built without exceptions, and takes these in place of
// the runtime's.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
