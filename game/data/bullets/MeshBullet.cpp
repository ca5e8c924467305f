/*
 * Shows a bullet as an animated mesh and lets a hit animation delay its end. LoadVisual gets the
 * mesh from an installed loader or the graphics manager, StartPlayback starts the flight
 * animation, and OnHit swaps it for the hit animation, stops the flight and sets m_stopped.
 * CanFinish then waits for that animation. The loader is shared by all mesh bullets.
 */
#include "game/data/bullets/MeshBullet.h"

#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"

namespace {

BulletMeshLoader& Loader()
{
    static BulletMeshLoader loader;
    return loader;
}

bool IsNone(const std::string& name) { return name.empty() || name == "null"; }

} // namespace

// An empty loader hands loading back to the graphics manager.
void SetBulletMeshLoader(BulletMeshLoader loader) { Loader() = std::move(loader); }

CMeshBullet::~CMeshBullet()
{
    // The bound effect may hang on this mesh, so it is released before the mesh.
    ReleaseBoundEffect();
    m_mesh.reset();
}

void CMeshBullet::SetVisible(bool value)
{
    CBaseBullet::SetVisible(value);
    if (m_mesh) m_mesh->SetVisible(value);
}

std::unique_ptr<CBaseBullet> CMeshBullet::Clone() const
{
    auto copy = std::make_unique<CMeshBullet>();
    CopyInto(*copy);
    // CopyInto fills only the base part; the flag belongs to this class.
    copy->m_stopped = m_stopped;
    return copy;
}

bool CMeshBullet::LoadVisual(const std::string& name)
{
    if (Loader()) {
        // An installed loader also receives empty and "null" names and decides on them itself,
        // while the graphics manager is not asked for those.
        m_mesh = Loader()(name);
    } else if (CGraphicsManager* graphics = GetGraphicsManager()) {
        m_mesh = IsNone(name) ? nullptr : graphics->GetMesh(name, true);
    }
    if (!m_mesh) return false;
    m_mesh->SetQueryFlags(kQueryFlags);
    m_mesh->ResetTurn(true);
    return true;
}

void CMeshBullet::UnloadVisual()
{
    ReleaseBoundEffect();
    m_mesh.reset();
}

void CMeshBullet::PlaceVisual(int32_t wx, int32_t wy, float wz)
{
    if (m_mesh) m_mesh->SetPosition(wx, wy, wz);
}

void CMeshBullet::OnHit(CSceneObj&)
{
    const BulletData* data = GetBulletData();
    // A hit animation the mesh lacks would leave the flight loop playing,
    // which never ends: the bullet ends with the hit instead.
    if (m_stopped || !data || IsNone(data->hitPlay) || !m_mesh || !m_mesh->HasAnimation(data->hitPlay.c_str()))
        return;
    m_mesh->PlayAnimation(data->hitPlay.c_str(), false, 0, 1.0f, true);
    m_stopped = true;
    // With m_stopped set, later hits return early and CanFinish waits for the animation just
    // started.
    StopFlight();
}

// The mesh stays until the destructor or UnloadVisual, whether or not the bullet hit.
void CMeshBullet::OnFinish(bool) { ReleaseBoundEffect(); }

// True unless a hit animation is still running, so a bullet whose hit played nothing is not held
// back.
bool CMeshBullet::CanFinish(int32_t) const { return !(m_stopped && m_mesh && !m_mesh->IsAnimationDone()); }

void CMeshBullet::StartPlayback(const Ogre::Vector3&, const Ogre::Vector3&)
{
    const BulletData* data = GetBulletData();
    // The flight animation loops, so it never ends by itself; only the hit animation is played
    // once.
    if (data && m_mesh && !IsNone(data->playName)) m_mesh->PlayAnimation(data->playName.c_str(), true, 0, 1.0f, true);
}

void CMeshBullet::RotateVisual(float x, float y, float z, float angle)
{
    if (m_mesh) m_mesh->Rotate(x, y, z, angle, false);
}

void CMeshBullet::SetDisplayScale(float s)
{
    if (m_mesh) m_mesh->SetScale(s);
}

// The mesh is advanced with the time handed in here; CEffectBullet has no such override, since its
// effect runs through the effect manager.
void CMeshBullet::UpdateVisual(int32_t now)
{
    if (m_mesh) m_mesh->Update(static_cast<uint32_t>(now));
}

void CMeshBullet::AttachBoundEffect(const EffectHandle& effect)
{
    if (m_mesh) effect->AttachTo(m_mesh.get());
}
