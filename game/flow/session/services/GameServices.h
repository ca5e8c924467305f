// CGameServices: the calls the running game (game area, game window, cursor
// picker, game-over screen) makes into the managers around it, split by the
// part of the game that answers. Each interface stands for one group of
// managers and holds only the calls the game flow makes into it; its
// virtual bodies are the program's own and reach the real managers (doing
// nothing where a manager does not exist). A manager's new ability belongs
// to that manager; its interface here grows only when the game flow itself
// starts to call it.
//
// Tests replace one interface or all of them (a recorder of one game step
// implements them all and notes the calls in order).
//
// Main thread only.
#pragma once

class CGameLife;
class CPlayServices;
class CSaveServices;
class CScreenServices;
class CCombatServices;
class CMapServices;
class CEffectServices;
class CRoleServices;
class CHeroServices;
class CStoryServices;

struct CGameServices {
    CGameLife* life = nullptr;             // making and ending a game's managers
    CPlayServices* play = nullptr;         // play state, game clock, loading bar
    CSaveServices* saves = nullptr;        // save slots and the play clock
    CScreenServices* screen = nullptr;     // application, engine, cursor and screens
    CCombatServices* combat = nullptr;     // game data, rage, combat director, attacks, bullets
    CMapServices* maps = nullptr;          // maps, connections, map camera
    CEffectServices* effects = nullptr;    // 2-D screen effects and 3-D effects
    CRoleServices* roles = nullptr;        // roles, scene objects, AI parameters
    CHeroServices* hero = nullptr;         // the hero and its party
    CStoryServices* story = nullptr;       // scripts, story, dialogs, flags, schedules, missions
};

// The program's own services.
const CGameServices& ProgramGameServices();
// The installed services; the program's own while none is installed.
const CGameServices& GetGameServices();
// Installs a copy; null restores the program's own.
void SetGameServices(const CGameServices* services);
