// The text log of one run, the assertion report, and the code-page services
// of the engine layer.
//
// The log is "log/log%d.txt" named by the system tick at creation, its
// folder made when missing; every entry opens, appends one line and closes
// the file, so nothing logged is lost in a crash. There are no levels. A
// failure to write is silent.
//
// The file is UTF-8 throughout. Entries come as the game's texts, GBK (BIG5
// on a traditional-Chinese system), and are converted on the way in; an
// entry that already is well-formed UTF-8 (an engine's message, a path of
// the system) is kept as it is.
#pragma once
#include <cstdint>
#include <string>

class CLogSystem {
public:
    CLogSystem();
    ~CLogSystem();
    CLogSystem(const CLogSystem&) = delete;
    CLogSystem& operator=(const CLogSystem&) = delete;

    void Log(const char* text);
    void LogId(const char* text, int id);
    void LogFileLine(const char* text, int line, const char* sourceFile);
    void LogIdFileLine(const char* text, int id, int line, const char* sourceFile);

    uint32_t GetStartTick() const { return m_startTick; }
    std::string GetFileName() const;

private:
    void Append(const std::string& line);

    uint32_t m_startTick = 0;
};

// An entry's text as the log writes it: UTF-8 (see above).
std::string ToLogText(const std::string& text);

// The one log; null outside its life.
CLogSystem* GetLogSystem();

// Logs through the one log when it exists (printf-style, bounded).
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the report to "AssertLog.txt" and asks Abort / Retry / Ignore.
// Abort ends the process with a non-zero status; Retry raises SIGTRAP when a
// debugger is attached; Ignore returns.
void LogAssert(const char* sourceFile, int line, const char* expression, const char* message);

#define VY_ASSERT(expr, msg) \
    do { if (!(expr)) LogAssert(__FILE__, __LINE__, #expr, (msg)); } while (0)
