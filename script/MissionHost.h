// CMissionHost: what the missions ask of the running game around them: the
// registry, the hero's belongings and rewards, the names that objective
// lines show, the main menu's blink, the screen, whether notices may show
// now, and the interface sounds. The running game installs the one host for
// its life; without one the answers are those of no game (no hero, empty
// names, nothing blinks, notices may show, no sound). Tests install their
// own.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

class CMissionHost {
public:
    virtual ~CMissionHost() = default;

    // The file the resource registry names under the key; empty when none.
    virtual std::string GetResourceString(const std::string& key) const
    {
        (void)key;
        return std::string();
    }

    // The game clock.
    virtual uint32_t GetGameTime() const;

    // ---- The hero and the roles (0 without a hero or a role).
    virtual int32_t GetHeroItemCount(int32_t itemCode) const
    {
        (void)itemCode;
        return 0;
    }
    virtual int32_t GetHeroSkillLevel(int32_t skillCode) const
    {
        (void)skillCode;
        return 0;
    }
    // The level of the first role with the code.
    virtual int32_t GetRoleLevel(int32_t roleCode) const
    {
        (void)roleCode;
        return 0;
    }
    virtual int32_t GetHeroSoulCount(int32_t soulCode) const
    {
        (void)soulCode;
        return 0;
    }
    virtual void ChangeHeroMoney(int32_t amount) { (void)amount; }
    virtual void AddHeroExp(int32_t exp) { (void)exp; }

    // ---- Names (GBK; empty when unknown).
    virtual std::string GetRoleName(int32_t roleCode) const
    {
        (void)roleCode;
        return std::string();
    }
    virtual std::string GetItemName(int32_t itemCode) const
    {
        (void)itemCode;
        return std::string();
    }
    virtual std::string GetSkillName(int32_t skillCode) const
    {
        (void)skillCode;
        return std::string();
    }
    virtual std::string GetSoulName(int32_t soulCode) const
    {
        (void)soulCode;
        return std::string();
    }
    virtual std::string GetMapName(int32_t mapId) const
    {
        (void)mapId;
        return std::string();
    }

    // ---- The game window.
    // The main menu's mission button starts blinking.
    virtual void BlinkMissionButton() {}
    // Play is not halted and the game clock runs.
    virtual bool MayShowNotices() const { return true; }
    virtual void PlaySound(int32_t id) { (void)id; }
};

// The installed host, or one that answers as described above.
CMissionHost& GetMissionHost();
// Installs a host (not owned); null restores the default one.
void SetMissionHost(CMissionHost* host);
