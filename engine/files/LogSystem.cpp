#include "engine/files/LogSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Debugger.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/SysTime.h"

namespace {

CLogSystem* g_logSystem = nullptr;

void WriteLine(const std::string& fileName, const char* mode, const std::string& line)
{
    std::FILE* file = Sys::OpenFile(fileName, mode);
    if (!file) return;   // the log never reports its own failures
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text(buffer);
    // A cut entry still ends its line, so the next entry starts on its own.
    if (length >= static_cast<int>(sizeof buffer) && format[0] != '\0' && format[std::strlen(format) - 1] == '\n')
        text.back() = '\n';
    return text;
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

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
    WriteLine(GetFileName(), "w", "====Start LogSystem====\n");
    if (!g_logSystem) {
        g_logSystem = this;
        Sys::SetMessageBoxObserver(LogMessageBox);
    }
}

CLogSystem::~CLogSystem()
{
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
    WriteLine(GetFileName(), "a", line);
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
    default:
        break;
    }
}
