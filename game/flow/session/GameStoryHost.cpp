/*
 * Stands between the story code and the running game, passing each request on to the state
 * controller, the game window, the role manager, the camera, the effects or the movie player.
 * Apart from the window and the services given at construction, it looks its targets up anew on
 * each call, so a missing one leads to a neutral answer or to nothing being done. Roles are handed
 * out as StoryRole snapshots and addressed by id in later calls. Construction installs the object
 * as the story host; ConnectRoleDialogs is a separate step that needs the role manager to exist.
 */
#include "game/flow/session/GameStoryHost.h"

#include "Source/Video/MoviePlayer.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"

namespace {

// This is a role code, as GetSpeakerName takes it, and not a role id; the hero's id comes from
// GetHeroId.
constexpr int32_t kHeroCode = 0;

CActionRole* Role(int32_t id)
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->FindRole(id) : nullptr;
}

// Copies the role's present values. The result does not follow the role afterwards, so a caller
// waiting for a movement or an action to end has to ask again.
void Describe(const CActionRole& role, StoryRole& out)
{
    out.id = role.GetId();
    out.code = role.GetCode();
    out.position = VyLib::IntPos(role.x, role.y);
    // The head is an offset from the position, not a map point: a role 120 high gives (0, -120),
    // which is upward because y grows downward.
    out.head = VyLib::IntPos(0, -role.GetHeight());
    out.facing = role.GetFacing();
    out.active = role.visible;
    out.moving = role.IsMoving();
    out.turning = role.IsTurning();
    out.actionDone = role.IsActionDone();
    out.action = role.GetCurrentAction();
}

CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

CMapCamera* Camera()
{
    const CGameArea* area = GetGameArea();
    return area ? area->GetCamera() : nullptr;
}

// The player is reached through the game config and not through the game area, so the movie calls
// work without an area.
CMoviePlayer* Movie()
{
    const CGameConfig* config = GetGameConfig();
    return config ? config->GetMoviePlayer() : nullptr;
}

} // namespace

CGameStoryHost::CGameStoryHost(CGameWindow& window, const CGameServices& services)
    : m_window(window), m_services(services)
{
    SetStoryHost(this);
}

CGameStoryHost::~CGameStoryHost()
{
    // The sink is taken away only if this object set it; the role manager may already be gone by
    // now.
    if (m_dialogsConnected)
        if (CRoleManager* roles = GetRoleManager()) roles->SetDialogSink(nullptr);
    // Another host may have been installed since, and it must not be removed by the end of this
    // one.
    if (&GetStoryHost() == this) SetStoryHost(nullptr);
}

// Does nothing while there is no role manager, and then leaves m_dialogsConnected false, so it can
// be called again later.
void CGameStoryHost::ConnectRoleDialogs()
{
    CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    // The lambda captures nothing and looks the board up for each dialog, so it depends neither on
    // this object nor on a particular board staying alive. A dialog that arrives while there is no
    // board is dropped.
    roles->SetDialogSink([](int32_t dialog) {
        if (CDialogBoard* board = GetDialogBoard()) board->AddDialog(dialog);
    });
    m_dialogsConnected = true;
}

std::string CGameStoryHost::GetResourceString(const std::string& key) const
{
    const CGameConfig* config = GetGameConfig();
    std::string file;
    // Without a config the answer is an empty string.
    if (config) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

// ---- Play state -------------------------------------------------------------------

int32_t CGameStoryHost::GetPlayState() const
{
    const CGameStateController* controller = GetGameStateController();
    // 0 is also the free play state, so callers cannot tell a missing controller from free play.
    return controller ? controller->GetState() : 0;
}

void CGameStoryHost::SetPlayState(int32_t state)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetState(state);
}

void CGameStoryHost::RestoreLastState()
{
    if (CGameStateController* controller = GetGameStateController()) controller->RestoreLastState();
}

bool CGameStoryHost::IsMenuOpen() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsMenuOpen();
}

bool CGameStoryHost::IsHaltFlag() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsHaltFlag();
}

void CGameStoryHost::SetHaltFlag(bool on)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetHaltFlag(on);
}

bool CGameStoryHost::IsDialogAllowed() const
{
    const CGameStateController* controller = GetGameStateController();
    // Without a controller dialogs are allowed, while the other flags asked of it here read as
    // false.
    return !controller || controller->IsFlag32();
}

bool CGameStoryHost::IsClockStopped() const
{
    const CGameStateController* controller = GetGameStateController();
    // No controller reads as a running clock. This differs from the controller itself, which
    // reports a stopped clock when there is no graphics manager.
    return controller && controller->IsClockStopped();
}

void CGameStoryHost::SetClockPaused(bool paused)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetClockPaused(paused);
}

void CGameStoryHost::RequestAutoSave()
{
    if (CGameArea* area = GetGameArea()) area->RequestAutoSave();
}

// ---- The game window -----------------------------------------------------------------

bool CGameStoryHost::IsUIShown() const { return m_window.IsUIShown(); }

