// Input and output that take the operating system's help to set up: full disks, pipes, links and unmapped memory.
#include "platform/scope_guard.h"
#include "tests/Source/containers/layout.h"

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {
namespace {

// Runs conversions against outputs and inputs that ordinary files and buffers can't imitate, and
// checks the status and what is left on disk. The helper here lowers the file size limit for one
// run, with SIGXFSZ ignored so that a write past the limit fails with EFBIG instead of ending the
// process. It then puts back the limit and the handler, so that the tests after it write normally.
uint16_t runWithRoomFor(rlim_t bytes, Compression& request)
{
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit limited{bytes, usual.rlim_max};
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    const uint16_t status = request.run();
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);
    return status;
}

TEST(FullDisk, IsReportedWhereverItStrikesAndLeavesNoFile)
{
    const System system;
    // The header is 12 bytes of RIFF, 42 of format chunk, 12 of fact chunk and 8 of data header;
    // after the 36000 bytes come an end byte and its pad. The smaller limits fall in the header,
    // early and late in the data, and one byte short of the end.
    constexpr rlim_t wholeFile = 74 + 36000 + 2;
    for (const rlim_t room : {rlim_t{10}, rlim_t{1000}, rlim_t{35000}, wholeFile - 1, wholeFile}) {
        Compression request(system, rawFileType, Bytes(36000), wavFileType);
        EXPECT_EQ(runWithRoomFor(room, request), room < wholeFile ? ZPKERR_FILE_WRITE : ZPK_OK) << room;
        EXPECT_EQ(+request.dwSecondaryReturnCode, room < wholeFile ? uint32_t{EFBIG} : 0) << room;
        EXPECT_EQ(fileExists(request.outputPath()), room == wholeFile) << room;
    }
}

TEST(PipeOutput, KeepsThePlaceholderSizesAndIsNotDeletedAfterAFailure)
{
    const System system;
    Decompression request(system, {1, 2, 3}, wavFileType);
    ASSERT_EQ(mkfifo(request.outputPath().c_str(), S_IRWXU), 0);
    // A reader must be there before the run opens the pipe for writing, and O_NONBLOCK lets this
    // open return without a writer. The 50 bytes fit in the pipe, so one thread can write first
    // and read afterwards.
    const int pipe = open(request.outputPath().c_str(), O_RDONLY | O_NONBLOCK);
    const platform::ScopeGuard closePipe([&] { close(pipe); });

    ASSERT_EQ(request.run(), ZPK_OK);
    Bytes received(200);
    received.resize(read(pipe, received.data(), received.size()));
    EXPECT_EQ(received, layout("'RIFF' f8ffffff 'WAVE'" + pcmFormat + "'data' f8ffffff 0100 0200 0300"));

    request.dwInputPosition = request.bInputPartialByte = 0;
    request.onStatus = [](uint32_t status) { return uint16_t{status == ZELSTATUS_FRAME_DONE}; };
    EXPECT_EQ(request.run(), ZPKERR_ABORTED);
    EXPECT_TRUE(std::filesystem::is_fifo(request.outputPath()));
}

TEST(LinkedOutput, IsRefusedIfItLeadsToTheInput)
{
    const System system;
    for (const auto makeLink : {link, symlink}) {
        Compression request(system, rawFileType, Bytes(360, 1), rawFileType);
        ASSERT_EQ(makeLink(request.inputPath().c_str(), request.outputPath().c_str()), 0);
        EXPECT_EQ(request.run(), ZPKERR_OPEN_OUTPUT);
        // Read through the link, this is the input itself, which an open that truncates would have
        // emptied.
        EXPECT_EQ(readFile(request.outputPath()), Bytes(360, 1));
    }
}

TEST(BufferWithoutASize, IsNotReadIntoUnmappedMemory)
{
    const auto pageSize = static_cast<size_t>(getpagesize());
    void* pages = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const platform::ScopeGuard unmap([&] { munmap(pages, 2 * pageSize); });
    uint8_t* edge = static_cast<uint8_t*>(pages) + pageSize;
    ASSERT_EQ(mprotect(edge, pageSize, PROT_NONE), 0);

    const System system;
    const std::pair<std::string, uint16_t> cases[] = {{"'data' 06000000 0100 0200 0300", 0},
                                                      {"'data' 0c000000 0100 0200 0300", 305},
                                                      {"'data' f8ffffff 0100 0200 0300", 305},
                                                      {"'junk' 02000000", 305},
                                                      {"'data' 0600", 305}};
    for (const auto& [tail, status] : cases) {
        const Bytes file = layout(riff + pcmFormat + tail);
        Compression request(system, wavBufferType, {}, rawFileType, oddBitsClass);
        // The file ends exactly where the inaccessible page begins, so reading even one byte past
        // it crashes the test.
        request.lpInputLocation = std::copy_backward(file.begin(), file.end(), edge);
        EXPECT_EQ(request.run(), status) << tail;
        EXPECT_EQ(fileExists(request.outputPath()), status == ZPK_OK) << tail;
    }
}

} // namespace
} // namespace test
