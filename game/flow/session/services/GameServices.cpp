/*
 * Holds one static object of each service class and two tables pointing to them: a constant one
 * with the program's own services, and the one in use, which starts as its copy.
 */
#include "game/flow/session/services/GameServices.h"

#include "game/flow/session/services/CombatServices.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/SaveServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"

namespace {

CGameLife g_life;
CPlayServices g_play;
CSaveServices g_saves;
CScreenServices g_screen;
CCombatServices g_combat;
CMapServices g_maps;
CEffectServices g_effects;
CRoleServices g_roles;
CHeroServices g_hero;
CStoryServices g_story;

const CGameServices g_program{&g_life,    &g_play,    &g_saves, &g_screen, &g_combat,
                              &g_maps,    &g_effects, &g_roles, &g_hero,   &g_story};
CGameServices g_installed = g_program;

} // namespace

const CGameServices& ProgramGameServices() { return g_program; }
const CGameServices& GetGameServices() { return g_installed; }
// The whole table is copied, null pointers included; to replace one interface, start from a copy
// of ProgramGameServices(). References from GetGameServices() see the change at once.
void SetGameServices(const CGameServices* services) { g_installed = services ? *services : g_program; }
