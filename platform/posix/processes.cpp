// Child processes over fork() and a pair of sockets, and a private network over Linux's namespaces.
#include "platform/processes.h"

#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

// Runs a child program whose standard input and output are one end of a socket pair, and exchanges
// lines with it over the other. The argument lists only borrow the strings' characters, so the
// strings must last until execve. The child is reaped once and its outcome kept, which lets wait,
// kill and the destructor follow each other in any order.
void appendTexts(std::vector<char*>& list, const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        list.push_back(const_cast<char*>(text.c_str()));
}

bool enterNewNetwork()
{
    // The user namespace is what lets an unprivileged process make the network one. The kernel
    // refuses it to a process with several threads, so this must run before others start.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // A new network namespace starts with its loopback interface down.
    ifreq loopback{.ifr_ifrn = {"lo"}, .ifr_ifru = {.ifru_flags = IFF_UP}};
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    const bool up = ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    close(control);
    return up;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& settings)
{
    std::vector<char*> arguments;
    appendTexts(arguments, command);
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    appendTexts(environment, settings);
    // Settings precede the inherited variables, so a lookup that stops at the first match finds
    // the setting.
    for (char** setting = environ; *setting != nullptr; ++setting)
        environment.push_back(*setting);
    environment.push_back(nullptr);

    // Unlike a pipe, a socket can be written to without a signal once the child has gone.
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    process_ = fork();
    if (process_ == 0) {
        // The signal comes when the thread that forked ends, so that thread must live as long as
        // the child is needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copies lack the close-on-exec flag and so survive execve, while the original ends
        // close.
        dup2(ends[1], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        execve(arguments[0], arguments.data(), environment.data());
        // Reached only if execve fails; _exit leaves the exit handlers and stream buffers copied
        // from the parent alone.
        _exit(EXIT_FAILURE);
    }
    channel_ = ends[0];
    // While the parent held this end too, reading would not see the end of the stream after the
    // child's death.
    close(ends[1]);
    if (process_ < 0) {
        close(channel_);
        throw std::runtime_error("cannot start " + command[0]);
    }
}

ChildProcess::~ChildProcess()
{
    kill();
    close(channel_);
}

void ChildProcess::writeLine(const std::string& line) const
{
    const std::string text = line + '\n';
    send(channel_, text.data(), text.size(), MSG_NOSIGNAL);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds patience)
{
    // Patience limits the wait for each piece, not for the whole line; after a timeout the pieces
    // stay in unread_ for the next call.
    while (unread_.find('\n') == std::string::npos) {
        std::array<char, BUFSIZ> room;
        pollfd watch{channel_, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(patience.count())) <= 0)
            return std::nullopt;
        const ssize_t size = read(channel_, room.data(), room.size());
        if (size <= 0)
            return std::nullopt;
        unread_.append(room.data(), size);
    }
    std::string line = unread_.substr(0, unread_.find('\n'));
    // One more for the newline: of "ab\ncd", 3 characters go and "cd" stays.
    unread_.erase(0, line.size() + 1);
    return line;
}

size_t ChildProcess::residentKilobytes() const
{
    std::ifstream status("/proc/" + std::to_string(process_) + "/status");
    std::string word;
    while (status >> word && word != "RssAnon:") {
    }
    // Stays 0 if the status has no such entry, because the stream has then already failed.
    size_t kilobytes = 0;
    status >> kilobytes;
    return kilobytes;
}

int ChildProcess::wait()
{
    if (!outcome_) {
        int status = 0;
        waitpid(process_, &status, 0);
        // Exit code 3 gives 3, death by SIGKILL gives -9.
        outcome_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    return *outcome_;
}

int ChildProcess::kill()
{
    // Once reaped, the process number may belong to another process.
    if (!outcome_)
        ::kill(process_, SIGKILL);
    return wait();
}

// There is no way back from a namespace, and some systems grant one that cannot be set up. So a child tries first.
bool isolateNetwork()
{
    const pid_t scout = fork();
    if (scout == 0)
        _exit(enterNewNetwork() ? EXIT_SUCCESS : EXIT_FAILURE);
    int status = 0;
    return scout > 0 && waitpid(scout, &status, 0) == scout && status == 0 && enterNewNetwork();
}

} // namespace platform
