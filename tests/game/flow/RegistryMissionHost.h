// The missions' host of a game without its window: the mission tables are
// found through the game configuration's resource registry.
#pragma once

#include <string>

#include "game/flow/config/GameConfig.h"
#include "script/MissionHost.h"

struct RegistryMissionHost : CMissionHost {
    std::string GetResourceString(const std::string& key) const override
    {
        std::string file;
        GetGameConfig()->GetResourceFile().GetStringTo(key, file);
        return file;
    }
};
