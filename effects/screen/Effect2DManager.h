// CEffect2DManager: the table-driven 2-D effects of a running game.
//
// Every effect is an event id of the table "Effect2DList": a list of
// elements, each naming its picture or 3-D effect by a resource id of
// "Effect2DResList". Starting an event starts a copy of each element:
// screen elements (sprites and 3-D effects on the map or the screen,
// full-screen images, the screen shake, the scene darkening, sprites that
// follow a role) run in one list in start order and are drawn in six phases
// of the game area's drawing; role elements (colour flash, colour fade,
// push with jitter, shatter, action, and the stop of those) act on one role
// each, in one list per kind. The manager also holds the rows of images that
// show numbers (damage, healing, the combo count and status words), animated
// by the number kinds of the same table, the floating texts, and the two
// transitions of the scene colour and the wide-screen bars.
//
// What it needs of the game (tables, map, game window, roles) comes through
// the installed CEffect2DHost. Every element runs on the game clock or the
// real clock as its row says; numbers and texts likewise. An element is
// removed in the update in which it has ended, so one endless element never
// keeps the ended ones alive.
//
// Made by the game area with its managers and deleted with it
// (GetEffect2DManager is null outside that time). Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/screen/Effect2DRecords.h"
#include "effects/screen/Effect2DTables.h"
#include "engine/app/Singleton.h"

class CImageFrame;
class CTextTableReader;
namespace VyLib {
class CVy3DObj;
}

class CEffect2DManager : public Singleton<CEffect2DManager> {
public:
    static constexpr int32_t kPhaseCount = 6;
    // The role lists, in the order the update steps them.
    enum RoleList : int32_t { kPushList = 0, kFlashList, kFadeList, kShatterList, kActionList, kRoleListCount };
    using ElementList = std::map<int32_t, Effect2DElement>;
    using RoleElements = std::multimap<int32_t, Effect2DElement>;
    using EffectHandle = std::shared_ptr<VyLib::CVyMultiEffect>;

    // Reads both tables through the host's registry (throwing the table's
    // text for a split event), preloads what they ask, and takes the
    // screen ratios from the host's screen size.
    CEffect2DManager();
    ~CEffect2DManager();
    CEffect2DManager(const CEffect2DManager&) = delete;
    CEffect2DManager& operator=(const CEffect2DManager&) = delete;

    // The frame's step: screen elements, role elements, numbers,
    // transitions, floating texts.
    void Update();
    // The elements of one phase (0..5); skipGameClock leaves out the
    // elements on the game clock.
    void Draw(int32_t phase, bool skipGameClock);

    // ---- screen effects -------------------------------------------------
    // Starts every element of the event with the start position moved by
    // the offset and the end position by the end offset (without one, by
    // the moved start); the height lifts kinds 0, 1 and 17 on the screen and
    // the 3-D effect of kinds 5 and 6. Returns the number of elements.
    int32_t AddEffect(int32_t eventId, const VyLib::IntPos* startOffset = nullptr,
                      const VyLib::IntPos* endOffset = nullptr, float height = 0.0f);
    // As AddEffect, with the given resource (0 sprite, 1 3-D effect file)
    // instead of the table's and the rotation in degrees.
    int32_t PlayEventEffect(int32_t eventId, const std::string& resource, int32_t resourceKind,
                            const VyLib::IntPos* startOffset, const VyLib::IntPos* endOffset, bool unused,
                            double rotation);
    // The event's elements as listed.
    int32_t StartEvent(int32_t eventId);
    // Every running screen element of the event ends.
    void EndEffect(int32_t eventId);
    // The latest end (duration plus delay) of every element started so far
    // lies before the current game time.
    bool AreEffectsDone() const;
    bool AreEffectsOver() const { return AreEffectsDone(); }
    // The scene's base colour moves from what it is to (r, g, b) over the
    // duration; the bars to top and bottom per cent of the screen height.
    void SetRenderColor(int32_t duration, int32_t r, int32_t g, int32_t b);
    void SetScreenColour(int32_t duration, int32_t r, int32_t g, int32_t b) { SetRenderColor(duration, r, g, b); }
    void SetWidthScreen(int32_t duration, int32_t top, int32_t bottom);
    void SetScreenBars(int32_t duration, int32_t top, int32_t bottom) { SetWidthScreen(duration, top, bottom); }
    // New effects hung on a 3-D object (or a bone of it), from the effect
    // manager; empty without one.
    EffectHandle CreateEffect(VyLib::CVy3DObj* target, const std::string& name, float speed);
    EffectHandle CreateEffectOnBone(VyLib::CVy3DObj* target, const std::string& name, float speed,
                                    const std::string& bone);
    // The resource's name when it is a sprite; empty otherwise.
    std::string GetSpriteResourceName(int32_t resourceId) const;

    // ---- role effects ---------------------------------------------------
    // Starts the event's role elements on the role (angle in radians: the
    // push direction, the turn of an action); nothing when the event has
    // no elements or no role has the id.
    void AttachToRole(int32_t eventId, int32_t roleId, float angle);
    // Every colour flash of the role ends.
    void EndRoleFlash(int32_t roleId);

