/*
 * Passes calls on a 3-D object built from several meshes to its filled slots, or to the main part
 * alone where one answer is needed, as for bone positions. Orientation, turn angle, scale and bone
 * attachments are also kept in the multi-mesh itself, so that SetPartObject can bring a part that
 * arrives later into line with the others. Attachments hang on one part at a time and leave it
 * before they go to the next.
 */
#include "effects/objects/VyMultiMesh.h"

#include <OGRE/OgreSceneNode.h>

#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"

namespace VyLib {

CVyMultiMesh::CVyMultiMesh() { SetScene(FindMainScene()); }

CVyMultiMesh::~CVyMultiMesh() = default;

CVy3DObj* CVyMultiMesh::Main() const
{
    // Null both for an index beyond the table, as before the first SetPart, and for an empty slot,
    // so callers test the result.
    if (m_mainPart < 0 || static_cast<size_t>(m_mainPart) >= m_parts.size()) return nullptr;
    return m_parts[static_cast<size_t>(m_mainPart)].get();
}

bool CVyMultiMesh::SetPart(const std::string& meshFile, int32_t index)
{
    if (index < 0) return false;
    std::shared_ptr<CVyMesh> part;
    if (m_renderToTexture) {
        // Parts of a flat object live in its preview scene, loaded for it alone.
        part = std::make_shared<CVyMesh>(m_sceneManager);
        if (!part->Load(meshFile)) return false;
        // Preview parts get their place once, here, since SetPosition does not move the parts of a
        // flat object.
        if (Ogre::SceneNode* node = part->GetSceneNode()) node->setPosition(0, PreviewFootHeight(), 0);
    } else {
        CGraphicsManager* graphics = GetGraphicsManager();
        part = graphics ? graphics->GetMesh(meshFile, true) : nullptr;
        if (!part) return false;
    }
    return SetPartObject(part, index);
}

bool CVyMultiMesh::SetPartObject(const std::shared_ptr<CVy3DObj>& part, int32_t index)
{
    if (index < 0 || !part) return false;
    const size_t slot = static_cast<size_t>(index);
    // Index 4 in a table of two gives five slots, of which 2 and 3 stay empty until set.
    if (slot >= m_parts.size()) m_parts.resize(slot + 1);
    const bool main = index == m_mainPart;
    // The attachments leave the old part while it still exists and are hung on the new one at the
    // end, once it has its orientation and scale.
    if (main && m_parts[slot])
        for (const auto& attached : m_attachments) m_parts[slot]->DetachFromBone(attached.first);
    auto* mesh = dynamic_cast<CVyMesh*>(part.get());
    // The handover comes before the slot is overwritten, since that may destroy the old part. It
    // needs a CVyMesh on both sides.
    if (auto* old = dynamic_cast<CVyMesh*>(m_parts[slot].get()); old && mesh) mesh->CopyAnimationState(*old);
    m_parts[slot] = part;
    part->SetOrientation(m_orientation);
    part->m_turnAngle = m_turnAngle;
    // A multi-mesh never scaled leaves its parts at their own scale.
    if (m_scale != 0.0f) part->SetScale(m_scale);
    if (main)
        for (const auto& attached : m_attachments) part->AttachObject(attached.first, attached.second);
    return true;
}

bool CVyMultiMesh::RemovePart(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_parts.size() || index == m_mainPart) return false;
    // With slots 0 and 2 filled, removing 2 trims the empty slot 1 as well, so the part count
    // falls from 3 to 1.
    m_parts[static_cast<size_t>(index)].reset();
    while (!m_parts.empty() && !m_parts.back()) m_parts.pop_back();
    return true;
}

std::shared_ptr<CVy3DObj> CVyMultiMesh::GetPart(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_parts.size()) return nullptr;
    return m_parts[static_cast<size_t>(index)];
}

