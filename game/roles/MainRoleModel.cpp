// CMainRole: the hero's model. Four part meshes over one skeleton make him;
// each part shows the equipment worn there, or the part's default mesh, with
// the item's bind effect hung on its bone. The weapon part and the body part
// carry the sword trails of the attacks. A second set of the same parts, drawn
// flat, is the preview in the equipment window.
#include <cctype>
#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleModel.h"

namespace {

// The trail of a weapon that names no effect of its own.
constexpr const char* kBareHandEffect = "duandao";
// Maps of these kinds show the hero turned a quarter round.
constexpr int kTurnedMapKind = 3;

bool IsNoEffect(const std::string& name)
{
    if (name.size() != 4) return name.empty();
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "null";
}

const ItemData* FindItem(int32_t itemId)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data && itemId != -1 ? data->FindItem(itemId) : nullptr;
}

} // namespace

const char* const CMainRole::kDefaultPartMeshes[kMeshPartCount] = {"wuqi00", "kestavin-00", "kestavin-j-00",
                                                                   "kestavin-t-00"};

CMainRole::~CMainRole()
{
    // The effects and trails hang on the parts: they go first.
    m_partBindEffects.clear();
    m_partAttachments[0].reset();
    m_partAttachments[1].reset();
    m_previewMesh.reset();
}

bool CMainRole::Load(const std::string& modelName)
{
    // Only a hero without parameters fails here: the role manager makes none.
    if (!CCombatRole::Load(modelName)) return true;
    if (m_previewMesh) {
        if (m_roleParam) m_previewMesh->SetScale(m_roleParam->scale);
        const auto stand = m_actions.find(0);
        if (stand != m_actions.end() && !stand->second.animation.empty())
            m_previewMesh->PlayAnimation(stand->second.animation.c_str(), true, 0, stand->second.speed, false);
    }
    return true;
}

std::shared_ptr<VyLib::CVy3DObj> CMainRole::MakeModel(const std::string&, const RoleParam& param)
{
    m_partBindEffects.clear();
    m_partAttachments[0].reset();
    m_partAttachments[1].reset();
    m_mesh = std::make_shared<VyLib::CVyMultiMesh>();
    m_previewMesh = std::make_shared<VyLib::CVyMultiMesh>();
    m_previewMesh->EnterRenderToTextureMode();
    // The parts' trails read the bone pairs of the hero's parameters.
    const RoleParam* before = m_roleParam;
    m_roleParam = &param;
    for (int32_t part = 0; part < kMeshPartCount; ++part) SetPartMesh(part, GetPartItem(part));
    m_roleParam = before;
    // The body is always there: it carries what hangs on the bones.
    m_mesh->SetMainPart(1);
    m_previewMesh->SetMainPart(1);
    m_mesh->SetScale(param.scale);
    return m_mesh;
}

bool CMainRole::PutPart(VyLib::CVyMultiMesh& mesh, int32_t part, const std::string& file, bool flat)
{
    if (file.empty()) return false;
    if (flat) return mesh.SetPart(file, part);
    return mesh.SetPartObject(LoadRoleModel(file), part);
}

