// CStoryHost: what the story machinery (dialog board, cut-scene schedule,
// story player, tips) asks of the running game around it: the play state
// and its flags, the game window's interface, the roles, the map's screen
// points, the camera, the 2-D screen effects and the movie player. The
// running game installs the one host for its life; without one the answers
// are those of no game: free play, no roles, no map, no movie, every effect
// over, and the commands do nothing. Tests install their own.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/IntGeometry.h"

struct ImageRecord;

// A role as the story sees it.
struct StoryRole {
    int32_t id = -1;     // run-time id
    int32_t code = -1;   // role code
    VyLib::IntPos position{-1, -1};   // map pixels
    VyLib::IntPos head{0, 0};         // from the position to the head
    float facing = 0.0f;              // radians
    bool active = false;              // on the map and shown
    bool moving = false;
    bool turning = false;
    bool actionDone = true;           // its animation has reached its end
    int32_t action = -1;              // current action
};

class CStoryHost {
public:
    virtual ~CStoryHost() = default;

    // The file the resource registry names under the key; empty when none.
    virtual std::string GetResourceString(const std::string& key) const
    {
        (void)key;
        return std::string();
    }

    // ---- Play state (0 free play, 1 battle, 2 story, 3 cut-scene).
    virtual int32_t GetPlayState() const { return 0; }
    virtual void SetPlayState(int32_t state) { (void)state; }
    virtual void RestoreLastState() {}
    // The main menu's page holds the game.
    virtual bool IsMenuOpen() const { return false; }
    // A cut-scene waits for the hero's party to stop.
    virtual bool IsHaltFlag() const { return false; }
    virtual void SetHaltFlag(bool on) { (void)on; }
    // Dialogs may show (the play-state controller's dialog flag).
    virtual bool IsDialogAllowed() const { return true; }
    virtual bool IsClockStopped() const { return false; }
    virtual void SetClockPaused(bool paused) { (void)paused; }
    virtual void RequestAutoSave() {}

    // ---- The game window.
    virtual bool IsUIShown() const { return true; }
    virtual void SetUIShown(bool shown, float fadeMs)
    {
        (void)shown;
        (void)fadeMs;
    }
    virtual bool IsShopVisible() const { return false; }
    virtual bool IsIconMessageShown() const { return false; }
    // Closes an open main-menu page.
    virtual void CloseMainMenu() {}
    // The game window's zoom factor (value x limit).
    virtual float GetZoomFactor() const { return 1.0f; }

    // ---- Roles.
    virtual bool FindRole(int32_t id, StoryRole& role) const
    {
        (void)id;
        (void)role;
        return false;
    }
    // The first role of that code.
    virtual bool FindRoleByCode(int32_t code, StoryRole& role) const
    {
        (void)code;
        (void)role;
        return false;
    }
    // Portrait `face` of a role code; null when missing.
    virtual const ImageRecord* GetHeadImage(int32_t code, int32_t face)
    {
        (void)code;
        (void)face;
        return nullptr;
    }
    // The name a speaker shows (the hero's with its chosen title); GBK.
    virtual std::string GetSpeakerName(int32_t code) const
    {
        (void)code;
        return std::string();
    }
    virtual void MoveRole(int32_t id, const VyLib::IntPos& to, bool findPath)
    {
        (void)id;
        (void)to;
        (void)findPath;
    }
    virtual void PlayRoleAction(int32_t id, int32_t action)
    {
        (void)id;
        (void)action;
    }
    virtual void SetRoleAnimationPaused(int32_t id, bool paused)
    {
        (void)id;
        (void)paused;
    }
    virtual void TurnRoleToDirection(int32_t id, int32_t direction, bool immediate)
    {
        (void)id;
        (void)direction;
        (void)immediate;
    }
    // Turns toward a map point at the turn speed 1200.
    virtual void TurnRoleToward(int32_t id, const VyLib::IntPos& point, bool immediate)
    {
        (void)id;
        (void)point;
        (void)immediate;
    }

    // ---- The hero's party.
    virtual int32_t GetHeroId() const { return -1; }
    // The hero or its partner attacks now.
    virtual bool IsPartyAttacking() const { return false; }
    // The hero (hidden, its animation at its end, or standing or in action
    // 3) and its partner (hidden, its animation at its end or standing) may
    // give way to a cut-scene.
    virtual bool IsPartyAtRest() const { return true; }
    // The hero and its partner stop, the partner's AI pauses, combat pauses.
    virtual void StopParty() {}

    // ---- The map and its camera.
    // A map point as a screen point (scaled about the screen centre by the
    // zoom); false without a map.
    virtual bool MapToScreen(const VyLib::IntPos& mapPoint, VyLib::IntPos& screen) const
    {
        (void)mapPoint;
        (void)screen;
        return false;
    }
    virtual void CameraMoveTo(int32_t x, int32_t y, bool immediate)
    {
        (void)x;
        (void)y;
        (void)immediate;
    }
    virtual void CameraFollowRole(int32_t id, bool snap)
    {
        (void)id;
        (void)snap;
    }
    virtual void CameraZoom(int32_t ms, int32_t percent)
    {
        (void)ms;
        (void)percent;
    }
    virtual bool IsCameraMoving() const { return false; }
    virtual int32_t GetCameraFollowRole() const { return -1; }
    virtual bool IsCameraZooming() const { return false; }

    // ---- 2-D screen effects.
    virtual void AddEffect(int32_t effect, const VyLib::IntPos& mapPoint)
    {
        (void)effect;
        (void)mapPoint;
    }
    virtual void AttachEffectToRole(int32_t effect, int32_t roleId, float angle)
    {
        (void)effect;
        (void)roleId;
        (void)angle;
    }
    virtual bool AreEffectsOver() const { return true; }

    // ---- The movie player.
    // Sets the file, plays it at the music volume; false without a player.
    virtual bool StartMovie(const std::string& file)
    {
        (void)file;
        return false;
    }
    virtual bool IsMoviePlaying() const { return false; }
    // Shows the picture that is due.
    virtual void AdvanceMovie() {}
    virtual void PauseMovie() {}
    virtual void ResumeMovie() {}
    virtual void StopMovie() {}
    virtual void DrawMovie(const VyLib::IntRect& rect) { (void)rect; }
};

// The installed host, or one that answers as described above.
CStoryHost& GetStoryHost();
// Installs a host (not owned); null restores the default one.
void SetStoryHost(CStoryHost* host);
