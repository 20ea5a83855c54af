/* Preloaded into 32-bit Wine when it runs under QEMU (see wine.sh.in), to mend the places where QEMU 7.2 does not
 * behave like the kernel. It includes no header, so that it builds without a 32-bit C library. */

enum { RTLD_NEXT = -1, FAILED = -1, EEXIST = 17, MAP_FIXED_NOREPLACE = 0x100000 };
enum { SIGSEGV = 11, TRAP_NUMBER_WORD = 17, TRAP_UNKNOWN = -1, TRAP_PAGE_FAULT = 14 };

typedef void (*Handler)(int signal, void* info, int* context);
struct sigaction {
    Handler handler;
    char rest[136];
};

void* dlsym(long module, const char* name);
int munmap(long address, unsigned long size);
long syscall(long number, ...);
void* malloc(unsigned long size);
void free(void* block);
int unsetenv(const char* name);
int* __errno_location(void);
int __sigaction(int signal, const struct sigaction* action, struct sigaction* previous);

/* QEMU takes MAP_FIXED_NOREPLACE for a hint and answers with some other address. Wine then loses half of its address
 * space, and searches for it for 40 seconds at every start. */
static long (*realMap)(long, unsigned long, int, int, int, long long);

long mmap64(long wanted, unsigned long size, int protection, int flags, int file, long long offset)
{
    const long address = realMap(wanted, size, protection, flags, file, offset);
    if (address == FAILED || address == wanted || (flags & MAP_FIXED_NOREPLACE) == 0)
        return address;
    munmap(address, size);
    *__errno_location() = EEXIST;
    return FAILED;
}

/* QEMU leaves the trap number out of a fault's context. Wine needs it to grow stacks and to raise access violations. */
static Handler faultHandler;

static void onFault(int signal, void* info, int* context)
{
    if (context[TRAP_NUMBER_WORD] == TRAP_UNKNOWN)
        context[TRAP_NUMBER_WORD] = TRAP_PAGE_FAULT;
    faultHandler(signal, info, context);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous)
{
    if (signal != SIGSEGV || action == 0 || action->handler == 0)
        return __sigaction(signal, action, previous);
    struct sigaction wrapped = *action;
    faultHandler = action->handler;
    wrapped.handler = onFault;
    return __sigaction(signal, &wrapped, previous);
}

/* QEMU gives all threads one global descriptor table, so a thread that reloads %fs or %gs finds the newest thread's
 * data there. Each thread gets entries of its own in the local table instead: Wine does that for %fs by itself once
 * the global table is full, and %gs, the C library's, is moved here. */
enum { SYS_MODIFY_LDT = 123, WRITE_LDT = 0x11, SYS_SET_THREAD_AREA = 243, ANY_ENTRY = -1 };
enum { LIBC_ENTRY = 6, FIRST_OWN_ENTRY = 4096, OWN_ENTRIES = 4096, GLOBAL_SELECTOR = 3, LOCAL_SELECTOR = 7 };
enum { ALL_PAGES = 0xFFFFF, FLAT_DATA = 0x51 };

struct Segment {
    int entry, base, limit, flags;
};

struct ThreadStart {
    void* (*function)(void*);
    void* argument;
};

static int (*realCreateThread)(void*, const void*, void* (*)(void*), void*);

static struct Segment threadSegment(int entry)
{
    struct Segment segment = {entry, 0, ALL_PAGES, FLAT_DATA};
    __asm__ volatile("movl %%gs:0, %0" : "=r"(segment.base));
    return segment;
}

static void loadGs(int selector)
{
    __asm__ volatile("movw %w0, %%gs" : : "r"(selector) : "memory");
}

static void moveGsToLocalTable(void)
{
    static int threads;
    const struct Segment segment = threadSegment(FIRST_OWN_ENTRY + __sync_fetch_and_add(&threads, 1) % OWN_ENTRIES);
    syscall(SYS_MODIFY_LDT, WRITE_LDT, &segment, sizeof segment);
    loadGs(segment.entry << 3 | LOCAL_SELECTOR);
}

static void* startThread(void* block)
{
    moveGsToLocalTable();
    const struct ThreadStart start = *(struct ThreadStart*)block;
    free(block);
    return start.function(start.argument);
}

/* A new thread starts in its creator's entry, which must be a global one; creators take turns with it. */
int pthread_create(void* thread, const void* attributes, void* (*function)(void*), void* argument)
{
    static int busy;
    struct ThreadStart* start = malloc(sizeof *start);
    *start = (struct ThreadStart){function, argument};
    struct Segment segment = threadSegment(LIBC_ENTRY);
    int ownSelector;
    __asm__ volatile("movl %%gs, %0" : "=r"(ownSelector));

    while (__sync_lock_test_and_set(&busy, 1)) {
    }
    syscall(SYS_SET_THREAD_AREA, &segment);
    loadGs(LIBC_ENTRY << 3 | GLOBAL_SELECTOR);
    const int result = realCreateThread(thread, attributes, startThread, start);
    loadGs(ownSelector);
    __sync_lock_release(&busy);
    return result;
}

/* Wine's server kills a program that takes half a second to exit, and its exit code is lost. On a busy machine an
 * emulated one can take longer, so it is left to finish. */
enum { SYS_KILL = 37, SIGKILL = 9 };

int kill(int process, int signal)
{
    return syscall(SYS_KILL, process, signal == SIGKILL ? 0 : signal);
}

__attribute__((constructor)) static void start(void)
{
    realMap = dlsym(RTLD_NEXT, "mmap64");
    realCreateThread = dlsym(RTLD_NEXT, "pthread_create");

    struct Segment filler;
    do
        filler = threadSegment(ANY_ENTRY);
    while (syscall(SYS_SET_THREAD_AREA, &filler) != FAILED);
    moveGsToLocalTable();

    /* QEMU sets the variable anew for each 32-bit program; the 64-bit ones in between must not see it. */
    unsetenv("LD_PRELOAD");
}
