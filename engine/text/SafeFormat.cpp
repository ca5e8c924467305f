/*
 * Walks a format once from left to right, copying plain runs and rebuilding each conversion as a
 * small directive of its own, which snprintf gets only when the next argument has the matching
 * kind. FormatChecked holds the read position and the argument index; Output holds the write
 * position and does the cutting, so the branches need not check the room left. A conversion that
 * fails a check ends in one shared place that copies its source text.
 */
#include "engine/text/SafeFormat.h"

#include <cstdio>
#include <cstring>

namespace {

class Output {
public:
    Output(char* out, size_t size) : m_out(out), m_size(size) {}
    void Append(const char* text, size_t length)
    {
        if (m_size == 0) return;
        // m_length stays at most m_size - 1, so this cannot wrap below zero, and one byte is kept
        // for the terminator: with size 8 and 5 written, 2 more fit.
        const size_t room = m_size - 1 - m_length;
        const size_t n = length < room ? length : room;
        std::memcpy(m_out + m_length, text, n);
        m_length += n;
        m_out[m_length] = '\0';
    }
    size_t Length() const { return m_length; }

private:
    char* m_out;
    size_t m_size;
    size_t m_length = 0;
};

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLength(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't'; }

} // namespace

size_t FormatChecked(char* out, size_t size, const char* format, const FormatArg* args, size_t count)
{
    Output output(out, size);
    if (size > 0) out[0] = '\0';
    if (!format) return 0;
    size_t next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* run = p;
            while (*p && *p != '%') ++p;
            output.Append(run, static_cast<size_t>(p - run));
            continue;
        }
        if (p[1] == '%') {
            output.Append("%", 1);
            p += 2;
            continue;
        }
        // One conversion: % flags width .precision length conversion. Widths
        // and precisions are kept to two digits so a data file cannot ask
        // for a huge padding.
        const char* start = p++;
        std::string directive = "%";
        bool usable = true;
        while (IsFlag(*p)) directive += *p++;
        int digits = 0;
        // Surplus digits are still consumed, so that p ends behind the whole conversion and the
        // literal copy shows all of it. Zeros in front were taken as flags and do not count:
        // "%010d" has the width 10.
        while (IsDigit(*p)) {
            directive += *p++;
            if (++digits > 2) usable = false;
        }
        if (*p == '*') usable = false, ++p;
        if (*p == '.') {
            directive += *p++;
            digits = 0;
            while (IsDigit(*p)) {
                directive += *p++;
                if (++digits > 2) usable = false;
            }
            if (*p == '*') usable = false, ++p;
        }
        while (IsLength(*p)) ++p;
        const char conversion = *p;
        if (conversion) ++p;

        const FormatArg* arg = next < count ? &args[next] : nullptr;
        char piece[128];
        // Stays negative unless a case below prints, which is how a mismatch is recognised after
        // the switch.
        int written = -1;
        if (usable && arg) {
            switch (conversion) {
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
                if (arg->kind == FormatArg::Int) {
                    // The argument is a long long, so the directive gets ll whatever modifier the
                    // format had: "%hd" becomes "%lld" and 70000 prints in full.
                    directive += (conversion == 'c') ? "c" : std::string("ll") + conversion;
                    if (conversion == 'c')
                        written = std::snprintf(piece, sizeof piece, directive.c_str(), static_cast<int>(arg->i));
                    else
                        written = std::snprintf(piece, sizeof piece, directive.c_str(), arg->i);
                }
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
                if (arg->kind == FormatArg::Double) {
                    directive += conversion;
                    written = std::snprintf(piece, sizeof piece, directive.c_str(), arg->d);
                }
                break;
            case 's':
                if (arg->kind == FormatArg::String) {
                    // The text itself may be long: append it directly, with
                    // the padding and precision rules of printf done by hand
                    // only for the plain form, which is all the data uses.
                    if (directive == "%") {
                        const char* text = arg->s ? arg->s : "(null)";
                        output.Append(text, std::strlen(text));
                        // Zero, not negative: the text is already out, and the common tail only
                        // has to step to the next argument.
                        written = 0;
                        piece[0] = '\0';
                    } else {
                        directive += 's';
                        written = std::snprintf(piece, sizeof piece, directive.c_str(), arg->s ? arg->s : "(null)");
                    }
                }
                break;
            default:
                break;
            }
        }
        if (written < 0) {
            // Not printable with what was passed: shown as it stands.
            output.Append(start, static_cast<size_t>(p - start));
            // A mismatched argument is used up too: "%d %s" given two texts prints "%d" and then
            // the second text.
            if (arg) ++next;
            continue;
        }
        ++next;
        // snprintf returns the length it wanted: a result of 161 characters was cut to 127 in
        // piece, and only those may be copied.
        const size_t n = static_cast<size_t>(written) < sizeof piece ? static_cast<size_t>(written) : sizeof piece - 1;
        output.Append(piece, n);
    }
    return output.Length();
}
