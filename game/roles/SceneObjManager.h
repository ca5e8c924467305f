// CSceneObjManager: the one list of what stands on the map.
//
// Objects live in per-layer lists (layer number -> list). Every frame
// Update runs each enabled object's update, layer by layer; DrawLayer draws
// one layer, sorted stably by depth (y, plus the depth offset on layer 4,
// where sprites interleave with the 3-D roles). The lists are rebuilt from
// the view whenever the map's view centre moves (UpdateVisibleSet): the map
// decorations near the view, then every registered object wherever it is.
// A rebuild asked for while the lists are walked runs when the walk ends;
// an object taken out during a walk (an object that removes itself in its
// own update, or another one) is blanked in the lists at once, so the walk
// neither visits it nor steps through its entry, and the blanks go when
// the outermost walk ends.
//
// The manager owns the map decorations, which it reads on every map change
// from the template table (registry key "AllMapSceneObjList") and the
// placement file "../map/mapSceneObj<map id>.dat", and which scripts can
// add and remove. Every other object is registered by its creator
// (AddObject) and taken out (RemoveObject) before its creator deletes it.
//
// It is the walk help's query for objects near a point (CWalkObjectQuery).
// One instance (GetSceneObjManager), made and deleted by the game area.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/map/WalkRole.h"

class CSceneObj;
class CTextTableReader;

struct SceneObjTemplate {
    int32_t code = 0;
    int32_t unused = 0;
    int32_t layer = 0;
    int32_t id = 0;
    std::string spriteName;
    int32_t flag = 0;
    std::string shadowName;
    int32_t shadowOffsetX = 0;
    int32_t shadowOffsetY = 0;
};

struct ScenePlacement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t startFrame = 0;
    int32_t code = 0;
};

class CSceneObjManager : public CWalkObjectQuery {
public:
    // The game window's colour scale (r, g, b in 0..255).
    using ColourScaleSource = std::function<void(int32_t& r, int32_t& g, int32_t& b)>;
    // The view-space depth of the ground under a map point.
    using DepthSource = std::function<float(int32_t x, int32_t y)>;

    CSceneObjManager();
    ~CSceneObjManager() override;
    CSceneObjManager(const CSceneObjManager&) = delete;
    CSceneObjManager& operator=(const CSceneObjManager&) = delete;

    void Update();
    void DrawLayer(int32_t layer);
    void UpdateVisibleSet(int32_t centreX, int32_t centreY);
    // The object's layer must be set before.
    void AddObject(CSceneObj* object);
    // Takes the object out of every layer list (whatever its layer is now)
    // and out of the registered ones; the caller may delete it right after,
    // even from inside the object's own update.
    void RemoveObject(CSceneObj* object);
    // RemoveObject for many at once in one walk of the lists; `sorted` is in
    // ascending pointer order (std::less).
    void RemoveObjects(const std::vector<CSceneObj*>& sorted);
    bool FindObjectsNear(const CSceneObj* mover, const VyLib::IntPos& position, int32_t radius,
                         std::vector<const CWalkRole*>& out);
    bool FindObjectsNear(const CWalkRole& self, const VyLib::IntPos& point, int distance,
                         std::vector<const CWalkRole*>& out) override;

    // Decorations.
    // The template table named in the registry; false when it cannot be opened.
    bool LoadSceneObjList();
    bool LoadSceneObjList(const std::string& file);
    // The rows of an opened template table and placement file.
    void ReadSceneObjList(CTextTableReader& table);
    void ReadMapSceneObjects(CTextTableReader& table);
    // Reads from `file` (the current map's placement file when empty).
    void LoadMapSceneObjects(const std::string& file = std::string());
    bool CreateSpriteObject();
    // A map holds at most kMostAddedDecorations decorations besides those
    // of its placement file (each one added builds every decoration anew);
    // false, adding nothing, past that.
    static constexpr size_t kMostAddedDecorations = 32;
    bool AddSceneObj(int32_t code, int32_t x, int32_t y);
    void RemoveSceneObj(int32_t code);

    // Walks nest; removals and rebuilds wait for the outermost one to end.
    void BeginIteration() { ++m_walkDepth; }
    void EndIteration();
    bool IsIterating() const { return m_walkDepth > 0; }
    // The object whose update runs now; null between updates.
    const CSceneObj* GetUpdatingObject() const { return m_updating; }

    // What the drawing and the culling read of the window and the camera:
    // the colour scale (255, 255, 255 without a source), the depth (0), the
    // render size and the camera's vertical field of view in degrees
    // (1024 x 768 and 90, which makes the view exactly the screen).
    void SetColourScaleSource(ColourScaleSource source) { m_colourScale = std::move(source); }
    void SetDepthSource(DepthSource source) { m_depth = std::move(source); }
    void SetViewSize(int32_t width, int32_t height, float fovDegrees);
    // The culling rectangle around a centre.
    VyLib::IntRect ViewRectAround(int32_t cx, int32_t cy) const;

    VyLib::IntPos GetLastCentre() const { return m_lastCentre; }
    // Outside a walk the lists hold no blank entries.
    const std::map<int32_t, std::list<CSceneObj*>>& GetLayers() const { return m_layers; }
    const std::list<CSceneObj*>& GetRegistered() const { return m_registered; }
    const std::vector<CSceneObj*>& GetDecorations() const { return m_decorations; }
    const std::vector<ScenePlacement>& GetPlacements() const { return m_placements; }
    const std::map<int32_t, SceneObjTemplate>& GetTemplates() const { return m_templates; }

private:
    void DeleteDecorations();
    // Out of every layer list: erased, or blanked while a walk runs.
    void DropFromLayers(const CSceneObj* object);

    VyLib::IntPos m_pendingCentre{-1, -1};
    int32_t m_walkDepth = 0;
    const CSceneObj* m_updating = nullptr;
    bool m_blanksPending = false;
    bool m_rebuildPending = false;
    VyLib::IntPos m_lastCentre{-1, -1};
    std::map<int32_t, SceneObjTemplate> m_templates;
    std::list<CSceneObj*> m_registered;
    std::vector<CSceneObj*> m_decorations;
    std::vector<ScenePlacement> m_placements;
    size_t m_addedPlacements = 0;
    std::map<int32_t, std::list<CSceneObj*>> m_layers;
    ColourScaleSource m_colourScale;
    DepthSource m_depth;
    int32_t m_viewWidth = 1024;
    int32_t m_viewHeight = 768;
    float m_fovDegrees = 90.0f;
};

CSceneObjManager* GetSceneObjManager();
CSceneObjManager* GetSceneObjManagerInstance();
