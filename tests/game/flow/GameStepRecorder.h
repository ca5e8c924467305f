// Every service of a running game at once, answering from plain fields and
// noting every call that reaches a manager, in order, so tests can compare
// a game step, a map change or a drawing with the order the game runs them
// in across the services.
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/services/CombatServices.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/SaveServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "platform/TextEncoding.h"
#include "tests/support/RecordingDisplay.h"

namespace GameFlowTest {

// Commands from the code under test arrive as virtual calls and become text lines: most go to log,
// the hero's own orders to hero, and sound ids to sounds. Queries are answered from public fields
// that a test sets beforehand, and commands seldom change those fields, so the test stays in
// charge of the state. Where a step must react midway, the hooks onChangeMap and onCall run inside
// the call. RecordingPicker and LayerDisplay write into the same log, which puts hover steps and
// draw layers in one sequence with the service calls.
class GameStepRecorder : public CGameLife,
                         public CPlayServices,
                         public CSaveServices,
                         public CScreenServices,
                         public CCombatServices,
                         public CMapServices,
                         public CEffectServices,
                         public CRoleServices,
                         public CHeroServices,
                         public CStoryServices {
public:
    using PickRole = CRoleServices::PickRole;
    using PickThing = CMapServices::PickThing;

    // Every service answered by this recorder.
    CGameServices Services()
    {
        // The same pointer is given ten times, and each converts to the base its member asks for.
        // All services therefore share one set of fields, and the recorder must outlive whoever
        // keeps the result.
        return CGameServices{this, this, this, this, this, this, this, this, this, this};
    }

    // Plain queries leave no line here. GetLoadSlotMap is an exception: it is noted although it
    // only answers a value.
    std::vector<std::string> log;
    int32_t playState = 0;
    bool halted = false;
    bool programEnding = false;
    // Runs inside ChangeMap, after its line is noted, so a test can alter the fields in the middle
    // of a map change.
    std::function<void()> onChangeMap;
    // Hears each script call, as its line in the log reads.
    std::function<void(const std::string&)> onCall;
    bool clockStopped = false;
    bool clockHeld = false;
    bool shopBusy = false;
    bool pageShown = false;
    bool dialogOver = true;
    bool dialogVisible = false;
    bool hasMap = true;
    bool rage = false;
    bool ctrl = false;
    bool shadows = false;
    // -1 means that no load is waiting; CancelLoad puts it back to that.
    int32_t loadSlot = -1;
    int32_t loadSlotMap = -1;   // the load slot's map (-1: none to be read)
    bool loadAccepted = true;   // what LoadSavedGame answers
    int32_t pendingSave = -1;
    // Goes into the queued result only. With false here SaveGame still answers true, and the
    // failure shows later in TakeSlotWrites.
    bool saveWritten = true;
    bool saveGathered = true;   // false: SaveGame refuses before any writing
    // Filled by SaveGame and emptied by TakeSlotWrites, in the order the saves were asked for.
    std::vector<SlotWriteResult> slotWrites;
    int32_t currentMapId = -1;
    CZOLTMap* map = nullptr;   // the current map for the steps that move its view
    float fieldOfView = 0.0f;
    int32_t hoverConnection = -1;
    bool roleExists = true;   // the hovered role's HUD finds it
    bool heroRaging = false;
    std::vector<PickRole> roles;
    std::vector<PickThing> dropItems;
    std::vector<PickThing> mapObjects;
    std::vector<VyLib::IntRect> blocked;   // screen areas that cannot be walked on
    std::vector<VyLib::IntRect> windows;   // screen areas a window of the game stands over
    // The index is the connection id. With {3, 7}, connection 1 belongs to map 7 and connection 2
    // does not exist.
    std::vector<int32_t> connectionMaps;   // owner map by connection id
    // The hero's commands, apart from the game step's log.
    std::vector<std::string> hero;
    bool hasHero = true;
    bool heroCanStand = true;
    // Does not advance by itself; a test that needs a new frame raises it.
    uint32_t frame = 1;
    // Stays at -1,-1 until HeroMoveToPoint stores a target, which is in map coordinates.
    VyLib::IntPos moveTarget{-1, -1};
    bool shift = false;
    bool knockAwayHit = false;   // a hovered role takes the knock-away click
    bool attackTowardTaken = false;
    bool holdAttackTaken = false;
    // The answer of HeroUseSkill. The order is noted in hero whether or not it succeeds.
    bool skillUsable = true;
    // Ids in the order PlaySound received them. The sound of an icon message is part of its log
    // line and does not appear here.
    std::vector<int32_t> sounds;
    // The hero's belongings as the slots see them: skill levels, item and
    // soul counts, bag slots (code, kind) and cooldowns by code.
    std::map<int32_t, int32_t> skillLevels, itemCounts, soulCounts, cooldowns;
    std::map<int32_t, std::pair<int32_t, int32_t>> bagSlots;
    bool itemUsable = true;
    // The hero's nine event lists.
    EventHandlerList<VyEventArg> heroEvents[9];
    // Actions are only collected. The recorder never runs them, so a test calls them itself to
    // play the end of a dialog.
    std::vector<std::function<void()>> dialogEndActions;

    void Note(const std::string& what) { log.push_back(what); }
    static std::string Num(double v)
    {
        char text[32];
        // %g drops trailing zeros, so 3.0 reads \"3\" and 0.5 reads \"0.5\". It keeps six
        // significant digits: 1234567 would read \"1.23457e+06\".
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    void CreateStateAndWorldManagers() override { Note("create managers"); }
    void DestroyGameManagers() override { Note("destroy managers"); }
    int32_t GetPlayState() const override { return playState; }
    bool IsHalted() const override { return halted; }
    bool IsClockStopped() const override { return clockStopped; }
    bool IsClockHeld() const override { return clockHeld; }
    bool IsShopWindowBusy() const override { return shopBusy; }
    bool IsPageShown() const override { return pageShown; }
    bool IsWindowAt(int32_t x, int32_t y) const override
    {
        for (const VyLib::IntRect& r : windows)
            if (PointInRect(x, y, r)) return true;
        return false;
    }
    void OpenSaveWindow() override { Note("save window"); }
    void SetLoadingShown(bool shown) override { Note(std::string("loading shown ") + (shown ? "1" : "0")); }
    // The value is not part of the line, so the log shows that the call came but not what it set.
    void SetHasPartner(bool) override { Note("has partner"); }
    void SetLoadingBase(float base) override { Note("loading base " + Num(base)); }
    void ReportProgress(float fraction, const char* text, bool) override
    {
        // The game's texts are GBK; the log reads them as UTF-8.
        Note("progress " + Num(fraction) + " " + Sys::Utf16ToUtf8(Sys::ToUtf16(text, Sys::CodePage::Gbk)));
    }
    bool IsProgramEnding() const override { return programEnding; }
    void SetSceneShown(bool shown) override { Note(shown ? "scene shown" : "scene hidden"); }
    void StopParty() override { Note("stop party"); }
    int32_t GetRagingGameSpeed() const override { return 60; }
    void SetClockPaused(bool paused) override { Note(paused ? "clock paused" : "clock resumed"); }
    // Only noted: clockHeld keeps the value the test gave it, so IsClockHeld does not follow this
    // call. SetClockPaused and clockStopped are just as separate.
    void HoldClock(const void*, bool hold) override { Note(hold ? "clock held" : "clock let go"); }
    void StartRageShow() override { Note("rage show starts"); }
    void EndRageShow() override { Note("rage show ends"); }
    void HeroEndRage() override { Note("hero ends rage"); }
    void HeroStopIfMoving() override { Note("hero stops if moving"); }
    bool IsHeroRaging() const override { return heroRaging; }
    void GetHeroSkillParams(int32_t skill, int32_t values[5]) const override
    {
        // Each value shows both its skill and its position: skill 12 fills in 120, 121, 122, 123
        // and 124, so a swapped parameter can be seen in the result.
        for (int32_t i = 0; i < 5; ++i) values[i] = skill * 10 + i;
    }
    void AddHeroMonsterRecord() override { Note("monster record"); }
    void EndRoleFlash(int32_t roleId) override { Note("end role flash " + std::to_string(roleId)); }
    void BuffRole(int32_t role, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4) override
    {
        Note("buff " + std::to_string(role) + " " + std::to_string(duration) + " " + std::to_string(type) + " " +
             std::to_string(p1) + " " + std::to_string(p2) + " " + std::to_string(p3) + " " + std::to_string(p4));
    }
    void AddDialog(int32_t dialog) override { Note("dialog " + std::to_string(dialog)); }
    void ResumeCombatDirector() override { Note("resume combat director"); }
    void UpdateStory() override { Note("story"); }
    void DrawStory() override { Note("draw story"); }
    void SkipStory() override { Note("skip story"); }
    bool LoadDialogTables() override
    {
        Note("dialog tables");
        return true;
    }
    void LoadScript(int32_t slot, const std::string& path) override
    {
        Note("load " + std::to_string(slot) + " " + path);
    }
    void LoadConnectionTable() override { Note("connection table"); }
    void LoadGameData() override { Note("game data"); }
    void LoadRoleParams() override { Note("role params"); }
    void CreateHero() override { Note("hero"); }
    void LoadAIParams() override { Note("AI params"); }
    void ApplyGameLevel() override { Note("game level"); }
    void CallScript(int32_t slot, const char* name, const std::vector<double>& args) override
    {
        // Slot 2, name Enter and arguments 7 and 0.5 give \"call 2 Enter 7 0.5\".
        std::string text = "call " + std::to_string(slot) + " " + name;
        for (double a : args) text += " " + Num(a);
        Note(text);
        // Called after the line is noted, so that whatever the hook sets off is logged behind the
        // script call that caused it.
        if (onCall) onCall(text);
    }
    void CallScriptIfDefined(int32_t slot, const char* name, const std::vector<double>& args) override
    {
        CallScript(slot, name, args);
        // Added once CallScript has returned. The hook has run by then and heard the line without
        // these words.
        log.back() += " if defined";
    }
    int32_t GetLoadSlot() const override { return loadSlot; }
    // A fixed time of 3 minutes and 5 seconds, which gives a display of minutes and seconds two
    // different figures.
    uint32_t GetPlaySeconds() const override { return 185; }
    // A save is written at once, and its end handed over on the next call.
    bool SaveGame(int32_t slot) override
    {
        Note("save " + std::to_string(slot));
        // A refused save has its line in the log but queues no result, so TakeSlotWrites has
        // nothing to report for it.
        if (!saveGathered) return false;
        slotWrites.push_back(SlotWriteResult{slot, saveWritten});
        return true;
    }
    std::vector<SlotWriteResult> TakeSlotWrites() override
    {
        std::vector<SlotWriteResult> taken;
        // Swapping with an empty list hands each result over once; a second call without a new
        // save returns nothing.
        taken.swap(slotWrites);
        return taken;
    }
    bool LoadSavedGame() override
    {
        Note("load saved game");
        // loadSlot is left as it is, accepted or not; clearing it is up to CancelLoad or the test.
        return loadAccepted;
    }
    int32_t GetLoadSlotMap() override
    {
        Note("load slot map");
        return loadSlotMap;
    }
    void CancelLoad() override
    {
        Note("cancel load");
        loadSlot = -1;
    }
    // Answers the same map as GetLoadSlotMap, but without a log line and only while a slot is
    // waiting. After CancelLoad it gives -1 even if loadSlotMap still holds a map.
    int32_t GetWaitingLoadMap() const override { return loadSlot != -1 ? loadSlotMap : -1; }
    int32_t GetPendingSaveSlot() const override { return pendingSave; }
    // Leaves no log line; a test sees the effect in pendingSave.
    void ClearPendingSaveSlot() override { pendingSave = -1; }
    bool IsDialogOver() const override { return dialogOver; }
    bool IsDialogVisible() const override { return dialogVisible; }
    void UpdateEffects2D() override { Note("effects 2d"); }
    void UpdateHeroView(uint32_t) override { Note("hero view"); }
    bool IsRageActive() const override { return rage; }
    void UpdateRage() override { Note("rage"); }
    bool HasCurrentMap() const override { return hasMap; }
    CZOLTMap* GetCurrentMap() const override { return map; }
    int32_t GetCurrentMapId() const override { return currentMapId; }
    void UpdateCombatDirector(uint32_t) override { Note("combat director"); }
    void UpdateSceneObjects() override { Note("scene objects"); }
    void UpdateCamera(CMapCamera*) override { Note("camera"); }
    void UpdateAttacks() override { Note("attacks"); }
    void UpdateBullets(uint32_t) override { Note("bullets"); }
    void UpdateRoles() override { Note("roles"); }
    void UpdateMaps() override { Note("maps"); }
    void UpdateSchedules() override { Note("schedules"); }
    void ApplyFlagChanges(uint32_t) override { Note("flags"); }
    void UpdateMissions(uint32_t) override { Note("missions"); }
    void PickUpScan() override { Note("pick up"); }
    bool IsLeftCtrlDown() const override { return ctrl; }
    uint32_t GetFrameCount() const override { return frame; }
    bool HasHero() const override { return hasHero; }
    // From here on the hero's orders go to the hero list, so a test of clicks and keys can compare
    // them without the lines of the game step.
    void HeroStoreSkillStart() override { hero.push_back("charge"); }
    void HeroStoreSkillStop(bool reset) override { hero.push_back(reset ? "stop charge reset" : "stop charge"); }
    void HeroStoreSkillRelease(int32_t target, const VyLib::IntPos& p) override
    {
        hero.push_back("release " + std::to_string(target) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void HeroMoveToPoint(int32_t x, int32_t y) override
    {
        hero.push_back("walk " + std::to_string(x) + "," + std::to_string(y));
        // The order is noted in screen coordinates but the target is kept in map coordinates: a
        // click at 10,20 reads \"walk 10,20\" and sets 1010,2020. heroPosition does not move.
        moveTarget = ScreenToMap(x, y);
    }
    VyLib::IntPos GetHeroMoveTarget() const override { return moveTarget; }
    bool HeroCanStandAt(const VyLib::IntPos&) const override { return heroCanStand; }
    void HeroApproachDropItem(int32_t item) override { hero.push_back("approach " + std::to_string(item)); }
    HeroEventLists GetHeroEvents() override
    {
        HeroEventLists lists;
        // Without a hero the lists go back as they were constructed, tied to none of heroEvents.
        if (!hasHero) return lists;
        // The position in this table decides which entry of heroEvents a member gets: prescription
        // is 0, levelUp is 3, killEnemy is 6 and book is 8. A test that raises an event by index
        // relies on this order, and the table must keep as many entries as the loop below visits.
        EventHandlerList<VyEventArg>** order[] = {&lists.prescription, &lists.soul,     &lists.item,
                                                  &lists.levelUp,      &lists.skillLevel, &lists.talk,
                                                  &lists.killEnemy,    &lists.gather,   &lists.book};
        for (size_t i = 0; i < 9; ++i) *order[i] = &heroEvents[i];
        return lists;
    }
    bool HeroKnockAwayClick(int32_t role, int32_t, int32_t) override
    {
        // Noted only when the click is taken, so an empty hero list shows that the click went past
        // the role.
        if (knockAwayHit) hero.push_back("knock away " + std::to_string(role));
        return knockAwayHit;
    }
    void HeroBindButtonSkill(bool right) override { hero.push_back(right ? "bind right" : "bind left"); }
    bool HeroAttackToward(int32_t x, int32_t y) override
    {
        // Noted even when the answer is false, unlike the knock-away click and the held attack, so
        // a refused attempt still shows.
        hero.push_back("attack toward " + std::to_string(x) + "," + std::to_string(y));
        return attackTowardTaken;
    }
    void HeroTargetRole(int32_t role) override { hero.push_back("target " + std::to_string(role)); }
    bool HeroHoldAttack(int32_t x, int32_t y) override
    {
        if (holdAttackTaken) hero.push_back("hold attack " + std::to_string(x) + "," + std::to_string(y));
        return holdAttackTaken;
    }
    bool HeroUseSkill(int32_t skill, int32_t target, const VyLib::IntPos& p) override
    {
        hero.push_back("skill " + std::to_string(skill) + " on " + std::to_string(target) + " at " +
                       std::to_string(p.x) + "," + std::to_string(p.y));
        return skillUsable;
    }
    void HeroToggleCharge() override { hero.push_back("toggle charge"); }
    void HeroTryStartRage() override { hero.push_back("rage"); }
    // The hook is kept in technicalHook and not called here; a test calls it with a number to play
    // the hero's part.
    void SetHeroTechnicalHook(std::function<void(int32_t)> hook) override { technicalHook = std::move(hook); }
    std::function<void(int32_t)> technicalHook;
    static int32_t Find(const std::map<int32_t, int32_t>& table, int32_t key)
    {
        // A key that is not in the table counts as 0. Looking it up with find adds no entry, which
        // also lets the const queries use it.
        const auto found = table.find(key);
        return found == table.end() ? 0 : found->second;
    }
    int32_t HeroSkillLevel(int32_t skill) const override { return Find(skillLevels, skill); }
    void HeroSkillCooldown(int32_t skill, int32_t& remaining, int32_t& total) const override
    {
        // Skills and items read the same cooldowns table, so an entry for 12 holds for skill 12
        // and item 12 alike.
        remaining = Find(cooldowns, skill);
        // The total is given even when nothing remains. It is 4000 for skills and 1000 for items,
        // so the two can be told apart.
        total = 4000;
    }
    bool DescribeSkill(int32_t skill, int32_t level, ShortcutObject& object) const override
    {
        if (skill == 3) return false;   // a skill of type 3
        // Skill 5 at level 2 gets icon 105 and the name \"skill 5 level 2\". Item 5 and soul 5
        // have icon 105 as well, so it is the name that tells the kinds apart.
        object.icon = skill + 100;
        object.name = "skill " + std::to_string(skill) + " level " + std::to_string(level);
        return true;
    }
    bool DescribeItem(int32_t code, ShortcutObject& object) const override
    {
        object.icon = code + 100;
        object.name = "item " + std::to_string(code);
        return true;
    }
    bool DescribeSoul(int32_t code, ShortcutObject& object) const override
    {
        object.icon = code + 100;
        object.name = "soul " + std::to_string(code);
        return true;
    }
    bool DescribeBagItem(int32_t bagSlot, ShortcutObject& object) const override
    {
        const auto found = bagSlots.find(bagSlot);
        // An empty bag slot answers false and leaves the object untouched. A filled one is
        // described by its code alone; its kind plays no part.
        return found != bagSlots.end() && DescribeItem(found->second.first, object);
    }
    int32_t HeroItemCount(int32_t code) const override { return Find(itemCounts, code); }
    void HeroItemCooldown(int32_t code, int32_t& remaining, int32_t& total) const override
    {
        remaining = Find(cooldowns, code);
        total = 1000;
    }
    bool HeroUseItem(int32_t code, bool onPartner) override
    {
        hero.push_back("use item " + std::to_string(code) + (onPartner ? " on partner" : ""));
        // The count drops only for a usable item and stops at 0. The answer depends on itemUsable
        // alone, so using an item with none left still succeeds.
        if (itemUsable && itemCounts[code] > 0) --itemCounts[code];
        return itemUsable;
    }
    int32_t HeroFindBagSlot(int32_t code) const override
    {
        // The map is ordered by slot, so the lowest matching slot wins, and entries of kind 0 are
        // passed over. With slot 2 as (40, 0) and slots 5 and 9 as (40, 1), code 40 gives 5.
        for (const auto& slot : bagSlots)
            if (slot.second.first == code && slot.second.second != 0) return slot.first;
        return -1;
    }
    bool HeroEquipFromBag(int32_t bagSlot) override
    {
        // The bag is not changed, so the item can still be found in its slot afterwards.
        hero.push_back("equip from bag " + std::to_string(bagSlot));
        return true;
    }
    int32_t HeroBagSlotItem(int32_t bagSlot, int32_t& code) const override
    {
        const auto found = bagSlots.find(bagSlot);
        // An empty slot gives code -1 and kind 0. A caller must look at both the answer and the
        // code, as the kind is the return value.
        code = found == bagSlots.end() ? -1 : found->second.first;
        return found == bagSlots.end() ? 0 : found->second.second;
    }
    int32_t HeroSoulCount(int32_t code) const override { return Find(soulCounts, code); }
    bool HeroUseSoul(int32_t code) override
    {
        hero.push_back("use soul " + std::to_string(code));
        // The count stops at 0, and the answer is true even when no soul was left to use.
        if (soulCounts[code] > 0) --soulCounts[code];
        return true;
    }
    VyLib::IntPos heroPosition{500, 400};
    std::map<std::pair<int32_t, int32_t>, int32_t> droppable;   // (source, slot) -> item id
    bool GetHeroPosition(VyLib::IntPos& position) const override
    {
        // The position is written even without a hero; only the return value says whether it
        // counts.
        position = heroPosition;
        return hasHero;
    }
    int32_t HeroTakeItemForDrop(int32_t source, int32_t slot) override
    {
        // Looks up the pair of source and slot, and -1 means there is nothing to drop. The entry
        // stays in the table, so asking again gives the same item.
        const auto found = droppable.find({source, slot});
        return found == droppable.end() ? -1 : found->second;
    }
    void AddDropItem(int32_t item, const VyLib::IntPos& p) override
    {
        Note("drop item " + std::to_string(item) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    bool IsShiftDown() const override { return shift; }
    void PlaySound(int32_t sound) override { sounds.push_back(sound); }
    void QueueIconMessage(const std::string& text, int32_t icon, const std::string&, int32_t sound) override
    {
        // The third argument is left out of the line, and the sound is only named here, not added
        // to sounds.
        Note("icon message " + text + " icon " + std::to_string(icon) + " sound " + std::to_string(sound));
    }
    void AddDialogEndAction(std::function<void()> action) override { dialogEndActions.push_back(std::move(action)); }
    void PushTempAIByCode(int32_t code, int32_t ai) override
    {
        Note("temp AI " + std::to_string(ai) + " for " + std::to_string(code));
    }
    void HeroMoveToMapObject(int32_t object) override { hero.push_back("use object " + std::to_string(object)); }
    void ClearForMapChange() override { Note("clear combat"); }
    void RemoveMapRoles() override { Note("remove map roles"); }
    void HeroForceStop() override { Note("hero stops"); }
    void RemoveMapObjects() override { Note("remove map objects"); }
    size_t FreeGroundItems(const std::function<bool(int32_t)>&) override
    {
        // The predicate is never called, so a test cannot learn from this call which items would
        // be kept.
        Note("free ground items");
        return 0;
    }
    void LoadMapSceneObjects() override { Note("scene objects of the map"); }
    void ResetHeroView() override { Note("reset hero view"); }
    void ReleaseOldMapResources() override { Note("release old map"); }
    void ChangeMap(int32_t mapId) override
    {
        Note("change map " + std::to_string(mapId));
        // currentMapId has not changed at this point. A test that needs the new map to be current
        // sets the field itself, for example in this hook.
        if (onChangeMap) onChangeMap();
    }
    void StartDirectorOnMap(int32_t mapId) override { Note("director on map " + std::to_string(mapId)); }
    void ReattachParty() override { Note("party"); }
    void ClearTemporaryFlags() override { Note("temporary flags"); }
    void AddAutoRecords(int32_t mapId) override { Note("auto records " + std::to_string(mapId)); }
    void NotifyMission(int32_t kind, int32_t value) override
    {
        Note("mission " + std::to_string(kind) + " " + std::to_string(value));
    }
    void CameraFollowHero(CMapCamera*, bool snap) override { Note(std::string("follow hero") + (snap ? " snap" : "")); }
    void SetHeroScale(float factor) override { Note("hero scale " + Num(factor)); }
    void PlaceHeroAt(CMapCamera*, const VyLib::IntPos& arrival) override
    {
        Note("hero at " + std::to_string(arrival.x) + "," + std::to_string(arrival.y));
    }
    int32_t GetConnectionMap(int32_t connection) const override
    {
        // Ids below 0 or past the end of the list answer -1, so callers may ask about any number.
        return connection >= 0 && connection < int32_t(connectionMaps.size()) ? connectionMaps[connection] : -1;
    }
    bool GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const override
    {
        if (GetConnectionMap(connection) == -1) return false;
        // The arrival point is made from the id: connection 3 arrives at 300,50. An unknown
        // connection returns earlier and leaves arrival untouched.
        arrival = VyLib::IntPos(connection * 100, 50);
        return true;
    }
    // Kept in a field instead of the log, so a test compares the latest angle and the order of the
    // other calls stays free of it.
    void SetCameraFieldOfView(float radians) override { fieldOfView = radians; }
    void SetAmbientLight(int32_t r, int32_t g, int32_t b) override
    {
        Note("ambient " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void DrawRage() override { Note("draw rage"); }
    void RenderMap() override { Note("draw map"); }
    void DrawEffectLayer(int32_t layer, bool skipGameClock) override
    {
        Note("effect layer " + std::to_string(layer) + (skipGameClock ? " without the game clock" : ""));
    }
    void DrawSceneLayer(int32_t layer) override { Note("scene layer " + std::to_string(layer)); }
    bool AreShadowsEnabled() const override { return shadows; }
    void DrawRoleShadows() override { Note("shadows"); }
    bool DrawHoveredRoleHud(int32_t role) override
    {
        Note("hover hud " + std::to_string(role));
        // The line is noted before this answer, so a role that is gone still shows one attempt to
        // draw its HUD.
        return roleExists;
    }
    bool DrawMapObjectName(int32_t object) override
    {
        Note("object name " + std::to_string(object));
        return true;
    }
    bool DropItemExists(int32_t) const override { return true; }
    // Only map 7 has a name; the others answer an empty string, which gives tests both a named and
    // an unnamed map.
    std::string GetMapName(int32_t mapId) const override { return mapId == 7 ? "Forest" : ""; }
    // Every map the recorder is asked to change to counts as listed.
    bool IsMapListed(int32_t, std::string&) const override { return true; }
    void DrawAllOverlays() override { Note("all overlays"); }
    void DrawHoverOverlay(int32_t role, int32_t) override { Note("hover overlay " + std::to_string(role)); }
    void DrawRoleTexts() override { Note("role texts"); }
    void DrawMissionMessages() override { Note("mission messages"); }
    void ListRoles(std::vector<PickRole>& out) const override { out = roles; }
    void ListDropItems(std::vector<PickThing>& out) const override { out = dropItems; }
    void ListMapObjects(std::vector<PickThing>& out) const override { out = mapObjects; }
    void SetHighlight(int32_t kind, int32_t id, bool on) override
    {
        Note("highlight " + std::to_string(kind) + " " + std::to_string(id) + (on ? " on" : " off"));
    }
    void SetCursor(int32_t cursor) override { Note("cursor " + std::to_string(cursor)); }
    // Exact opposite of MapToScreen: screen 30,40 is map 1030,2040 and back. The large offset
    // makes a mix-up of the two coordinate systems show in the numbers.
    VyLib::IntPos ScreenToMap(int32_t x, int32_t y) const override { return VyLib::IntPos(x + 1000, y + 2000); }
    VyLib::IntPos MapToScreen(const VyLib::IntPos& p) const override { return VyLib::IntPos(p.x - 1000, p.y - 2000); }
    bool IsWalkableScreenPoint(int32_t x, int32_t y) const override
    {
        // The rectangles are in screen coordinates, as is the point. With none listed, the whole
        // screen can be walked on.
        for (const VyLib::IntRect& r : blocked)
            if (r.Contains(VyLib::IntPos(x, y))) return false;
        return true;
    }
    // The point is ignored: every position gives the connection the test has set, or -1 for none.
    int32_t FindConnectionAt(const VyLib::IntPos&) const override { return hoverConnection; }
};

// A cursor picker that notes its hover steps in the recorder's log.
class RecordingPicker : public CCursorPicker {
public:
    // The base is constructed before m_recorder is set, so the services are taken from the
    // parameter. They point into the recorder, which must outlive the picker.
    explicit RecordingPicker(GameStepRecorder& recorder) : CCursorPicker(recorder.Services()), m_recorder(recorder) {}
    void UpdateHover(int32_t x, int32_t y) override
    {
        // Noted before the real step, so that highlight and cursor lines caused by it follow
        // \"hover\" in the log.
        m_recorder.Note("hover");
        // The base step still runs, so the picker behaves as usual. The class name is needed here,
        // as a plain call would come back to this override.
        CCursorPicker::UpdateHover(x, y);
    }
    void ClearHover() override
    {
        m_recorder.Note("clear hover");
        CCursorPicker::ClearHover();
    }

private:
    GameStepRecorder& m_recorder;
};

// A display that notes the draw layers in the recorder's log.
class LayerDisplay : public TestSupport::RecordingDisplay {
public:
    explicit LayerDisplay(GameStepRecorder& recorder) : m_recorder(recorder) {}
    // Only the layer change goes to the recorder's log, where it can be compared with the service
    // calls around it. The call is not passed on to the base display.
    void SetDrawLayer(int32_t layer) override { m_recorder.Note("layer " + std::to_string(layer)); }

private:
    // Held by reference, so the recorder must be created before the display and outlive it.
    GameStepRecorder& m_recorder;
};

} // namespace GameFlowTest
