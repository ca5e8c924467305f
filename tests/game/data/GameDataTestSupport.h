// Fills a game-data manager from tables given as text, the way the files
// are read, and keeps the report of what was wrong with them.
#pragma once
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataTableLoader.h"

class GameDataFromText {
public:
    GameDataFromText() : loader(manager, registry) {}

    using Reader = void (CGameDataTableLoader::*)(CTextTableReader&);
    GameDataFromText& Read(Reader read, const std::string& text)
    {
        CTextTableReader table;
        table.OpenFromString(text);
        (loader.*read)(table);
        return *this;
    }
    const std::vector<std::string>& Report()
    {
        loader.CheckReferences();
        return loader.GetReport().Lines();
    }

    CConfigFile registry;
    CGameDataManager manager;
    CGameDataTableLoader loader;
};
