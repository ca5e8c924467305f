// Bounded printf-style formatting of formats that come from data files.
//
// A format from a text table is never handed to vsprintf: each conversion is
// checked against the argument actually passed in its place. A conversion
// whose argument is missing or of another kind (a "%s" given a number, a
// "%n", a "*" width) is copied to the output literally, and the arguments
// after it keep their places. Length modifiers are accepted and ignored:
// the argument's own kind decides. The output always ends with a zero and
// never exceeds the buffer; longer texts are cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

struct FormatArg {
    enum Kind : uint8_t { Int, Double, String };
    Kind kind = Int;
    long long i = 0;
    double d = 0.0;
    const char* s = nullptr;
};

template <class T>
FormatArg MakeFormatArg(const T& value)
{
    FormatArg arg;
    if constexpr (std::is_same_v<T, std::string>) {
        arg.kind = FormatArg::String;
        arg.s = value.c_str();
    } else if constexpr (std::is_convertible_v<T, const char*>) {
        arg.kind = FormatArg::String;
        arg.s = value;
    } else if constexpr (std::is_floating_point_v<T>) {
        arg.kind = FormatArg::Double;
        arg.d = static_cast<double>(value);
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "only numbers and texts can be formatted");
        arg.kind = FormatArg::Int;
        arg.i = static_cast<long long>(value);
    }
    return arg;
}

// Returns the length written (without the terminator). A size of 0 writes
// nothing.
size_t FormatChecked(char* out, size_t size, const char* format, const FormatArg* args, size_t count);
