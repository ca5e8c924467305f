// Formatting a file-name pattern from a data file with one integer: only a
// pattern that holds exactly one integer conversion ("%d" or "%i", with a
// zero-padded width of at most two digits; "%%" stands for itself) is
// formatted, so that a data file never decides what the formatting reads.
#pragma once
#include <cstdint>
#include <string>

// True, with the formatted text in `out`, when the pattern is such a
// pattern; false (and `out` untouched) otherwise.
bool FormatIntPattern(const std::string& pattern, int32_t value, std::string& out);
