// A map host for the map tests: a hero that stands where the test puts it,
// a halt switch, story flags, recorded passages and marker effects that
// remember what was done to them.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/map/MapHost.h"

namespace MapTest {

// Keeps the last values handed to it so that a test can read them back. The arguments of Play and
// Stop are dropped; the two calls just switch playing on and off.
class FakeMarker : public CMapMarkerEffect {
public:
    explicit FakeMarker(std::string file) : m_file(std::move(file)) {}
    const std::string& GetFile() const override { return m_file; }
    void Init(bool visible) override { visible_ = visible; }
    bool IsVisible() const override { return visible_; }
    void Play(bool, float, bool) override { playing = true; }
    void Stop(int32_t) override { playing = false; }
    void SetPosition(float px, float py, float pz) override { x = px, y = py, z = pz; }

    bool visible_ = true;
    bool playing = false;
    float x = 0, y = 0, z = 0;

private:
    std::string m_file;
};

class FakeSceneObject : public CMapSceneObject {
public:
    FakeSceneObject(int32_t code, std::string model, VyLib::IntPos at)
        : code(code), model(std::move(model)), position(at) {}
    int32_t GetState() const override { return state; }
    void SetState(int32_t s) override { state = s; }
    void SetVisible(bool v) override { visible = v; }

    int32_t code;
    std::string model;
    VyLib::IntPos position;
    int32_t state = 1;
    bool visible = true;
};

class FakeMapHost : public CMapHost {
public:
    // Construction registers this object as the current map host and destruction clears the
    // registration, whoever holds it by then. Keep one instance alive at a time, and let it
    // outlive the code that asks for the host.
    FakeMapHost() { SetMapHost(this); }
    ~FakeMapHost() override { SetMapHost(nullptr); }

    bool IsHalted() const override { return halted; }
    bool GetHeroPosition(VyLib::IntPos& position) const override
    {
        // The position is written even when hasHero is false, so the return value alone tells
        // whether a hero stands there.
        position = hero;
        return hasHero;
    }
    void GoToMapConnect(int32_t destination, int32_t connection) override
    {
        passages.emplace_back(destination, connection);
    }
    int32_t GetEventFlagValue(int32_t flag) const override
    {
        // A flag that was not set reads as 0. The lookup uses find because operator[] would insert
        // an entry and is not allowed in a const method.
        const auto found = flags.find(flag);
        return found == flags.end() ? 0 : found->second;
    }
    bool GetScreenSize(VyLib::IntPos& size) const override
    {
        size = screen;
        // The width alone decides whether there is a screen; the height is not looked at.
        return screen.x > 0;
    }
    std::shared_ptr<CMapMarkerEffect> ShowEffect(const std::string& file, bool, float) override
    {
        // The marker is shared between the caller and the markers list, so a test can still
        // inspect it after the map has dropped its own pointer.
        auto marker = std::make_shared<FakeMarker>(file);
        markers.push_back(marker);
        return marker;
    }
    void SetCameraTarget(int32_t x, int32_t y) override { cameraTarget = VyLib::IntPos(x, y); }
    void SetLoadingProgress(float progress, const char* text, bool redraw) override
    {
        // A call without redraw is recorded with " (later)" behind its text, which lets one string
        // comparison check both. The text must not be null, since a std::string is built from it.
        loading.emplace_back(progress, std::string(text) + (redraw ? "" : " (later)"));
    }
    std::unique_ptr<CMapSceneObject> CreateMapObject(int32_t code, const MapObjectData& data,
                                                     const VyLib::IntPos& position) override
    {
        if (!makeObjects) return nullptr;
        return std::make_unique<FakeSceneObject>(code, data.objCol10, position);
    }
    std::unique_ptr<CMapSceneObject> CreateSceneItem(int32_t itemId, const ItemData& item,
                                                     const VyLib::IntPos& position) override
    {
        return std::make_unique<FakeSceneObject>(itemId, item.mapMesh, position);
    }
    // The scene holds plain pointers while the creator's unique_ptr owns the object. An object
    // must therefore be removed here before it is destroyed, or the list keeps a dangling pointer.
    void AddSceneObject(CMapSceneObject* object) override { scene.push_back(object); }
    void RemoveSceneObject(CMapSceneObject* object) override
    {
        scene.erase(std::remove(scene.begin(), scene.end(), object), scene.end());
    }
    void UpdateVisibleSet(const VyLib::IntPos& centre) override { visibleSetCentre = centre; }
    bool GetMapListRow(int32_t mapId, MapListRow& row) const override
    {
        const auto found = mapList.find(mapId);
        // For an unknown map the caller's row stays untouched.
        if (found == mapList.end()) return false;
        row = found->second;
        return true;
    }
    bool IsParticleEnabled() const override { return particles; }

    void Place(int32_t x, int32_t y)
    {
        hero = VyLib::IntPos(x, y);
        hasHero = true;
    }

    bool halted = false;
    bool hasHero = false;
    VyLib::IntPos hero;
    VyLib::IntPos screen;
    // The -1 pair marks a target that was not set yet, which keeps it apart from a real target at
    // 0,0.
    VyLib::IntPos cameraTarget{-1, -1};
    std::map<int32_t, int32_t> flags;
    std::vector<std::pair<int32_t, int32_t>> passages;
    std::vector<std::shared_ptr<FakeMarker>> markers;
    std::vector<std::pair<float, std::string>> loading;
    std::vector<CMapSceneObject*> scene;
    VyLib::IntPos visibleSetCentre{-1, -1};
    std::map<int32_t, MapListRow> mapList;
    bool particles = false;
    bool makeObjects = true;   // false: no map object can be made
};

} // namespace MapTest
