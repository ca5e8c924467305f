// CRoleManager: owns every role of a running game. It creates roles of the
// five kinds from a role code (model and look from the role parameter row,
// level from the role table), gives each a run-time id (the next one, or an
// explicit one that moves the next past it; ids are never reused), registers
// them with the scene-object manager, finds them by id or code, and removes
// them singly, all map roles on a map change, or enemies and allies 2000 ms
// after their death. It keeps the hero apart, the floating texts over
// roles, and the non-player characters' dialog lists (registry key
// "NPCDialogListFile"), from which it picks what a character says by the
// story flags.
//
// It installs itself as the script proxy's role finder. One instance
// (GetRoleManager), made and deleted by the game area. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CActionRole;
struct ImageRecord;
class CTextTableReader;
class CAllyRole;
class CEnemyRole;
class CMainRole;
class CNPCRole;
class CPartnerRole;

struct RoleText {
    uint32_t colour = 0xffffffff;
    std::string text;
    VyLib::IntPos position;
    int32_t expiry = 0;
};

struct NPCDialogEntry {
    int32_t flag = -1;   // -1: no condition
    int32_t low = 0;
    int32_t high = 0;
    std::vector<std::vector<int32_t>> groups;
};

class CRoleManager {
public:
    // Where a picked dialog id goes (the dialog board).
    using DialogSink = std::function<void(int32_t dialogId)>;

    // Reads the dialog table named in the registry, when there is one.
    CRoleManager();
    ~CRoleManager();
    CRoleManager(const CRoleManager&) = delete;
    CRoleManager& operator=(const CRoleManager&) = delete;

    // The most roles a game holds at once, the hero among them.
    static constexpr size_t kMaxRoles = 512;

    // Id -1 takes the next id. Null when the role cannot be set up (no
    // parameter row, no model, kMaxRoles roles already); nothing of it
    // stays registered then.
    CEnemyRole* CreateEnemy(int32_t code, int32_t level, int32_t id);
    CPartnerRole* CreatePartner(int32_t code, int32_t level, int32_t id);
    CAllyRole* CreateAlly(int32_t code, int32_t level, int32_t id);
    // Replaces (and deletes) the previous hero.
    CMainRole* CreateMainRole(int32_t code, int32_t level, int32_t id);
    CNPCRole* CreateNPC(int32_t code, int32_t id);
    bool InitRole(CActionRole* role, int32_t code, int32_t id);

    CActionRole* FindRole(int32_t id) const;
    CActionRole* FindRoleByCode(int32_t code) const;
    CMainRole* GetMainRole() const { return m_mainRole; }
    int32_t GetNextRoleId() const { return m_nextRoleId; }
    const std::map<int32_t, CActionRole*>& GetRoles() const { return m_roles; }

    // A role asked to go during its own update (by its AI script, say) is
    // taken out of the lists at once and deleted after that update, by the
    // next Update.
    void RemoveRole(int32_t id);
    // Enemies, non-player characters and allies; the hero and partners stay.
    void RemoveMapRoles();
    // Every role, the hero included (a saved game is loaded).
    void RemoveAllRoles();
    // The dead sweep and the rising texts.
    void Update();

    void ShowRoleText(const CActionRole* role, const std::string& text, uint32_t colour, int32_t now, int32_t yOffset);
    const std::multimap<int32_t, RoleText>& GetRoleTexts() const { return m_roleTexts; }
    void DrawRoleTexts();

    // Role shadows ("SimpleShadow" stretched over each visible role's foot
    // rectangle) and the overlays over roles (health bars of enemies,
    // partners and allies, the characters' names).
    void DrawShadows();
    void DrawRoleOverlays();
    void DrawRoleOverlay(const CActionRole* role);
    // Where a role's overlay stands, in map pixels: the point over its head
    // where a character's name and a foe's skill tips start, and the health
    // bar under it (false when the role draws no bar).
    static VyLib::IntPos GetOverlayPoint(const CActionRole& role);
    static bool GetOverlayBar(const CActionRole& role, VyLib::IntRect& bar);
    // Portrait `index` of a role code ("image<index + 1>" of
    // "../Image/RoleFace/Role<code>.ImageData", loaded once); null and the
    // shared message when it is missing.
    const ImageRecord* GetHeadImage(int32_t code, int32_t index);

    bool LoadNPCDialogList(const std::string& file);
    void ReadNPCDialogList(CTextTableReader& table);
    void SetDialogSink(DialogSink sink) { m_dialogSink = std::move(sink); }
    void StartNPCDialog(int32_t code);
    const std::map<int32_t, std::vector<NPCDialogEntry>>& GetNPCDialogs() const { return m_npcDialogs; }

private:
    template <class Role>
    Role* Create(int32_t code, int32_t id, uint32_t queryFlags);
    // Create, then the level from the role table (the combat kinds).
    template <class Role>
    Role* CreateCombat(int32_t code, int32_t level, int32_t id, uint32_t queryFlags);
    void Remove(std::map<int32_t, CActionRole*>::iterator it);
    // Deletes the removed roles whose update has ended (all when `all`).
    void DeleteRemovedRoles(bool all);

    std::map<int32_t, CActionRole*> m_roles;
    std::vector<CActionRole*> m_removedInUpdate;
    CMainRole* m_mainRole = nullptr;
    int32_t m_mainRoleId = -1;
    int32_t m_nextRoleId = 0;
    std::map<int32_t, bool> m_portraitSets;
    std::multimap<int32_t, RoleText> m_roleTexts;
    std::map<int32_t, std::vector<NPCDialogEntry>> m_npcDialogs;
    DialogSink m_dialogSink;
};

CRoleManager* GetRoleManager();
CRoleManager* GetRoleManagerInstance();
