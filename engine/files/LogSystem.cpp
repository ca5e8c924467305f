/*
 * Writes the run's text log and reports failed assertions. Each CLogSystem method builds an entry
 * with Format and passes it to Append, which turns it into UTF-8 through ToLogText and adds it to
 * that object's file; LogLine reaches the same path through g_logSystem and does nothing while
 * that is null. The first object constructed registers itself there and also receives the text of
 * message boxes. WriteLine opens and closes the file for every entry, so earlier entries are
 * already handed to the system if the program crashes. LogAssert writes to a file of its own and
 * needs no log object.
 */
#include "engine/files/LogSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/CodePage.h"
#include "platform/Debugger.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/SysTime.h"
#include "platform/TextEncoding.h"

namespace {

CLogSystem* g_logSystem = nullptr;

void WriteLine(const std::string& fileName, const char* mode, const std::string& line)
{
    std::FILE* file = Sys::OpenFile(fileName, mode);
    if (!file) return;   // the log never reports its own failures
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

// The attribute makes the compiler check arguments against the format; it stands on a separate
// declaration because GCC does not accept it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // The result is the length the full text needed, not what was stored: for 5000 bytes the
    // buffer keeps 4095 and the last of them becomes the line end.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text(buffer);
    // A cut entry still ends its line, so the next entry starts on its own.
    if (length >= static_cast<int>(sizeof buffer) && format[0] != '\0' && format[std::strlen(format) - 1] == '\n')
        text.back() = '\n';
    return text;
}

// Passing null to %s is undefined, so null text is logged as empty.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        // These bounds apply to the second byte only, where overlong forms, surrogates and values
        // above U+10FFFF show; later bytes take the full 80 to BF. For example, E0 80 80 fails
        // because E0 needs at least A0 next.
        unsigned char low = 0x80, high = 0xbf;
        if (lead < 0x80) length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf) length = 2;
        else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is malformed, and the loop below must not read
        // past it.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf)) return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::string ToLogText(const std::string& text)
{
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // UTF-8 is tested before the code page is applied, or text already in UTF-8 would be converted
    // twice. The GBK pair C4 E3 fails the test, since E3 cannot follow C4, and is converted.
    if (ascii || IsUtf8(text)) return text;
    const Sys::CodePage page = TextCodePageIsBig5() ? Sys::CodePage::Big5 : Sys::CodePage::Gbk;
    // The game's names part Latin words with the ideographic space (their
    // tables hold no blanks); the log writes them as the screen shows them.
    std::u16string wide = Sys::ToUtf16(text, page);
    NarrowLatinBlanks(wide);
    return Sys::Utf16ToUtf8(wide);
}

namespace {

void LogMessageBox(const Sys::MessageBoxRequest& request)
{
    if (CLogSystem* log = GetLogSystem())
        log->Log(Format("MessageBox %s: %s", request.caption.empty() ? "Error" : request.caption.c_str(),
                        request.text.c_str()).c_str());
}

} // namespace

CLogSystem* GetLogSystem()
{
    return g_logSystem;
}

CLogSystem::CLogSystem() : m_startTick(Sys::GetTickCount())
{
    // A fresh data root's bin/ has no log folder yet; without it every
    // entry of the run would be dropped.
    Sys::MakeDirectory("log");
    // Mode "w" empties a file left under the same name; Append then only adds to it.
    WriteLine(GetFileName(), "w", "====Start LogSystem====\n");
    if (!g_logSystem) {
        g_logSystem = this;
        Sys::SetMessageBoxObserver(LogMessageBox);
    }
}

CLogSystem::~CLogSystem()
{
    // An object that was not registered leaves the registered one and its observer in place.
    if (g_logSystem == this) {
        Sys::SetMessageBoxObserver(nullptr);
        g_logSystem = nullptr;
    }
    Append("====ShutDown LogSystem====\n");
}

std::string CLogSystem::GetFileName() const
{
    char name[256];
    std::snprintf(name, sizeof name, "log/log%d.txt", static_cast<int>(m_startTick));
    return name;
}

void CLogSystem::Append(const std::string& line)
{
    WriteLine(GetFileName(), "a", ToLogText(line));
}

void CLogSystem::Log(const char* text)
{
    Append(Format("[Log] : %s\n", OrEmpty(text)));
}

void CLogSystem::LogId(const char* text, int id)
{
    Append(Format("[Log id(%d)] : %s\n", id, OrEmpty(text)));
}

void CLogSystem::LogFileLine(const char* text, int line, const char* sourceFile)
{
    Append(Format("[Log](File=%s, Line=%d) : %s\n", OrEmpty(sourceFile), line, OrEmpty(text)));
}

void CLogSystem::LogIdFileLine(const char* text, int id, int line, const char* sourceFile)
{
    Append(Format("[Log id(%d)] (File=%s, Line=%d) : %s\n", id, OrEmpty(sourceFile), line, OrEmpty(text)));
}

void LogLine(const char* format, ...)
{
    CLogSystem* log = GetLogSystem();
    if (!log) return;
    // Text is cut here at 4095 bytes, and Log cuts again once its prefix and line end are added,
    // so at most 4086 bytes of it reach the file.
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log->Log(buffer);
}

void LogAssert(const char* sourceFile, int line, const char* expression, const char* message)
{
    char date[9];
    char time[9];
    Sys::GetDateText(date);
    Sys::GetTimeText(time);
    const std::string report = message
        ? Format("\n\ntime:%s-%s\t%s\t%s\nfilename:%s\tline:%d\n", date, time, OrEmpty(expression), message,
                 OrEmpty(sourceFile), line)
        : Format("\n\ntime:%s-%s\t%s\nfilename:%s\tline:%d\n", date, time, OrEmpty(expression), OrEmpty(sourceFile),
                 line);
    // Written before the box opens, so the report is kept whichever button ends the wait.
    WriteLine("AssertLog.txt", "a", report);

    switch (Sys::ShowMessageBox(report, "LOGLOGASSERT()----error", Sys::MessageBoxButtons::AbortRetryIgnore,
                                Sys::MessageBoxIcon::Error)) {
    case Sys::MessageBoxResult::Abort:
        // A failed assertion that ends the program is a failure, whatever the
        // user pressed: the status says so.
        std::exit(3);
    case Sys::MessageBoxResult::Retry:
        Sys::BreakIntoDebugger();
        break;
    // Ignore returns to the caller, which runs on past the failed assertion.
    default:
        break;
    }
}
