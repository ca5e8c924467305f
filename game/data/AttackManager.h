// CAttackManager: the attack definitions and the running attacks (a skill's
// hits resolved over time). Made by the game area when absent, cleared (not
// deleted) at every map change and when a game ends, and deleted by the
// application at exit; GetSingletonPtr returns it or null.
//
// The definitions come from the attack data file (AttackDataFile.h), read
// once when the manager is made. Running attacks are not started yet: the
// step advances none.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/app/Singleton.h"
#include "game/data/AttackDataFile.h"

class CAttackManager : public Singleton<CAttackManager> {
public:
    // Reads the attack data file.
    CAttackManager();

    // Advances and resolves the running attacks, once per game step.
    void Update();
    // Every running attack removed.
    void Clear();

    // The file the registry names under "AttackDataXML" into the table (a
    // record replaces one of its code). False, logged, when the key is
    // missing or the file cannot be read or parsed: the table stays as it was.
    bool LoadAttackData();
    // The table to `file` (the "AttackDataXML" file when empty), written
    // safely; false, logged, when it cannot be written.
    bool SaveAttackData(const std::string& file = std::string());
    // The definition of an attack code, or null.
    const AttackData* FindAttackData(int32_t attackCode) const;
    const AttackTable& GetAttackTable() const { return m_attacks; }
    AttackTable& GetAttackTable() { return m_attacks; }

private:
    AttackTable m_attacks;
};
