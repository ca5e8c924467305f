// CSceneItem: an item lying on the map, shown as the item's map model. Its
// map makes one per dropped item and owns it through its CMapSceneObject
// view; the scene-object manager draws it with the other objects of layer 4.
//
// Drawing places the model on its map point and keeps `rect`, the model's
// bounding box as the view shows it (map pixels, like the cursor's point),
// which the cursor picker tests. Its label, the item's name in the colour
// the combat formulas give the item, is drawn over the top of the model.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <OGRE/OgreAxisAlignedBox.h>

#include "game/map/MapHost.h"
#include "game/roles/SceneObj.h"

namespace VyLib {
class CVy3DObj;
}
class CZOLTMap;

class CSceneItem : public CSceneObj, public CMapSceneObject {
public:
    // Query flags of the model, for the engine's picking.
    static constexpr uint32_t kQueryFlags = 4;
    static constexpr int32_t kLabelStyle = 4;

    CSceneItem();
    ~CSceneItem() override;

    // CSceneObj
    // (x, y) are map pixels.
    void Draw(int32_t drawX, int32_t drawY, uint32_t colour) override;
    void Update(int32_t now) override;
    VyLib::CVy3DObj* Get3DObject() const override { return model.get(); }
    int32_t GetKind() const override { return kSceneObjItem; }
    // The item's map model; true even when the model does not load.
    bool Load(const std::string& modelName) override;
    void Unload() override;

    // CMapSceneObject: an item lying on the ground is always usable.
    int32_t GetState() const override { return 1; }
    void SetState(int32_t) override {}
    void SetVisible(bool value) override;

    void SetPosition(const VyLib::IntPos& position);
    void SetMeshScale(float scale);
    // The hover highlight; -1 without a model.
    int32_t SetColour(float r, float g, float b, float w);
    // The item's name over the model; nothing when the item instance or the
    // model is gone.
    void DrawLabel();
    // Where the label's centre goes on the screen: the top of the model's
    // box; false without a model box or a current map.
    bool GetLabelPoint(VyLib::IntPos& screen) const;

    // The rectangle of a model box as the map's view shows it: corners 5
    // and 3 of the box through the map's world-to-screen conversion.
    static VyLib::IntRect BoxRect(const CZOLTMap& map, const Ogre::AxisAlignedBox& box);
    // The screen point of the top of a model box.
    static VyLib::IntPos BoxTop(const CZOLTMap& map, const Ogre::AxisAlignedBox& box);

    std::shared_ptr<VyLib::CVy3DObj> model;
    int32_t itemId = -1;

protected:
    // The model's box in the 3-D world; false without a model in the scene.
    virtual bool GetModelBox(Ogre::AxisAlignedBox& box) const;
};
