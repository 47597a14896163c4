// A printf-style formatter for the two directives the program uses, "%d"
// and "%Nf", that formats a whole line into a caller's buffer. It never
// touches the operating system, and a format text whose directives do not
// match its arguments is rejected at compile time.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace platform {

// The largest line any accepted format text can produce.
inline constexpr std::size_t line_capacity = 1024;

enum class conversion {
    integer, // "%d": a signed 32-bit integer in decimal
    fixed,   // "%f": a double in fixed point with six decimals
};

// One step of a format text: the literal bytes up to the next directive,
// the directive itself, and what follows it.
struct section {
    std::string_view literal;
    bool has_directive = false;
    bool valid = true;
    conversion kind = conversion::integer;
    std::size_t width = 0;
    std::string_view rest;
};

// Splits off the literal text and the first directive of `text`. A
// directive is '%', an optional width without a leading zero, then 'd' or
// 'f'; anything else after a '%' makes the section invalid.
constexpr section next_section(std::string_view text) noexcept
{
    section s;
    const std::size_t percent = text.find('%');
    if (percent == std::string_view::npos) {
        s.literal = text;
        return s;
    }
    s.literal = text.substr(0, percent);
    s.has_directive = true;
    std::size_t pos = percent + 1;
    if (pos < text.size() && text[pos] == '0') {
        s.valid = false; // a zero-fill flag is not supported
        return s;
    }
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        s.width = s.width * 10 + static_cast<std::size_t>(text[pos] - '0');
        if (s.width > line_capacity) {
            s.valid = false;
            return s;
        }
        ++pos;
    }
    if (pos == text.size() || (text[pos] != 'd' && text[pos] != 'f')) {
        s.valid = false;
        return s;
    }
    s.kind = text[pos] == 'd' ? conversion::integer : conversion::fixed;
    s.rest = text.substr(pos + 1);
    return s;
}

// The directive that takes an argument of type T, if any.
template <typename T>
inline constexpr bool takes_integer = std::is_same_v<T, std::int32_t>;
template <typename T>
inline constexpr bool takes_fixed = std::is_same_v<T, double>;

// Longest text of one conversion before padding: "-2147483648", and a
// sign, 309 integer digits, the point and six decimals for the largest
// double.
inline constexpr std::size_t max_integer_chars = 11;
inline constexpr std::size_t max_fixed_chars = 317;

// Called only when a check fails; being non-constexpr it turns the failed
// check into a compile error that names the fault.
void format_text_does_not_match_its_arguments();
void formatted_line_may_not_fit_the_buffer();

// A format text checked at compile time against the argument types, and
// split there into its directives, so that formatting only copies.
template <typename... Args>
class format_string {
public:
    template <std::size_t N>
    consteval format_string(const char (&text)[N])
    {
        std::string_view rest(text, N - 1);
        std::size_t longest = 0;
        bool matches = true;
        std::size_t index = 0;
        [[maybe_unused]] auto check_one = [&]<typename T>() {
            const section s = next_section(rest);
            directives_[index++] = s;
            if (!s.has_directive || !s.valid) {
                matches = false;
                return;
            }
            const bool integer = s.kind == conversion::integer;
            matches = matches && (integer ? takes_integer<T> : takes_fixed<T>);
            const std::size_t chars = integer ? max_integer_chars : max_fixed_chars;
            longest += s.literal.size() + (s.width > chars ? s.width : chars);
            rest = s.rest;
        };
        (check_one.template operator()<Args>(), ...);
        if (!matches || next_section(rest).has_directive) {
            format_text_does_not_match_its_arguments();
        }
        if (longest + rest.size() > line_capacity) {
            formatted_line_may_not_fit_the_buffer();
        }
        tail_ = rest;
    }

    // One section for each argument, in order: its literal text and field.
    [[nodiscard]] constexpr const std::array<section, sizeof...(Args)>& directives() const noexcept
    {
        return directives_;
    }
    // The literal text after the last directive.
    [[nodiscard]] constexpr std::string_view tail() const noexcept { return tail_; }

private:
    std::array<section, sizeof...(Args)> directives_{};
    std::string_view tail_;
};

// Appends to a buffer whose size the format check has already proven big
// enough for every line.
class line_writer {
public:
    explicit line_writer(std::span<char, line_capacity> out) noexcept : out_(out) {}

    void append(std::string_view bytes) noexcept
    {
        if (bytes.empty()) {
            return;
        }
        std::memcpy(out_.data() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }

    // Right-aligns `text` in a field of `width` characters, filling with
    // spaces; a longer text is written in full.
    void append_padded(std::string_view text, std::size_t width) noexcept
    {
        if (text.size() < width) {
            std::memset(out_.data() + size_, ' ', width - text.size());
            size_ += width - text.size();
        }
        append(text);
    }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }

private:
    std::span<char, line_capacity> out_;
    std::size_t size_ = 0;
};

inline void convert(line_writer& out, std::size_t width, std::int32_t value) noexcept
{
    std::array<char, max_integer_chars> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append_padded({digits.data(), result.ptr}, width);
}

// Six decimals of the double's exact value, an exact tie going to the even
// digit; a NaN is "NaN" whatever its sign bit.
inline void convert(line_writer& out, std::size_t width, double value) noexcept
{
    if (std::isnan(value)) {
        out.append_padded("NaN", width);
        return;
    }
    std::array<char, max_fixed_chars> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, 6);
    out.append_padded({digits.data(), result.ptr}, width);
}

// Formats `text` with `args` into `out` and returns the number of bytes.
template <typename... Args>
std::size_t format_to(std::span<char, line_capacity> out,
                      format_string<std::type_identity_t<Args>...> text, Args... args) noexcept
{
    line_writer writer(out);
    const section* directive = text.directives().data();
    [[maybe_unused]] auto convert_one = [&](auto value) {
        writer.append(directive->literal);
        convert(writer, directive->width, value);
        ++directive;
    };
    (convert_one(args), ...);
    writer.append(text.tail());
    return writer.size();
}

} // namespace platform
