// Gives back, when a Windows library is unloaded, the memory that its copy of the C++ runtime took when it was loaded.
//
// The runtime sets aside about 19 kB at load, from which it can still raise an exception when the heap is exhausted,
// and keeps it for the life of the process: in a DLL that a host loads and unloads again and again, for good each
// time. The runtime's own release function hands it back. It runs when the library's static objects are destroyed on
// unload, after the last code of the library that could raise an exception; this object is made first, so it goes
// last.

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct RuntimeRelease {
    RuntimeRelease() = default;
    RuntimeRelease(const RuntimeRelease&) = delete;
    RuntimeRelease& operator=(const RuntimeRelease&) = delete;
    ~RuntimeRelease() { __gnu_cxx::__freeres(); }
};

[[maybe_unused]] const RuntimeRelease runtimeRelease __attribute__((init_priority(101)));

} // namespace
