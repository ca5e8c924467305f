// CGamePagesHost: the running game as the minimap, the partner windows and
// the soul windows see it: the current map and its connections through the
// map manager, the roles through the role manager, the hero's partners,
// souls, bag and equipment through the hero. Made and owned by the game
// window. Main thread only.
#pragma once
#include "game/windows/minimap/MiniMapHost.h"
#include "game/windows/partners/PartnerWindowHost.h"
#include "game/windows/souls/SoulWindowHost.h"

class CMainRole;
class CPartnerRole;

class CGamePagesHost : public CMiniMapHost, public CPartnerWindowHost, public CSoulWindowHost {
public:
    // Minimap.
    bool GetCurrentMap(MiniMapInfo& map) const override;
    VyLib::IntPos GetViewCentre() const override;
    VyLib::IntPos MapToScreen(const VyLib::IntPos& point) const override;
    VyLib::IntPos ScreenToMap(const VyLib::IntPos& point) const override;
    std::vector<MiniMapConnection> GetConnections() const override;
    std::vector<MiniMapRole> GetVisibleRoles() const override;

    // Partners.
    int32_t GetPartnerState(int32_t code) const override;
    int32_t GetFieldPartnerCode() const override;
    int32_t GetFieldPartnerRole() const override;
    bool CanCallPartner(int32_t code) const override;
    bool CallPartner(int32_t code) override;
    void WithdrawPartner() override;
    std::pair<int32_t, int32_t> GetPartnerCooldown(int32_t code) const override;
    int32_t GetGameTime() const override;
    int32_t SpawnPartnerForShow(int32_t code) override;
    void RemoveRole(int32_t roleId) override;
    bool GetProfile(int32_t roleId, int32_t previewItem, PartnerProfile& profile) const override;
    const ItemData* GetBagItem(int32_t bagSlot) const override;
    bool EquipFromBag(int32_t roleId, int32_t bagSlot, int32_t slot) override;
    bool UseItemOnPartner(int32_t roleId, int32_t itemCode) override;
    bool SetPartnerEquip(int32_t roleId, int32_t slot, int32_t itemId) override;

    // Souls.
    std::map<int32_t, int32_t> GetSouls() const override;
    bool RemoveOneSoul(int32_t soul) override;
    bool ChangeSoulCount(int32_t soul, int32_t count) override;
    bool UseConsumable(int32_t soul) override;
    int32_t GetEquip(int32_t slot) const override;
    bool ChangeEquip(int32_t slot, int32_t itemId) override;
    bool EquipFromBag(int32_t bagSlot, int32_t slot) override;
    int32_t RemoveBagItem(int32_t bagSlot) override;
    bool PutItemInBag(int32_t bagSlot, int32_t itemId) override;
    bool GainItem(int32_t itemId) override;

private:
    static CMainRole* Hero();
    static CPartnerRole* Partner(int32_t roleId);
};
