// world-voice: speaks a file of compressed speech into a shared world, or listens there and writes down what it hears.
//
// The library carries frames as they are, so the listener's file is the talker's, byte for byte.
#include <lvnet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* usage = "Usage: world-voice talk|listen FILE PORT [ADDRESS]\n"
                              "Carries compressed speech through the shared-world server at ADDRESS (127.0.0.1).\n"
                              "  talk     waits for a listener, and sends FILE as voice frames\n"
                              "  listen   waits for a talker, and writes its frames to FILE until it stops\n"
                              "Either gives up after a minute without the other.\n";

constexpr int usageError = 2; // as with the other tools

constexpr uint16_t gameId = 1;
constexpr uint32_t area = 1;
constexpr uint16_t frameSize = 64;
constexpr auto framePause = 20ms;
constexpr auto patience = 60s;

// Callbacks are given no pointer of the host's, so what they share with the loops is here.
std::ofstream recording;
unsigned frames = 0;
unsigned bytes = 0;
bool listenerIsReady = false;
bool talkerHasStopped = false;

void require(bool holds, const std::string& otherwise)
{
    if (!holds)
        throw std::runtime_error(otherwise);
}

void check(int32_t result)
{
    char text[VEV_ERROR_TEXT_SIZE];
    if (result != VEV_OK)
        throw std::runtime_error("error " + std::to_string(result) + ": " + VEVGetLastNetError(text));
}

// Everyone stands at the origin. `me` has to last as long as the session.
void join(const char* address, uint32_t port, LVObjectData& me)
{
    const VEVInitData init{.scale = 100,
                           .perUserObjectCount = 1,
                           .maxUsers = 8,
                           .maxEvents = 8,
                           .tcpBufferKB = VEV_DEFAULT_TCP_BUFFER_KB,
                           .maxVoiceStreams = 1,
                           .voiceCodecId = 1,
                           .filterRangeA = 5000,
                           .filterRangeB = 2000};
    check(VEVCreate(&init));
    check(VEVConnect(address, port, gameId, area, 0));
    me.type = VEV_TYPE(area, VEV_KIND_NEAR);
    check(VEVCreateNetObject(&me, &me, 0));
}

// This host draws nothing, but it is the enumerations that open and end voice streams.
void runFrame()
{
    std::this_thread::sleep_for(framePause);
    uint32_t time = 0;
    check(VEVUpdate(&time));
    check(VEVEnumDeletedObjects([](uint32_t, void*) { return 1; }));
    check(VEVEnumRemoteObjects([](uint32_t, LVObjectData*, uint32_t, uint32_t, void**) { return 1; }));
}

void runFrames(Clock::duration length)
{
    for (const auto end = Clock::now() + length; Clock::now() < end;)
        runFrame();
}

template <typename Condition>
void runUntil(Condition done, const char* otherwise)
{
    for (const auto end = Clock::now() + patience; !done(); runFrame())
        require(Clock::now() < end, otherwise);
}

uint32_t voiceStatus(int word)
{
    uint32_t status[VEV_VOICE_STATUS_WORDS];
    return VEVZelStatus(status)[word];
}

void talk(std::ifstream& speech)
{
    // Frames reach only those who have opened the stream already, so the listener says when it has.
    VEVRegisterEventCB([](const void*, int32_t) { listenerIsReady = true; });
    runUntil(
        [] {
            check(VEVZelActivate(1)); // takes effect once the server has told this client who it is
            return listenerIsReady && voiceStatus(VEV_VOICE_IS_ACTIVE);
        },
        "nobody is listening");

    ZelFrame frame{};
    while (speech.read(reinterpret_cast<char*>(frame.data), frameSize).gcount() > 0) {
        runFrame();
        frame.length = static_cast<uint16_t>(speech.gcount());
        check(VEVZelDataSend(&frame));
        ++frames;
        bytes += frame.length;
    }
    require(!speech.bad(), "cannot read the file");
    check(VEVZelActivate(0));
    runFrames(500ms); // in case the server asks for a datagram again
}

void onVoice(const ZelFrame* frame)
{
    talkerHasStopped = talkerHasStopped || frame->length == 0;
    if (talkerHasStopped)
        return;
    recording.write(reinterpret_cast<const char*>(frame->data), frame->length);
    ++frames;
    bytes += frame->length;
}

void listen()
{
    VEVZelRegisterCB(onVoice);
    runUntil([] { return voiceStatus(VEV_VOICE_OPEN_STREAMS) > 0; }, "nobody is talking");
    runFrames(100ms); // the event below may go by UDP, and must not overtake the opening of the stream
    check(VEVSendSystemEvent(VEV_EVENT_HOST, nullptr, 0, VEV_TYPE(area, VEV_KIND_FAR), 0));
    while (!talkerHasStopped)
        runUntil([heard = frames] { return talkerHasStopped || frames > heard; }, "the talker has fallen silent");
    require(recording.flush().good(), "cannot write the file");
}

// The port that the text names, or 0 if it names none.
uint32_t parsePort(const char* text)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    return *end == '\0' && number > 0 && number <= UINT16_MAX ? static_cast<uint32_t>(number) : 0;
}

void run(bool talking, const std::string& path, uint32_t port, const char* address)
{
    std::ifstream speech;
    if (talking)
        speech.open(path, std::ios::binary);
    else
        recording.open(path, std::ios::binary);
    require(speech.is_open() || recording.is_open(), "cannot open " + path);
    if (talking)
        speech.peek(); // a folder opens like a file, and only a read fails; that must not wait for a listener
    require(!speech.bad(), "cannot read " + path);

    static LVObjectData me;
    join(address, port, me);
    if (talking)
        talk(speech);
    else
        listen();
}

} // namespace

int main(int count, char** arguments)
{
    const std::string command = count > 1 ? arguments[1] : "";
    if (command == "--help") {
        std::fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    const bool known = (command == "talk" || command == "listen") && count >= 4 && count <= 5;
    const uint32_t port = known ? parsePort(arguments[3]) : 0;
    if (port == 0) {
        if (known)
            std::fprintf(stderr, "world-voice: %s is no port\n", arguments[3]);
        std::fputs(usage, stderr);
        return usageError;
    }

    int status = EXIT_SUCCESS;
    try {
        run(command == "talk", arguments[2], port, count > 4 ? arguments[4] : "127.0.0.1");
        std::printf("%s %u frames, %u bytes\n", command == "talk" ? "sent" : "received", frames, bytes);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "world-voice: %s\n", failure.what());
        status = EXIT_FAILURE;
    }
    VEVRelease();
    return status;
}
