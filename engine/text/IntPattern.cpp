/*
 * Checks the pattern by hand before snprintf sees it, so the one integer passed always meets
 * exactly one integer conversion.
 */
#include "engine/text/IntPattern.h"

#include <cctype>
#include <cstdio>

bool FormatIntPattern(const std::string& pattern, int32_t value, std::string& out)
{
    size_t conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        ++conversions;
        // At most two digits are skipped: "%03d" reaches the d and passes, "%123d" stops at the 3
        // and fails.
        size_t j = i + 1;
        while (j < pattern.size() && j < i + 3 && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i')) return false;
    }
    if (conversions != 1) return false;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), pattern.c_str(), value);
    out = buffer;
    return true;
}