Ogre::Entity* CVyMultiMesh::GetPartEntity(int32_t index) const
{
    std::shared_ptr<CVy3DObj> part = GetPart(index);
    return part ? part->GetEntity() : nullptr;
}

void CVyMultiMesh::SetMainPart(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_parts.size() || index == m_mainPart ||
        !m_parts[static_cast<size_t>(index)])
        return;
    if (CVy3DObj* old = Main())
        for (const auto& attached : m_attachments) old->DetachFromBone(attached.first);
    // From here on Main() gives the new part, so the old one has to let go of the attachments
    // before this line.
    m_mainPart = index;
    for (const auto& attached : m_attachments) Main()->AttachObject(attached.first, attached.second);
}

void CVyMultiMesh::SetPosition(int32_t x, int32_t y, float z)
{
    // A flat object is drawn at x, y while its parts stay where they are; z plays no role.
    if (m_renderToTexture) {
        DrawRenderTexture(x, y);
        return;
    }
    ForEachPart([&](CVy3DObj& p) { p.SetPosition(x, y, z); });
}

void CVyMultiMesh::Update(uint32_t timeMs)
{
    ForEachPart([&](CVy3DObj& p) { p.Update(timeMs); });
}

void CVyMultiMesh::SetScale(float s)
{
    ForEachPart([&](CVy3DObj& p) { p.SetScale(s); });
    // Kept for SetPartObject, which gives it to parts set later.
    m_scale = s;
}

void CVyMultiMesh::Rotate(float ax, float ay, float az, float angle, bool local)
{
    // Only a turn about the z axis counts towards the turn angle; a tilt about x or y shows in the
    // orientation alone.
    if (ax == 0.0f && ay == 0.0f) m_turnAngle += angle;
    ForEachPart([&](CVy3DObj& p) { p.Rotate(ax, ay, az, angle, local); });
    // Read back from the main part, because the parts worked out the local or world turn
    // themselves. Without a main part the old value stays.
    if (CVy3DObj* main = Main()) m_orientation = main->GetOrientation();
}

void CVyMultiMesh::ResetTurn(bool)
{
    // The parts are reset with local true, whatever the caller passed.
    ForEachPart([&](CVy3DObj& p) { p.ResetTurn(true); });
    if (CVy3DObj* main = Main()) m_orientation = main->GetOrientation();
    m_turnAngle = 0.0f;
}

std::shared_ptr<CVy3DObj> CVyMultiMesh::Clone()
{
    auto copy = std::make_shared<CVyMultiMesh>();
    // Meshes are fetched anew by file name under the same slot numbers. A slot holding something
    // other than a CVyMesh is passed over, and tint, scale and attachments are not copied.
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (auto* mesh = dynamic_cast<CVyMesh*>(m_parts[i].get()))
            copy->SetPart(mesh->GetFileName(), static_cast<int32_t>(i));
    return copy;
}

void CVyMultiMesh::SetQueryFlags(uint32_t mask)
{
    ForEachPart([&](CVy3DObj& p) { p.SetQueryFlags(mask); });
    // Hung objects sit in no slot, so they need the mask separately.
    for (const auto& attached : m_attachments) attached.second->SetQueryFlags(mask);
}

void CVyMultiMesh::SetVisible(bool visible)
{
    ForEachPart([&](CVy3DObj& p) { p.SetVisible(visible); });
}

void CVyMultiMesh::SetOrientation(const Ogre::Quaternion& q)
{
    m_orientation = q;
    ForEachPart([&](CVy3DObj& p) { p.SetOrientation(q); });
}

void CVyMultiMesh::PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed, bool gameClock)
{
    ForEachPart([&](CVy3DObj& p) { p.PlayAnimation(name, loop, blendMs, speed, gameClock); });
    CVy3DObj::PlayAnimation(name, loop, blendMs, speed, gameClock);
}

void CVyMultiMesh::StopAnimations(int32_t blendMs)
{
    ForEachPart([&](CVy3DObj& p) { p.StopAnimations(blendMs); });
}

