// POSIX start-up and standard output.
#include "platform/fatal.h"
#include "platform/output.h"

#include <array>
#include <csignal>
#include <exception>

#include <unistd.h>

namespace platform {

write_result write_stdout(std::span<const char> line) noexcept
{
    const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    if (written < 0) {
        return {0, true};
    }
    const auto bytes = static_cast<std::size_t>(written);
    return {bytes, bytes != line.size()};
}

namespace {

// _exit is async-signal-safe and skips every exit handler: the run ends now.
extern "C" void end_on_interrupt(int /*signal*/) { _exit(2); }

[[noreturn]] void end_on_fatal_failure() noexcept
{
    std::array<char, 256> buffer;
    const std::string_view line = fatal_diagnostic(buffer);
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    _exit(2);
}

struct start_up {
    start_up() noexcept
    {
        // A reader that has gone away makes a write fail instead of
        // killing the process.
        std::signal(SIGPIPE, SIG_IGN);

        struct sigaction interrupt = {};
        interrupt.sa_handler = end_on_interrupt;
        sigemptyset(&interrupt.sa_mask);
        sigaction(SIGINT, &interrupt, nullptr);
        // A mask inherited from the parent would leave Ctrl+C pending for
        // the whole run.
        sigset_t only_interrupt;
        sigemptyset(&only_interrupt);
        sigaddset(&only_interrupt, SIGINT);
        sigprocmask(SIG_UNBLOCK, &only_interrupt, nullptr);

        std::set_terminate(end_on_fatal_failure);
    }
};

const start_up once;

} // namespace
} // namespace platform