void CGameStoryHost::SetUIShown(bool shown, float fadeMs) { m_window.SetHideUI(shown, fadeMs); }

bool CGameStoryHost::IsShopVisible() const
{
    const CGameShopWindow* shop = m_window.GetShopWindow();
    return shop && shop->IsVisible();
}

bool CGameStoryHost::IsIconMessageShown() const
{
    const CIconMessageBoxSubWindow* box = m_window.GetIconMessageBox();
    // Put away, it fades out holding nothing.
    return box && box->IsVisible() && !box->IsFadingOut();
}

void CGameStoryHost::CloseMainMenu() { m_window.OpenMainMenu(-1); }

float CGameStoryHost::GetZoomFactor() const { return m_window.GetZoomFactor(); }

// ---- Roles -----------------------------------------------------------------------------

bool CGameStoryHost::FindRole(int32_t id, StoryRole& role) const
{
    const CActionRole* found = Role(id);
    // On failure the caller's StoryRole is left as it was, so the result has to be checked before
    // it is used. FindRoleByCode does the same.
    if (!found) return false;
    Describe(*found, role);
    return true;
}

bool CGameStoryHost::FindRoleByCode(int32_t code, StoryRole& role) const
{
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* found = roles ? roles->FindRoleByCode(code) : nullptr;
    if (!found) return false;
    Describe(*found, role);
    return true;
}

const ImageRecord* CGameStoryHost::GetHeadImage(int32_t code, int32_t face)
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetHeadImage(code, face) : nullptr;
}

std::string CGameStoryHost::GetSpeakerName(int32_t code) const
{
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(code) : nullptr;
    // A param can only have come from a config, so past this check config is known not to be null
    // and is used without another test.
    if (!param) return std::string();
    // The hero speaks under the name title he chose, once it is collected.
    const CCollectionData* records = config->GetRecords();
    const int32_t title = config->GetUsingName();
    // A negative title, one not yet collected, or missing records all fall through to the plain
    // name, and other roles never get a title. Title and name are joined by two spaces.
    if (code == kHeroCode && records && title >= 0 && records->HasNameTitleRecord(title))
        return records->GetNameTitleName(title) + "  " + param->name;
    return param->name;
}

void CGameStoryHost::MoveRole(int32_t id, const VyLib::IntPos& to, bool findPath)
{
    if (CActionRole* role = Role(id)) role->MoveTo(to.x, to.y, findPath);
}

void CGameStoryHost::PlayRoleAction(int32_t id, int32_t action)
{
    if (CActionRole* role = Role(id)) role->PlayAction(action, false, 1.0f, 0, 0);
}

void CGameStoryHost::SetRoleAnimationPaused(int32_t id, bool paused)
{
    if (CActionRole* role = Role(id)) role->SetAnimationPaused(paused);
}

void CGameStoryHost::TurnRoleToDirection(int32_t id, int32_t direction, bool immediate)
{
    // TurnTo works with an angle, so the direction is converted first; TurnRoleToward hands its
    // point over unchanged.
    if (CActionRole* role = Role(id)) role->TurnTo(DirectionToAngle(direction), immediate, 1200);
}

void CGameStoryHost::TurnRoleToward(int32_t id, const VyLib::IntPos& point, bool immediate)
{
    if (CActionRole* role = Role(id)) role->TurnToward(point, immediate, 1200);
}

// ---- The hero's party --------------------------------------------------------------------

int32_t CGameStoryHost::GetHeroId() const
{
    const CMainRole* hero = Hero();
    // -1 stands for no hero.
    return hero ? hero->GetId() : -1;
}

bool CGameStoryHost::IsPartyAttacking() const
{
    const CMainRole* hero = Hero();
    if (!hero) return false;
    // The time is read once so that hero and partner are judged at the same moment.
    const uint32_t now = CurrentGameTime();
    const CPartnerRole* partner = hero->GetCurrentPartner();
    return hero->IsAttacking(now) || (partner && partner->IsAttacking(now));
}

bool CGameStoryHost::IsPartyAtRest() const
{
    const CMainRole* hero = Hero();
    // With no hero there is nothing to wait for, so the party counts as at rest.
    if (!hero) return true;
    const int32_t action = hero->GetCurrentAction();
    // Only a visible hero in the middle of an action other than 0 or 3 keeps the party busy: an
    // unfinished action 5 returns false here, an unfinished 3 goes on to the partner.
    if (hero->visible && !hero->IsActionDone() && action != 0 && action != 3) return false;
    const CPartnerRole* partner = hero->GetCurrentPartner();
    // The partner has a stricter rule than the hero: an unfinished action 3 still counts as busy,
    // and only 0 is excused. A missing or hidden partner does not hold anything up.
    return !partner || !partner->visible || partner->IsActionDone() || partner->GetCurrentAction() == 0;
}

