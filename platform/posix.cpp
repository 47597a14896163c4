// POSIX start-up and standard output.
#include "platform/diagnostic.h"
#include "platform/output.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <unistd.h>

namespace platform {
namespace {

// The first write to standard output that failed or fell short: errno, or
// 0 for a short write. The run goes on, and the exit status tells of it.
bool output_failed = false;
int output_error = 0;

void write_stderr(std::string_view line) noexcept
{
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

write_result write_stdout(std::span<const char> line) noexcept
{
    const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    const auto bytes = written < 0 ? std::size_t{0} : static_cast<std::size_t>(written);
    const bool failed = bytes != line.size();
    if (failed && !output_failed) {
        output_failed = true;
        output_error = written < 0 ? errno : 0;
    }
    return {bytes, failed};
}

namespace {

// _exit is async-signal-safe and skips every exit handler: the run ends now.
extern "C" void end_on_interrupt(int /*signal*/) { _exit(2); }

[[noreturn]] void end_on_fatal_failure() noexcept
{
    std::array<char, 256> buffer;
    write_stderr(fatal_diagnostic(buffer));
    _exit(2);
}

// Runs when main has returned: a report that did not reach standard output
// whole is not a success.
extern "C" void end_with_output_status()
{
    if (output_failed) {
        std::array<char, 256> buffer;
        write_stderr(
            diagnostic_line(buffer, "standard output",
                            output_error != 0 ? std::strerror(output_error) : "short write"));
        _exit(1);
    }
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
        std::atexit(end_with_output_status);
    }
};

const start_up once;

} // namespace
} // namespace platform
