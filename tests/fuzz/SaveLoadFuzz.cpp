// A save slot loaded into a running game over the sample data. The input is
// laid over a save of that very game (byte by byte, exclusive or; what goes
// beyond it is appended), so that most inputs read as saves and reach the
// rebuild: the hero, the roles and their facing, the items, the map state,
// the spawners, the music and the scripts' variables. A load either
// refuses the slot or rebuilds a game that then plays on for a few frames.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "tests/fuzz/FuzzSampleGame.h"
#include "tests/fuzz/SaveFileFuzzInput.h"

namespace {

constexpr int32_t kSlot = 9;

std::string SlotPath(const FuzzSample::Game& game)
{
    return game.folder + "/Save/ZOLT" + std::to_string(kSlot) + ".sav";
}

// The running game saved, as a fuzz input (without the thumbnail).
std::string SaveOfTheGame(FuzzSample::Game& game)
{
    CSaveManager* saves = GetSaveManager();
    FuzzCheck(saves != nullptr);
    saves->SaveGame(kSlot);
    saves->FinishSlotWrites();
    std::ifstream in(SlotPath(game), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FuzzCheck(!file.empty());
    return CompactSaveFile(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSample::Game* game = new FuzzSample::Game(true);
    game->Enter();
    static const std::string base = SaveOfTheGame(*game);
    if (++game->runs % 100 == 0) game->StartArea();
    std::string input = base;
    for (size_t i = 0; i < size; ++i) {
        if (i < input.size())
            input[i] = static_cast<char>(input[i] ^ static_cast<char>(data[i]));
        else
            input.push_back(static_cast<char>(data[i]));
    }
    const std::string file = ExpandSaveInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::ofstream(SlotPath(*game), std::ios::binary | std::ios::trunc) << file;
    CSaveManager* saves = GetSaveManager();
    FuzzCheck(saves != nullptr);
    saves->ReadSlotHeaders();
    saves->SetLoadSlot(kSlot);
    const bool loaded = saves->LoadGame();
    FuzzCheck(saves->GetLoadSlot() == -1);
    if (loaded) {
        const CRoleManager* roles = GetRoleManager();
        FuzzCheck(roles && roles->GetMainRole());
        FuzzCheck(roles->GetRoles().size() <= CRoleManager::kMaxRoles);
        // A load takes no array past its bound, plays on in a state the
        // game saves in, on the map of the slot's header, with a hero alive.
        for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i)
            FuzzCheck(size_t(CountOf(saves->GetBlock(), SaveArray(i))) <= CSaveManager::MostLoaded(SaveArray(i)));
        const CGameStateController* play = GetGameStateController();
        FuzzCheck(!play || play->GetState() == CGameStateController::kFreePlay ||
                  play->GetState() == CGameStateController::kBattle);
        const CGameConfig* config = GetGameConfig();
        FuzzCheck(config && config->GetMaps().count(saves->GetSlotHeader(kSlot).mapId) == 1);
        const CMapManager* maps = GetMapManager();
        FuzzCheck(!maps || maps->GetCurrentMapId() == saves->GetSlotHeader(kSlot).mapId);
        FuzzCheck(roles->GetMainRole()->GetHP() >= 1 || roles->GetMainRole()->GetMaxHP() < 1);
        // The dialog locks a load takes are what the game holds.
        const CGameArea* area = GetGameArea();
        FuzzCheck(!area || area->GetLockMapDialogs().size() <= CGameArea::kMostLockMapDialogs);
    }
    for (int frame = 0; frame < 3; ++frame) game->Step(50);
    game->Leave();
    return 0;
}
