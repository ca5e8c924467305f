// CGameLife: making the managers of a game (each only when absent) and
// ending them with the game. Part of CGameServices.
#pragma once

class CGameLife {
public:
    virtual ~CGameLife() = default;
    // The role manager, the 2-D screen effects, the scene-object manager,
    // the schedules, the event records, the AI factory, the combat director
    // and the story flags.
    virtual void CreateStateAndWorldManagers();
    virtual void CreateGameData();
    virtual void CreateMissions();
    virtual void CreateAttacksAndBullets();
    // After the map manager went: everything else a game leaves behind.
    virtual void DestroyGameManagers();
};

// Deletes the managers a game makes and leaves for the next game (the
// schedules, event records, AI factory, combat director, missions, attacks
// and bullets), each only when it exists: the program's end.
void DeleteLastingGameManagers();