void CVyMultiMesh::SetAnimationSpeed(float factor)
{
    ForEachPart([&](CVy3DObj& p) { p.SetAnimationSpeed(factor); });
}

void CVyMultiMesh::PauseAnimations(bool paused)
{
    ForEachPart([&](CVy3DObj& p) { p.PauseAnimations(paused); });
}

bool CVyMultiMesh::IsAnimationDone()
{
    CVy3DObj* main = Main();
    return main ? main->IsAnimationDone() : CVy3DObj::IsAnimationDone();
}

float CVyMultiMesh::GetAnimationLength(const char* name)
{
    CVy3DObj* main = Main();
    return main ? main->GetAnimationLength(name) : 0.0f;
}

float CVyMultiMesh::GetAnimationTime(const char* name)
{
    CVy3DObj* main = Main();
    return main ? main->GetAnimationTime(name) : 0.0f;
}

void CVyMultiMesh::SetAnimationTime(const char* name, float seconds)
{
    ForEachPart([&](CVy3DObj& p) { p.SetAnimationTime(name, seconds); });
}

void CVyMultiMesh::FreezeAnimations(bool frozen)
{
    ForEachPart([&](CVy3DObj& p) { p.FreezeAnimations(frozen); });
}

Ogre::Entity* CVyMultiMesh::GetEntity() const
{
    CVy3DObj* main = Main();
    return main ? main->GetEntity() : nullptr;
}

void CVyMultiMesh::GetDrawnBoxes(std::vector<Ogre::AxisAlignedBox>& out) const
{
    // The parts of a flat object stand in its preview scene, so they add no boxes.
    if (m_renderToTexture) return;
    ForEachPart([&](const CVy3DObj& p) { p.GetDrawnBoxes(out); });
}

Ogre::SceneNode* CVyMultiMesh::GetSceneNode() const
{
    CVy3DObj* main = Main();
    return main ? main->GetSceneNode() : nullptr;
}

bool CVyMultiMesh::GetBonePosition(const std::string& bone, float* x, float* y, float* z)
{
    CVy3DObj* main = Main();
    return main && main->GetBonePosition(bone, x, y, z);
}

bool CVyMultiMesh::GetRootBonePosition(float* x, float* y, float* z)
{
    CVy3DObj* main = Main();
    return main && main->GetRootBonePosition(x, y, z);
}

void CVyMultiMesh::DetachFromBone(const std::string& bone)
{
    if (CVy3DObj* main = Main()) main->DetachFromBone(bone);
    // Left in this table, the object would come back with the next main part.
    m_attachments.erase(bone);
}

void CVyMultiMesh::AttachToBone(const std::string& bone, const std::shared_ptr<CVy3DObj>& object)
{
    CVy3DObj* main = Main();
    // Entries already in the table stay; SetPartObject hangs them once the main slot is filled.
    if (!main) return;
    main->AttachObject(bone, object);
    // What the main part refused is not recorded here either.
    if (!main->GetAttachments().count(bone)) m_attachments.erase(bone);
}

void CVyMultiMesh::SetTint(float r, float g, float b, int32_t mode)
{
    ForEachPart([&](CVy3DObj& p) { p.SetTint(r, g, b, mode); });
}

void CVyMultiMesh::GetTint(float* r, float* g, float* b, int32_t* mode) const
{
    // The parts write to the same four outputs one after another, so the tint of the last filled
    // slot remains.
    ForEachPart([&](CVy3DObj& p) { p.GetTint(r, g, b, mode); });
}

void CVyMultiMesh::SetDiffuse(float r, float g, float b, float a)
{
    ForEachPart([&](CVy3DObj& p) { p.SetDiffuse(r, g, b, a); });
}

void CVyMultiMesh::GetDiffuse(float* r, float* g, float* b, float* a) const
{
    ForEachPart([&](CVy3DObj& p) { p.GetDiffuse(r, g, b, a); });
}

} // namespace VyLib
