// CGameStoryHost: the story host of a running game. The dialog board, the
// cut-scene schedule, the story player and the tips reach through it the
// play-state controller, the game window, the roles, the current map and
// the game area's camera, the 2-D screen effects, the game configuration's
// registry and movie player. The game window installs it for its life;
// everything is looked up when asked, so a manager that is absent answers
// as no game would.
//
// While installed it also hands the role manager's non-player character
// dialogs to the dialog board.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "game/flow/session/services/GameServices.h"
#include "script/StoryHost.h"

class CGameWindow;

class CGameStoryHost : public CStoryHost {
public:
    CGameStoryHost(CGameWindow& window, const CGameServices& services);
    ~CGameStoryHost() override;
    CGameStoryHost(const CGameStoryHost&) = delete;
    CGameStoryHost& operator=(const CGameStoryHost&) = delete;

    // The role manager of the game sends its dialogs to the board.
    void ConnectRoleDialogs();

    std::string GetResourceString(const std::string& key) const override;

    int32_t GetPlayState() const override;
    void SetPlayState(int32_t state) override;
    void RestoreLastState() override;
    bool IsMenuOpen() const override;
    bool IsHaltFlag() const override;
    void SetHaltFlag(bool on) override;
    bool IsDialogAllowed() const override;
    bool IsClockStopped() const override;
    void SetClockPaused(bool paused) override;
    void RequestAutoSave() override;

    bool IsUIShown() const override;
    void SetUIShown(bool shown, float fadeMs) override;
    bool IsShopVisible() const override;
    bool IsIconMessageShown() const override;
    void CloseMainMenu() override;
    float GetZoomFactor() const override;

    bool FindRole(int32_t id, StoryRole& role) const override;
    bool FindRoleByCode(int32_t code, StoryRole& role) const override;
    const ImageRecord* GetHeadImage(int32_t code, int32_t face) override;
    std::string GetSpeakerName(int32_t code) const override;
    void MoveRole(int32_t id, const VyLib::IntPos& to, bool findPath) override;
    void PlayRoleAction(int32_t id, int32_t action) override;
    void SetRoleAnimationPaused(int32_t id, bool paused) override;
    void TurnRoleToDirection(int32_t id, int32_t direction, bool immediate) override;
    void TurnRoleToward(int32_t id, const VyLib::IntPos& point, bool immediate) override;

    int32_t GetHeroId() const override;
    bool IsPartyAttacking() const override;
    bool IsPartyAtRest() const override;
    void StopParty() override;

    bool MapToScreen(const VyLib::IntPos& mapPoint, VyLib::IntPos& screen) const override;
    void CameraMoveTo(int32_t x, int32_t y, bool immediate) override;
    void CameraFollowRole(int32_t id, bool snap) override;
    void CameraZoom(int32_t ms, int32_t percent) override;
    bool IsCameraMoving() const override;
    int32_t GetCameraFollowRole() const override;
    bool IsCameraZooming() const override;

    void AddEffect(int32_t effect, const VyLib::IntPos& mapPoint) override;
    void AttachEffectToRole(int32_t effect, int32_t roleId, float angle) override;
    bool AreEffectsOver() const override;

    bool StartMovie(const std::string& file) override;
    bool IsMoviePlaying() const override;
    void AdvanceMovie() override;
    void PauseMovie() override;
    void ResumeMovie() override;
    void StopMovie() override;
    void DrawMovie(const VyLib::IntRect& rect) override;

private:
    CGameWindow& m_window;
    CGameServices m_services;
    bool m_dialogsConnected = false;
};