void CGameStoryHost::StopParty()
{
    // The hero and the partner stop (as any cut-scene stops them); the
    // partner's mind and the fight rest until the scripts wake them.
    m_services.hero->StopParty();
    const CMainRole* hero = Hero();
    if (CPartnerRole* partner = hero ? hero->GetCurrentPartner() : nullptr) partner->SetAIPaused(true);
    // The fight is paused even if no hero or partner was found above.
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->SetPauseCombat(true);
}

// ---- The map and its camera ---------------------------------------------------------------

bool CGameStoryHost::MapToScreen(const VyLib::IntPos& mapPoint, VyLib::IntPos& screen) const
{
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    // Without a current map the output point is left untouched, and only the return value tells.
    if (!map) return false;
    const VyLib::IntPos size = ScreenSize();
    const float zoom = GetZoomFactor();
    const float cx = size.x / 2.0f;
    const float cy = size.y / 2.0f;
    // The map gives the unzoomed screen point, and zoom then moves it away from or toward the
    // screen centre. On a screen 800 wide the centre is 400, so a point at 500 with zoom 1.5 lands
    // at 400 + 100 * 1.5 = 550. The casts cut fractions toward zero.
    screen = VyLib::IntPos(static_cast<int32_t>(cx + (map->MapXToScreenX(mapPoint.x) - cx) * zoom),
                           static_cast<int32_t>(cy + (map->MapYToScreenY(mapPoint.y) - cy) * zoom));
    return true;
}

void CGameStoryHost::CameraMoveTo(int32_t x, int32_t y, bool immediate)
{
    if (CMapCamera* camera = Camera()) camera->MoveTo(x, y, immediate);
}

void CGameStoryHost::CameraFollowRole(int32_t id, bool snap)
{
    if (CMapCamera* camera = Camera()) camera->SetFollowRole(id, snap);
}

void CGameStoryHost::CameraZoom(int32_t ms, int32_t percent)
{
    if (CMapCamera* camera = Camera()) camera->SetZoom(ms, percent);
}

bool CGameStoryHost::IsCameraMoving() const
{
    const CMapCamera* camera = Camera();
    // A missing camera counts as standing still, so a wait for the end of its movement ends at
    // once; IsCameraZooming follows the same rule.
    return camera && camera->IsMoving();
}

int32_t CGameStoryHost::GetCameraFollowRole() const
{
    const CMapCamera* camera = Camera();
    // -1 is the answer when there is no camera.
    return camera ? camera->GetFollowRoleId() : -1;
}

bool CGameStoryHost::IsCameraZooming() const
{
    const CMapCamera* camera = Camera();
    return camera && camera->IsZooming();
}

// ---- 2-D screen effects --------------------------------------------------------------------

void CGameStoryHost::AddEffect(int32_t effect, const VyLib::IntPos& mapPoint)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->AddEffect(effect, &mapPoint, nullptr, 0.0f);
}

void CGameStoryHost::AttachEffectToRole(int32_t effect, int32_t roleId, float angle)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->AttachToRole(effect, roleId, angle);
}

bool CGameStoryHost::AreEffectsOver() const
{
    const CEffect2DManager* effects = GetEffect2DManager();
    // Without a manager no effect can be running, so this reads as over and a wait on it ends.
    return !effects || effects->AreEffectsOver();
}

// ---- The movie player ----------------------------------------------------------------------

bool CGameStoryHost::StartMovie(const std::string& file)
{
    CMoviePlayer* movie = Movie();
    // The result only tells whether there is a player; it says nothing about whether the file
    // could be opened or played.
    if (!movie) return false;
    // A movie still loaded (the title's, or one that ended on its own) is
    // stopped first: playing over it would leave its picture holding the
    // texture the new clip replaces, and a paused one would only resume.
    movie->Stop();
    movie->SetFile(file);
    movie->Play();
    const CGameConfig* config = GetGameConfig();
    // The volume is handed over here, once per start. The other movie calls of this class do not
    // send it again.
    movie->Forward(config ? config->GetMusicVolume() : 1.0f);
    return true;
}

bool CGameStoryHost::IsMoviePlaying() const
{
    const CMoviePlayer* movie = Movie();
    return movie && movie->IsPlaying();
}

void CGameStoryHost::AdvanceMovie()
{
    if (CMoviePlayer* movie = Movie()) movie->BlitFrameCheck();
}

void CGameStoryHost::PauseMovie()
{
    if (CMoviePlayer* movie = Movie()) movie->Pause();
}

void CGameStoryHost::ResumeMovie()
{
    // The same Play call as in StartMovie, but without Stop and SetFile before it, so the clip
    // already loaded goes on.
    if (CMoviePlayer* movie = Movie()) movie->Play();
}

void CGameStoryHost::StopMovie()
{
    if (CMoviePlayer* movie = Movie()) {
        // Ending a movie for good takes both calls, while StartMovie makes do with Stop because it
        // loads the next clip right away.
        movie->Stop();
        movie->StopPlayback();
    }
}

void CGameStoryHost::DrawMovie(const VyLib::IntRect& rect)
{
    if (CMoviePlayer* movie = Movie()) movie->Draw(rect);
}
