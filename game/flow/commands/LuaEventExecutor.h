// CLuaEventExecutor: the script command object. Scripts reach it as the
// global "MyEventExecutor", an object of the Lua class "CEventExecutor";
// each command is a thin, synchronous call into the running game. The
// application creates the one instance at start-up and deletes it at exit.
//
// Main thread only (commands run inside a script call).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

struct lua_State;

class CLuaEventExecutor {
public:
    CLuaEventExecutor();
    ~CLuaEventExecutor();
    CLuaEventExecutor(const CLuaEventExecutor&) = delete;
    CLuaEventExecutor& operator=(const CLuaEventExecutor&) = delete;

    // Chooses the game window's loading picture (when the game window
    // exists), then asks the game area to change to the map. False when
    // the change is refused (a map the map list lacks, one map too many of
    // maps that send on to the next as they are entered, another map than
    // the one a saved game waits to be loaded on) or there is no running
    // game.
    bool ChangeMap(int32_t mapId, int32_t loadingImage);
    // The same picture choice, then the hero goes to the map connection
    // (on this map or another one). False when refused as the game area's
    // GoToMapConnect tells, or without a running game.
    bool GoToMapConnect(int32_t connection, int32_t loadingImage);
    void AddLog(const char* text);
    // -1 without a map manager.
    int32_t GetCurMapId() const;
    // An event region (kind 0) on the current map. False when none was
    // stored: without a map, for coordinates past any map, or when the map
    // holds its most regions.
    bool AddEventRectToCurMap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id);
    // Ends the running game with the result (1 or more finished, -1 lost,
    // 0 back to the title); nothing outside a game.
    void EndGame(int32_t result);

    // Saved games and blocked connections, through the game area; nothing
    // outside a running game.
    void AutoSave();
    void SkipAutoSave();
    // False when the dialog was not set: outside a running game, or when a
    // new lock finds the most locks with dialogs there are.
    bool SetLockMapDialog(int32_t dialog, int32_t connection, int32_t destination);
    // Shortcut slots: a skill the hero knows on F1-F10, a bag slot on the
    // keys 1-0 (positions 1-10; another position takes the first free key).
    void BindHotKeySkill(int32_t position, int32_t skill);
    void BindHotKeyBackpackSlot(int32_t position, int32_t bagSlot);

    // Seconds played in this game (0 outside a game); the cross-game
    // records. A record name of nil reads as the empty name.
    int32_t GetTotalGameTime() const;
    int32_t GetGameRecord(const char* name) const;
    void AddOneToGameRecord(const char* name);
    void SetGameRecord(const char* name, int32_t value);
    void SaveEternalRecord();

    // The script values a saved game stores: integer variables of the
    // global-events slot and of the map slot, by dotted name. The names only
    // gather; one registered twice stays once. True when the name is
    // registered, false when it was refused (a name a save cannot hold, or
    // no room left).
    bool RegistGlobalVal(const char* name);
    bool RegistMapVal(const char* name);
    const std::set<std::string>& GetRegisteredGlobalVals() const { return m_globalVals; }
    const std::set<std::string>& GetRegisteredMapVals() const { return m_mapVals; }
    // The variable of the slot; 0 when the slot holds no script, and 0 with
    // a script error when the value is not a number.
    int32_t GetGlobalVal(const char* name) const;
    int32_t GetMapVal(const char* name) const;
    void SetGlobalVal(const char* name, int32_t value);
    void SetMapVal(const char* name, int32_t value);
    // The values a save keeps of those variables and of every other global
    // of the two slots that holds a number (none without the script host).
    std::unordered_set<int32_t> SavedVariableValues() const;
    // Adds the item instances the scripts keep to `held`: one that a
    // script command made ("CreateItem") is the script's while a variable
    // that a save keeps holds its id, so that a save stores it, a load keeps
    // it and a map change does not free it before the script gives it.
    void CollectKeptItems(std::unordered_set<int32_t>& held) const;

    // Registers the class "CEventExecutor" and, when the instance exists,
    // the global "MyEventExecutor" into a script state.
    static void RegisterInterface(lua_State* state);

private:
    std::set<std::string> m_globalVals;
    std::set<std::string> m_mapVals;
};

CLuaEventExecutor* GetLuaEventExecutor();
