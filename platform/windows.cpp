// Windows start-up and standard output.
#include "platform/windows.h"

#include "platform/diagnostic.h"
#include "platform/format.h"
#include "platform/output.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <string_view>

#include <float.h>

namespace platform {
namespace windows {

bool ends_run(DWORD control_event) noexcept
{
    return control_event == CTRL_C_EVENT || control_event == CTRL_BREAK_EVENT;
}

std::optional<std::size_t> to_utf16(std::span<const char> utf8, std::span<wchar_t> out) noexcept
{
    // MultiByteToWideChar rejects an empty input as an invalid parameter.
    if (utf8.empty()) {
        return 0;
    }
    const int size = static_cast<int>(utf8.size());
    // Measured first: Wine fills a buffer too small for a surrogate pair
    // with its first half and reports success.
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (units == 0 || static_cast<std::size_t>(units) > out.size()) {
        return std::nullopt;
    }
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), units);
    return static_cast<std::size_t>(units);
}

} // namespace windows

namespace {

HANDLE standard_output = INVALID_HANDLE_VALUE;
bool output_is_console = false;

// The first write to standard output that failed or fell short: its
// GetLastError code, or 0 for a short write. The run goes on, and the exit
// status tells of it.
bool output_failed = false;
DWORD output_error = 0;

write_result note_failure(std::size_t bytes, DWORD error) noexcept
{
    if (!output_failed) {
        output_failed = true;
        output_error = error;
    }
    return {bytes, true};
}

// TerminateProcess on the calling process does not return, and it runs no
// exit handler and no DLL's detach code: the run ends here.
[[noreturn]] void end_run(UINT status) noexcept
{
    TerminateProcess(GetCurrentProcess(), status);
    __builtin_unreachable();
}

void write_stderr(std::string_view line) noexcept
{
    DWORD ignored = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &ignored, nullptr);
}

write_result write_bytes(std::span<const char> line) noexcept
{
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(line.size(), MAXDWORD));
    if (!WriteFile(standard_output, line.data(), size, &written, nullptr)) {
        return note_failure(0, GetLastError());
    }
    if (written != line.size()) {
        return note_failure(written, 0);
    }
    return {written, false};
}

// A console shows text in its own code page, whatever bytes reach it;
// WriteConsoleW takes the characters themselves.
write_result write_console(std::span<const char> line, std::span<const wchar_t> text) noexcept
{
    DWORD written = 0;
    if (!WriteConsoleW(standard_output, text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr)) {
        return note_failure(0, GetLastError());
    }
    if (written == text.size()) {
        return {line.size(), false};
    }
    // A short write is counted in UTF-8 bytes like every other.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(written),
                                          nullptr, 0, nullptr, nullptr);
    return note_failure(static_cast<std::size_t>(bytes), 0);
}

} // namespace

write_result write_stdout(std::span<const char> line) noexcept
{
    if (output_is_console) {
        // A UTF-8 line never has more UTF-16 code units than bytes.
        std::array<wchar_t, line_capacity> text;
        if (const auto units = windows::to_utf16(line, text)) {
            return write_console(line, {text.data(), *units});
        }
        // Bytes that are not UTF-8, or too many, are written as they are.
    }
    return write_bytes(line);
}

namespace {

BOOL WINAPI end_on_control_event(DWORD control_event)
{
    if (windows::ends_run(control_event)) {
        end_run(2);
    }
    return FALSE;
}

[[noreturn]] void end_on_fatal_failure() noexcept
{
    std::array<char, 256> buffer;
    write_stderr(fatal_diagnostic(buffer));
    end_run(2);
}

// The system's text for a GetLastError code, without its line break.
std::string_view error_text(DWORD error, std::span<char> buffer) noexcept
{
    DWORD size =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    while (size > 0 && (buffer[size - 1] == '\r' || buffer[size - 1] == '\n')) {
        --size;
    }
    if (size == 0) {
        return "write failed";
    }
    return {buffer.data(), size};
}

// Runs when main has returned: a report that did not reach standard output
// whole is not a success.
void end_with_output_status()
{
    if (output_failed) {
        std::array<char, 128> text;
        std::array<char, 256> buffer;
        write_stderr(
            diagnostic_line(buffer, "standard output",
                            output_error != 0 ? error_text(output_error, text) : "short write"));
        end_run(1);
    }
}

struct start_up {
    start_up() noexcept
    {
#if defined(__i386__)
        // Library functions such as sqrt may still compute on the x87,
        // whose default 64-bit precision would round their results twice.
        _controlfp(_PC_53, _MCW_PC);
#endif
        standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
        // Only a console has a console mode; the NUL device, which passes
        // for a character device, does not.
        DWORD mode = 0;
        output_is_console = GetConsoleMode(standard_output, &mode) != 0;

        // A parent may have started the program with Ctrl+C ignored, and
        // that setting is inherited.
        SetConsoleCtrlHandler(nullptr, FALSE);
        SetConsoleCtrlHandler(end_on_control_event, TRUE);

        std::set_terminate(end_on_fatal_failure);
        std::atexit(end_with_output_status);
    }
};

const start_up once;

} // namespace
} // namespace platform
