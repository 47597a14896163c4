/*
 * Checks the diagnostic text directly, on local buffers, and end to end, by matching the standard
 * error and exit status of a child process that terminates. The reason comes from the exception
 * being handled at the moment of the call, so where the tests throw, they call inside the catch
 * block. Each returned view points into the test's buffer and is compared before the buffer is
 * reused.
 */
#include "platform/diagnostic.h"

#include <gtest/gtest.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

TEST(FatalDiagnostic, NamesTheExceptionOnOneLine)
{
    std::array<char, 256> buffer;
    EXPECT_EQ(platform::fatal_diagnostic(buffer),
              "triangle_report: fatal error: terminate called without an active exception\n");
    try {
        throw std::runtime_error("out of paper");
    } catch (...) {
        EXPECT_EQ(platform::fatal_diagnostic(buffer),
                  "triangle_report: fatal error: out of paper\n");
    }
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(platform::fatal_diagnostic(buffer),
                  "triangle_report: fatal error: unknown exception\n");
    }
}

TEST(DiagnosticLine, NamesTheProgramAndTheSubject)
{
    std::array<char, 256> buffer;
    EXPECT_EQ(platform::diagnostic_line(buffer, "standard output", "Broken pipe"),
              "triangle_report: standard output: Broken pipe\n");
    // Too small even for the subject: cut, but still one terminated line.
    std::array<char, 20> small;
    // Room is 19 once the line feed is reserved: 17 bytes of program prefix leave two for the
    // subject.
    EXPECT_EQ(platform::diagnostic_line(small, "standard output", "Broken pipe"),
              "triangle_report: st\n");
}

TEST(FatalDiagnostic, CutsALongReasonToTheBuffer)
{
    std::array<char, 64> buffer;
    try {
        throw std::runtime_error(std::string(1000, 'x'));
    } catch (...) {
        // The fixed text takes 30 of the 64 bytes and the line feed one, leaving 33 for the
        // reason.
        const std::string_view line = platform::fatal_diagnostic(buffer);
        EXPECT_EQ(line.size(), buffer.size());
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
}

// The platform's start-up has installed its terminate handler in this
// process too, since the test links the same platform layer.
void throw_logic_error() { throw std::logic_error("broken invariant"); }
// The exception cannot leave a noexcept function, so std::terminate runs with it still current.
void throw_through_noexcept() noexcept { throw_logic_error(); }

TEST(FatalDeathTest, TerminateWritesTheDiagnosticAndExitsWithTwo)
{
    EXPECT_EXIT(std::terminate(), testing::ExitedWithCode(2),
                "^triangle_report: fatal error: terminate called without an active exception\n$");
    EXPECT_EXIT(throw_through_noexcept(), testing::ExitedWithCode(2),
                "^triangle_report: fatal error: broken invariant\n$");
}

} // namespace
