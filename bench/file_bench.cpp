// An hour of WAV from file to file through the lossless codec, which leaves the toolkit's own costs: its time against
// libsndfile's for a copy, and the allocations, system calls and memory that an hour takes beyond a minute.
#include "bench/ratios.h"
#include "tests/support/toolkit.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <benchmark/benchmark.h>
#ifdef HAVE_SNDFILE
#include <sndfile.h>
#endif
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Every allocation of the process, whichever library makes it, comes through these.
static long allocations;

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
    ++allocations;
    return __libc_realloc(block, size);
}
}

namespace {

constexpr uint32_t frameSamples = 180;
constexpr uint32_t minuteSamples = 60 * 8000;
constexpr uint32_t hourMinutes = 60;

// The same speech as PCM and compressed, and a name for what is made of them.
struct Recording {
    std::string pcm;
    std::string speech;
    std::string output;
};

bool convert(const test::System& system, bool compressing, const std::string& from, std::string to)
{
    SONDREL_DATA block{.wSizeOfSondrelData = sizeof block,
                       .hZPK = system.handle(),
                       .dwInputType = test::wavFileType | (compressing ? 0 : test::coded),
                       .lpInputLocation = from.c_str(),
                       .dwOutputType = test::wavFileType | (compressing ? test::coded : 0),
                       .lpOutputLocation = to.data(),
                       .dwCodecClassID = compressing ? test::losslessClass : 0};
    return (compressing ? cmpQuistelCompress(&block) : dcmpQuistelDecompress(&block)) == ZPK_OK;
}

bool convert(const test::System& system, bool compressing, const Recording& recording)
{
    return convert(system, compressing, compressing ? recording.pcm : recording.speech, recording.output);
}

Recording record(const test::System& system, const std::string& stem, uint32_t minutes)
{
    Recording recording{stem + ".wav", stem + "-speech.wav", stem + "-output.wav"};
    test::writeFile(recording.pcm, test::wavFile(test::bytesOf(test::noise(minutes * minuteSamples))));
    convert(system, true, recording.pcm, recording.speech);
    return recording;
}

// ---- Time ----

// Getting rid of the last output is not part of making the next.
template <typename Work>
void timeWork(benchmark::State& state, const Recording& recording, Work work)
{
    for (auto _ : state) {
        if (!work())
            return state.SkipWithError("the conversion failed");
        state.PauseTiming();
        std::remove(recording.output.c_str());
        state.ResumeTiming();
    }
}

#ifdef HAVE_SNDFILE
bool copyWithPeer(const Recording& recording)
{
    SF_INFO format{};
    SNDFILE* in = sf_open(recording.pcm.c_str(), SFM_READ, &format);
    SNDFILE* out = sf_open(recording.output.c_str(), SFM_WRITE, &format);
    short frame[frameSamples];
    sf_count_t copied = 0;
    while (const sf_count_t count = sf_read_short(in, frame, frameSamples))
        copied += sf_write_short(out, frame, count);
    sf_close(in);
    sf_close(out);
    return copied == hourMinutes * minuteSamples;
}
#endif

// ---- Costs ----

struct Costs {
    long allocations;
    long blockCalls; // reads and writes
    long otherCalls;
    long peakKilobytes;
};

// Runs the work in a traced process of its own. Nothing if that fails, or if tracing is not allowed.
template <typename Work>
std::optional<Costs> measure(Work work)
{
    void* shared = mmap(nullptr, sizeof(Costs), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto& costs = *static_cast<Costs*>(shared);
    const pid_t child = fork();
    if (child == 0) {
        allocations = 0;
        const bool done = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 && raise(SIGSTOP) == 0 && work();
        costs.allocations = allocations;
        _exit(done ? EXIT_SUCCESS : EXIT_FAILURE);
    }

    int status = -1;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) == child && WIFSTOPPED(status)) {
        __ptrace_syscall_info call{};
        if (WSTOPSIG(status) == SIGSTOP)
            ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD);
        else if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) <= 0 || call.op == PTRACE_SYSCALL_INFO_NONE)
            kill(child, SIGKILL);
        else if (call.op == PTRACE_SYSCALL_INFO_ENTRY)
            ++(call.entry.nr == SYS_read || call.entry.nr == SYS_write ? costs.blockCalls : costs.otherCalls);
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    }
    costs.peakKilobytes = usage.ru_maxrss;

    const auto result = status == EXIT_SUCCESS ? std::optional{costs} : std::nullopt;
    munmap(shared, sizeof(Costs));
    return result;
}

void reportCosts(const test::System& system, bool compressing, const Recording& minute, const Recording& hour)
{
    const char* name = compressing ? "Compression" : "Decompression";
    const auto few = measure([&] { return convert(system, compressing, minute); });
    const auto many = measure([&] { return convert(system, compressing, hour); });
    if (!few || !many) {
        std::printf("%s could not be traced\n", name);
        return;
    }

    constexpr double extraFrames = (hourMinutes - 1.0) * minuteSamples / frameSamples;
    const auto row = [&](const char* what, long Costs::*cost, std::optional<long> allowance) {
        const long extra = (*many).*cost - (*few).*cost;
        const char* verdict = !allowance ? "" : extra <= *allowance ? "met" : "MISSED";
        std::printf("  %-22s %8ld %8ld %10.4f  %s\n", what, (*few).*cost, (*many).*cost,
                    static_cast<double>(extra) / extraFrames, verdict);
    };
    std::printf("%-24s %8s %8s %10s\n", name, "minute", "hour", "per frame");
    row("allocations", &Costs::allocations, 0);
    row("reads and writes", &Costs::blockCalls, std::nullopt);
    row("other system calls", &Costs::otherCalls, 0);
    row("peak memory, KB", &Costs::peakKilobytes, 1024);
}

// The recordings take 168 MB. A process of their own removes them once this one has ended, however it ended: a kill
// that cannot be caught closes the pipe that it waits on too. It ignores the signals that a terminal sends the group.
void removeWhenGone(const std::string& folder)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    if (fork() == 0) {
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(number, SIG_IGN);
        for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, ends[1]})
            close(descriptor);
        char byte = 0;
        while (read(ends[0], &byte, 1) != 0 && errno == EINTR) {
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        _exit(EXIT_SUCCESS);
    }
    close(ends[0]);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    const test::ScratchFolder folder;
    removeWhenGone(folder.path());
    const test::System system;
    const Recording minute = record(system, folder / "minute", 1);
    const Recording hour = record(system, folder / "hour", hourMinutes);

    std::vector<bench::Ratio> ratios;
    for (const bool compressing : {true, false}) {
        reportCosts(system, compressing, minute, hour);
        const std::string name = compressing ? "compress_hour" : "decompress_hour";
        benchmark::RegisterBenchmark(name.c_str(), [&, compressing](benchmark::State& state) {
            timeWork(state, hour, [&] { return convert(system, compressing, hour); });
        });
        ratios.push_back({std::string(compressing ? "Compressing" : "Decompressing") +
                              " an hour, times as fast as libsndfile copies it",
                          "sndfile_copy_hour", name, bench::Ratio::AtLeast, 2});
    }
#ifdef HAVE_SNDFILE
    benchmark::RegisterBenchmark("sndfile_copy_hour", [&](benchmark::State& state) {
        timeWork(state, hour, [&] { return copyWithPeer(hour); });
    });
#endif
    return bench::runAndCompare(ratios);
}
