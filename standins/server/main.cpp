// world-server: the stand-in server as a program. It runs until it is ended by a signal.
#include "standins/server/server.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = "Usage: world-server --port N [--address A.B.C.D] [--tcp-only]\n"
                              "A stand-in shared-world server. It prints its port once it is ready.\n"
                              "  --port N       the TCP port to listen on; 0 picks a free one\n"
                              "  --address A    the address to listen on, 127.0.0.1 unless given. Whoever reaches it\n"
                              "                 may join: the protocol has no authentication\n"
                              "  --tcp-only     offer clients no UDP channel\n";
constexpr int usageError = 2;

struct Options {
    platform::Endpoint local;
    bool udpAllowed;
};

// The whole text must be one number that fits 16 bits. "80x" stops at the x, so end falls short of
// the text's end; "70000" is out of range; an empty text or "-1" has no digits to start with. All
// of them give nullopt.
std::optional<uint16_t> parsePort(std::string_view text)
{
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), port);
    return error == std::errc{} && end == text.end() ? std::optional{port} : std::nullopt;
}

// Says what is wrong with the arguments, which ends the parse with a usage error.
std::nullopt_t refuse(const std::string& what)
{
    std::fprintf(stderr, "world-server: %s\n", what.c_str());
    return std::nullopt;
}

std::optional<Options> parseOptions(const std::vector<std::string>& arguments)
{
    // Empty means not given, which 0 cannot stand for, since 0 is a valid port that asks for a
    // free one.
    std::optional<uint16_t> port;
    uint32_t address = platform::loopbackAddress;
    bool udpAllowed = true;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        // Checked before the branches below step on to the value, so that they never dereference
        // the end. The value is taken as it stands: "--port --tcp-only" is refused because
        // "--tcp-only" is no port.
        const bool hasValue = argument + 1 != arguments.end();
        if ((*argument == "--port" || *argument == "--address") && !hasValue)
            return refuse(*argument + " needs a value");
        if (*argument == "--port") {
            // The iterator now stands on the value, which is what the refusal quotes. If an option
            // is repeated, the last one counts.
            port = parsePort(*++argument);
            if (!port)
                return refuse("\"" + *argument + "\" is no port");
        } else if (*argument == "--address") {
            const auto parsed = platform::parseAddress(*++argument);
            if (!parsed)
                return refuse("\"" + *argument + "\" is no address of the form A.B.C.D");
            address = *parsed;
        } else if (*argument == "--tcp-only") {
            udpAllowed = false;
        } else {
            return refuse("\"" + *argument + "\" is no option");
        }
    }
    if (!port)
        return refuse("--port is missing");
    return Options{{address, *port}, udpAllowed};
}

} // namespace

int main(int count, char** values)
{
    const std::vector<std::string> arguments(values + 1, values + count);
    // Help counts only as the sole argument; beside others it reaches parseOptions, which refuses
    // it as no option.
    if (arguments == std::vector<std::string>{"--help"}) {
        std::fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    const auto options = parseOptions(arguments);
    if (!options) {
        std::fputs(usage, stderr);
        return usageError;
    }
    auto listener = platform::startSockets() ? server::OwnedSocket::listening(options->local) : std::nullopt;
    if (!listener) {
        std::perror("world-server: cannot listen");
        return EXIT_FAILURE;
    }

    server::Server server(std::move(*listener), options->udpAllowed);
    // Asked of the server rather than taken from the options, where it may be 0. The listener is
    // already open by now, so whoever reads this line can connect.
    std::printf("%u\n", server.port());
    // Output to a pipe is normally held in a buffer, and the loop below never returns to an exit
    // that would flush it.
    std::fflush(stdout);
    for (;;) {
        server.wait();
        server.step();
    }
}
