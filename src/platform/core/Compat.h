#pragma once
// The few C++20 library pieces that the browser's toolchain (clang 14 with its libc++) lacks,
// in one form that both builds take: floating-point from_chars, bit_cast and <coroutine>.
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace hh::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace hh::coro
#else
#include <experimental/coroutine>
namespace hh::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace hh::coro
#endif

namespace hh {

// std::from_chars for integers, and for float and double where the library has it; elsewhere
// strtod on the same text, refusing what from_chars refuses (leading blanks or '+', hex).
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>) {
        const bool refused = first == last || *first == '+' || *first == ' ' || *first == '\t' ||
                             (last - first > 1 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'));
        if (refused) return {first, std::errc::invalid_argument};
        const std::string text(first, last);  // strtod needs the end marked
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        value = static_cast<T>(parsed);
        return {first + (end - text.c_str()), std::errc{}};
    } else
#endif
        return std::from_chars(first, last, value);
}

// std::bit_cast where the library has it.
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
#endif
}

}  // namespace hh
