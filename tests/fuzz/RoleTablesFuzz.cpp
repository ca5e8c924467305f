// Feeds arbitrary bytes as a table text to the readers of the role and scene
// tables: the decoration templates and placements (then builds the
// decorations), a role's action table and the non-player characters'
// dialog table. None may read out of bounds, hang or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/TextTableReader.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CTextTableReader table;
    {
        CSceneObjManager scene;
        table.OpenFromString(text);
        scene.ReadSceneObjList(table);
        table.OpenFromString(text);
        scene.ReadMapSceneObjects(table);
        scene.CreateSpriteObject();
        if (!scene.GetPlacements().empty()) scene.RemoveSceneObj(scene.GetPlacements().front().code);
    }
    {
        CNPCRole role;
        table.OpenFromString(text);
        role.ReadActions(table);
        for (const auto& action : role.GetActions()) role.GetActionSpeed(action.first);
    }
    {
        CRoleManager roles;
        table.OpenFromString(text);
        roles.ReadNPCDialogList(table);
        for (const auto& entry : roles.GetNPCDialogs()) roles.StartNPCDialog(entry.first);
    }
    return 0;
}
