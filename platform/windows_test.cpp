#include "platform/windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <float.h>

namespace {

using platform::windows::ends_run;
using platform::windows::to_utf16;

TEST(ConsoleControl, OnlyCtrlCAndCtrlBreakEndTheRun)
{
    const struct {
        DWORD event;
        bool ends;
    } cases[] = {
        {CTRL_C_EVENT, true},
        {CTRL_BREAK_EVENT, true},
        // Closing the console, logging off and shutting down are left to
        // the default handler.
        {CTRL_CLOSE_EVENT, false},
        {CTRL_LOGOFF_EVENT, false},
        {CTRL_SHUTDOWN_EVENT, false},
        {3, false}, // unused by Windows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ends_run(c.event), c.ends) << "event " << c.event;
    }
}

std::optional<std::vector<wchar_t>> convert(std::string_view utf8, std::size_t room = 16)
{
    std::vector<wchar_t> out(room);
    const auto units = to_utf16(utf8, out);
    if (!units) {
        return std::nullopt;
    }
    out.resize(*units);
    return out;
}

TEST(ConsoleText, ConvertsUtf8ToUtf16)
{
    const struct {
        std::string_view utf8;
        std::vector<wchar_t> utf16;
    } cases[] = {
        {"", {}},
        {"a == 3\n", {L'a', L' ', L'=', L'=', L' ', L'3', L'\n'}},
        // Two bytes: the report's Cyrillic Ve.
        {"\xD0\x92\x31", {0x0412, L'1'}},
        // Three bytes: a box-drawing character and the euro sign.
        {"\xE2\x95\xA8\xE2\x82\xAC", {0x2568, 0x20AC}},
        // Four bytes become a surrogate pair.
        {"\xF0\x9D\x94\xB8!", {0xD835, 0xDD38, L'!'}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convert(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    }
}

TEST(ConsoleText, RejectsWhatIsNotUtf8)
{
    const std::string_view cases[] = {
        "\x80",             // a continuation byte alone
        "\xD0",             // a sequence cut short at the end
        "\xD0 ",            // a sequence cut short by an ASCII byte
        "\xC0\xAF",         // an overlong '/'
        "\xED\xA0\x80",     // a surrogate encoded on its own
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",
        "ok \xD0\x92\x92", // a valid start does not save the rest
    };
    for (const auto utf8 : cases) {
        EXPECT_EQ(convert(utf8), std::nullopt) << testing::PrintToString(utf8);
    }
}

TEST(ConsoleText, RejectsTextThatDoesNotFit)
{
    EXPECT_EQ(convert("\xD0\x92\xD0\x92", 2), (std::vector<wchar_t>{0x0412, 0x0412}));
    EXPECT_EQ(convert("\xD0\x92\xD0\x92", 1), std::nullopt);
    // Half a surrogate pair is no help either.
    EXPECT_EQ(convert("\xF0\x9D\x94\xB8", 1), std::nullopt);
}

#if defined(__i386__)
TEST(StartUp, RoundsX87ResultsToDoubles)
{
    // Still so once the run-time library has finished its own start-up.
    EXPECT_EQ(_controlfp(0, 0) & _MCW_PC, static_cast<unsigned>(_PC_53));
}
#endif

} // namespace
