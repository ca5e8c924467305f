// The run's log for a test: made in the working folder's "log" folder (made
// when missing) for the object's life; Text() reads what was logged.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/LogSystem.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

class OwnLog {
public:
    OwnLog() : m_folder((std::filesystem::create_directories("log"), std::filesystem::current_path().string())),
               m_log(std::make_unique<CLogSystem>()) {}
    std::string Text() const { return ReadFileBytes(m_folder + "/" + m_log->GetFileName()); }
    // How many times the text was logged.
    size_t Count(const std::string& text) const
    {
        const std::string lines = Text();
        size_t count = 0;
        for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + text.size())) ++count;
        return count;
    }

private:
    std::string m_folder;
    std::unique_ptr<CLogSystem> m_log;
};

} // namespace TestSupport