void CMainRole::SetPartMesh(int32_t part, int32_t itemId)
{
    if (part < 0 || part >= kMeshPartCount || !m_mesh) return;
    if (part < 2) m_partAttachments[part].reset();
    m_partBindEffects.erase(part);

    const ItemData* item = FindItem(itemId);
    float tint[3] = {1, 1, 1}, diffuse[4] = {1, 1, 1, 1};
    int32_t tintMode = 0;
    const bool hadPart = m_mesh->GetPart(part) != nullptr;
    if (hadPart) {
        m_mesh->GetTint(&tint[0], &tint[1], &tint[2], &tintMode);
        m_mesh->GetDiffuse(&diffuse[0], &diffuse[1], &diffuse[2], &diffuse[3]);
    }
    // A part mesh that cannot be had shows the part's default mesh.
    std::string file = item ? item->partMesh : kDefaultPartMeshes[part];
    if (!PutPart(*m_mesh, part, file, false)) {
        if (item)
            LogLine("the hero's part %d cannot show \"%s\" of item %d; it shows \"%s\"", part, file.c_str(), itemId,
                    kDefaultPartMeshes[part]);
        file = kDefaultPartMeshes[part];
        if (!PutPart(*m_mesh, part, file, false)) file.clear();
    }
    m_partMeshNames[part] = file;
    if (m_previewMesh && !PutPart(*m_previewMesh, part, file, true) && file != kDefaultPartMeshes[part])
        PutPart(*m_previewMesh, part, kDefaultPartMeshes[part], true);
    std::shared_ptr<VyLib::CVy3DObj> shown = m_mesh->GetPart(part);

    if (item && shown && !IsNoEffect(item->bindEffect))
        if (CEffectManager* effects = GetEffectManager())
            if (EffectHandle effect = effects->CreateEffectOnBone(shown.get(), item->bindEffect, 1.0f, item->bone1))
                m_partBindEffects[part] = effect;

    // The new part takes on the colour the hero shows now.
    if (hadPart && shown) {
        m_mesh->SetTint(tint[0], tint[1], tint[2], tintMode);
        m_mesh->SetDiffuse(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    }
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (map && shown && map->GetKind() > kTurnedMapKind)
        shown->Rotate(0.0f, 0.0f, 1.0f, -static_cast<float>(M_PI) / 2.0f, false);
    if (m_model) ResetFacing();
    if (part < 2) AttachPartTrails(part);
}

void CMainRole::AttachPartTrails(int32_t index)
{
    if (m_partAttachments[index] || !m_mesh) return;
    auto trails = std::make_unique<VyLib::CVySwordTrailSet>(
        std::dynamic_pointer_cast<VyLib::CVyMesh>(m_mesh->GetPart(index)));
    if (m_roleParam) trails->SetDefinitions(m_roleParam->boneMap);
    m_partAttachments[index] = std::move(trails);
}

int32_t CMainRole::GetPartItem(int32_t part) const
{
    switch (part) {
    case 0: return m_equip[m_activeWeapon == 1 ? 1 : 0];
    case 1: return m_equip[3];
    case 2: return m_equip[4];
    case 3: return m_equip[2];
    default: return -1;
    }
}

int32_t CMainRole::EquipSlotToPart(int32_t slot)
{
    switch (slot) {
    case 0:
    case 1: return 0;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return -1;
    }
}

const std::string& CMainRole::GetPartMeshName(int32_t part) const
{
    static const std::string kNone;
    return part >= 0 && part < kMeshPartCount ? m_partMeshNames[part] : kNone;
}

VyLib::CVyMultiEffect* CMainRole::GetPartBindEffect(int32_t part) const
{
    const auto found = m_partBindEffects.find(part);
    return found == m_partBindEffects.end() ? nullptr : found->second.get();
}

VyLib::CVySwordTrailSet* CMainRole::GetPartAttachments(int32_t index) const
{
    return index == 0 || index == 1 ? m_partAttachments[index].get() : nullptr;
}

void CMainRole::DrawPreviewModel(int32_t x, int32_t y)
{
    if (m_previewMesh) m_previewMesh->SetPosition(x, y, 0.0f);
}

void CMainRole::ResetPreviewRotation()
{
    if (m_previewMesh) m_previewMesh->ResetTurn(true);
}

void CMainRole::RotatePreviewModel(float ax, float ay, float az, float angle)
{
    if (m_previewMesh) m_previewMesh->Rotate(ax, ay, az, angle, true);
}

void CMainRole::UpdatePreviewModel()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (m_previewMesh && graphics) m_previewMesh->Update(graphics->GetRealTime());
}

void CMainRole::ShowEffect(int32_t trailIndex, uint32_t totalTime, uint32_t fadeTime, const std::string& material,
                           float minLength, int32_t partIndex)
{
    std::string effect = material;
    if (effect.empty()) {
        const ItemData* weapon = FindItem(m_equip[m_activeWeapon == 1 ? 1 : 0]);
        effect = weapon ? weapon->itemEffect : kBareHandEffect;
    }
    if (VyLib::CVySwordTrailSet* trails = GetPartAttachments(partIndex == 1 ? 1 : 0))
        trails->StartTrail(trailIndex, totalTime, fadeTime, effect, minLength);
}

bool CMainRole::FilterStandSpace(bool blocked, const VyLib::IntPos&, int32_t)
{
    const CPartnerRole* partner = GetCurrentPartner();
    if (!blocked || !partner) return blocked;
    const CWalkRole* walker = partner;
    for (auto it = m_blockers.begin(); it != m_blockers.end(); ++it)
        if (*it == walker) {
            m_blockers.erase(it);
            break;
        }
    return !m_blockers.empty();
}
