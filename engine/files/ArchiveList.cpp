#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"

int RegisterArchiveList(CPackFileSystem& fs, const std::string& listPath, const std::string& settingsPath,
                        std::vector<std::string>* problems)
{
    // Only the password is looked for: the settings' other keys are not
    // kept, and how the reading fell short is the settings' own read's to
    // log, a file that does not open or is too large to read included. The
    // password is found wherever it stands.
    CConfigFile settings;
    CConfigFile::ReadBounds bounds;
    bounds.mostKeys = 0;
    bounds.keptKeys = {kArchivePasswordKey};
    settings.SetReadBounds(std::move(bounds));
    std::string password;
    const bool read = settings.Load(settingsPath, true) && !settings.Refused();
    if (read && settings.GetStringTo(kArchivePasswordKey, password))
        fs.SetArchivePassword(password);
    else if (read)
        LogLine("No %s in %s: encrypted archive entries will not open", kArchivePasswordKey, settingsPath.c_str());

    CTextTableReader list(listPath);
    if (!list.IsOpen()) {
        LogLine("Archive list %s not read: %s", listPath.c_str(), list.GetOpenError().c_str());
        if (problems) problems->push_back(list.GetOpenError());
        return 0;
    }
    int registered = 0;
    std::string archive;
    while (list.ReadRow()) {
        if (!list.GetColumn(0, archive)) continue;
        if (fs.AddArchive(archive))
            ++registered;
        else if (problems)
            problems->push_back(fs.GetLastError());
    }
    return registered;
}