    // ---- numbers and floating texts ------------------------------------
    // The images of a numbered-image or image resource as a row at the
    // position, animated by the event; the row's id, -1 when the event or
    // the resource is missing or the resource is no image.
    int32_t ShowRoleNumber(int32_t eventId, int32_t resourceId, const VyLib::IntPos& position, bool mapAnchored,
                           int32_t spacing);
    // The value as a row of images in the style of the first element of
    // the style event (kind 20 plain digits, 21 Chinese place units),
    // animated by the event; the row's id, -1 when an event is missing or
    // the style element is of another kind.
    int32_t ShowNumberEffect(int32_t eventId, int32_t styleEventId, int32_t value, const VyLib::IntPos& position,
                             bool mapAnchored, int32_t spacing);
    // Starts the event's number animations on a row that still exists.
    void ShowComboEffect(int32_t eventId, int32_t groupId);
    // A text on a small board for the duration (real clock).
    void AddFloatingText(const std::string& text, int32_t x, int32_t y, uint32_t startTime, int32_t duration,
                         bool mapAnchored);
    // The image names a resource expands to (appended), as rows use them.
    void ExpandResource(int32_t resourceId, std::vector<std::string>& names) const;
    // The image names of a number in a style element, in drawing order;
    // false when the element is no style.
    bool NumberImageNames(const Effect2DElement& style, int32_t value, std::vector<std::string>& names) const;

    // Reads both tables (either may be null) into the manager, as its
    // construction does with the registry's files.
    void ReadTables(CTextTableReader* effects, CTextTableReader* resources);

    // ---- state, for the game and for tests ------------------------------
    const Effect2DEventTable& GetEvents() const { return m_events; }
    const Effect2DResourceTable& GetResources() const { return m_resources; }
    const ElementList& GetRunningElements() const { return m_running; }
    // Scripts start no event while this many elements run.
    static constexpr size_t kMostRunningForScripts = 4096;
    const RoleElements& GetRoleElements(RoleList list) const { return m_roleLists[list]; }
    const RoleElements& GetPendingStops() const { return m_pendingStops; }
    const std::map<int32_t, NumberGroup>& GetNumberGroups() const { return m_groups; }
    const ElementList& GetNumberAnimations() const { return m_numberAnimations; }
    const std::vector<FloatingText>& GetFloatingTexts() const { return m_texts; }
    int32_t GetPhaseSlot(int32_t phase) const { return m_phaseSlots[phase]; }
    const Effect2DTransition& GetColourTransition() const { return m_transitions[0]; }
    const Effect2DTransition& GetBarTransition() const { return m_transitions[1]; }
    uint32_t GetLatestEndTime() const { return m_latestEndTime; }
    float GetRatioX() const { return m_ratioX; }
    float GetRatioY() const { return m_ratioY; }

private:
    // A resource that replaces the table's (PlayEventEffect).
    struct ResourceOverride {
        const std::string* name;
        int32_t kind;
        double rotation;
    };

    int32_t StartEventElements(int32_t eventId, const VyLib::IntPos* startOffset, const VyLib::IntPos* endOffset,
                               float height, const ResourceOverride* override);
    void StartElement(Effect2DElement element, float height);
    void CreateResource(Effect2DElement& element, const std::string& name, int32_t kind) const;
    void BeginElement(Effect2DElement& element, uint32_t now);
    void StepScreenElement(Effect2DElement& element);
    void ReleaseElement(Effect2DElement& element);
    uint32_t Now(bool gameClock) const { return gameClock ? m_gameTime : m_realTime; }
    void DrawElement(Effect2DElement& element, int32_t phase);
    void UpdateTransitions();
    void DrawBars();

    // Role effects (Effect2DManagerRoles.cpp).
    void UpdateRoleElements();
    void StepRoleElement(RoleList list, Effect2DElement& element);
    void RunStop(Effect2DElement& stop);
    void StepFlash(Effect2DElement& e, uint32_t cycle, uint32_t now);
    void StepFade(Effect2DElement& e, uint32_t cycle, uint32_t now);
    void StepPush(Effect2DElement& e, uint32_t cycle, uint32_t now);
    void StepShatter(Effect2DElement& e);
    void StepAction(Effect2DElement& e, uint32_t now);

    // Numbers (Effect2DManagerNumbers.cpp).
    int32_t BuildGroup(int32_t eventId, const std::vector<std::string>& names, const VyLib::IntPos& position,
                       bool mapAnchored, int32_t spacing, int32_t alignment);
    void AttachNumberEvent(int32_t eventId, int32_t groupId);
    void UpdateNumbers();
    void StepNumberAnimation(Effect2DElement& animation, NumberGroup& group);
    void DrawFloatingTexts();
    void DrawNumberGroups(bool skipGameClock);
    void DrawGroup(const NumberGroup& group);

    Effect2DResourceTable m_resources;
    Effect2DEventTable m_events;
    RoleElements m_pendingStops;
    RoleElements m_roleLists[kRoleListCount];
    ElementList m_running;
    int32_t m_nextInstanceId = 0;
    std::map<int32_t, NumberGroup> m_groups;
    ElementList m_numberAnimations;
    int32_t m_nextGroupId = 0;
    int32_t m_nextAnimationId = 0;
    int32_t m_phaseSlots[kPhaseCount] = {-1, -1, -1, -1, -1, -1};
    uint32_t m_gameTime = 0;
    uint32_t m_realTime = 0;
    uint32_t m_latestEndTime = 0;
    float m_ratioX = 1.0f;
    float m_ratioY = 1.0f;
    std::vector<FloatingText> m_texts;
    std::unique_ptr<CImageFrame> m_board;
    Effect2DTransition m_transitions[2];
    float m_zoomLimit = 0.0f;   // the last bound sent; 0 before the first
};

CEffect2DManager* GetEffect2DManager();
