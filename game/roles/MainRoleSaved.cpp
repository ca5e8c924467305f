// The hero's side of a saved game: everything he owns and knows, read as it
// is and put back without the checks and events of play.
#include <algorithm>

#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"

// Copies the hero's progress, belongings, skills and partners into a plain record and later puts
// them back over whatever he holds. The way back has a fixed order: skill levels precede the skill
// sets built from them, and owned books precede the equipped ones, because ChangeEquipSkill
// refuses a book whose level is below 1. The called partner is recorded by code, but the restore
// leaves the hero without one until SetCalledPartner supplies the live object.
MainRoleSavedState CMainRole::GetSavedState() const
{
    MainRoleSavedState s;
    s.exp = m_exp;
    s.prescriptionTotal = m_prescriptionTotal;
    s.skillPoints = m_skillPoints;
    s.abilityPoints = m_abilityPoints;
    s.money = m_money;
    std::copy(std::begin(m_attributePoints), std::end(m_attributePoints), s.attributePoints.begin());
    for (const auto& entry : GetSkills()) s.skills.push_back({entry.first, entry.second, GetSkillExp(entry.first)});
    for (const auto& entry : m_skillSets) s.skillSets.push_back({entry.first, entry.second});
    std::copy(std::begin(m_equip), std::end(m_equip), s.equip.begin());
    s.bag = m_bag;
    for (const auto& entry : m_itemIndex)
        for (const int32_t id : entry.second) s.itemIndex.emplace_back(entry.first, id);
    for (const auto& entry : m_books) s.books.push_back({entry.first, entry.second.level, entry.second.exp});
    s.equipSkills = {{m_equipSkill[0], m_equipSkill[1]}};
    for (const auto& entry : m_souls) s.souls.emplace_back(entry.first, entry.second);
    for (const auto& entry : m_prescriptions)
        s.prescriptions.push_back({entry.first, entry.second.level, entry.second.progress});
    s.leftSkill = m_leftSkill;
    s.rightSkill = m_rightSkill;
    s.technicalSkill = m_technicalSkill;
    s.rageSkill = m_rageSkill;
    s.initiativeTechnicalSkill = m_initiativeTechnicalSkill;
    s.stepEffectShown = IsStepEffectShown();
    // The height is kept as a whole number: 12.7 is stored as 12 and comes back as 12.0.
    s.stepEffectParam = static_cast<int32_t>(GetStepEffectHeight());
    s.stepEffectName = GetStepEffectName();
    s.calledPartner = GetPartnerCode();
    s.lockedPartner = m_lockedPartner;
    for (const auto& entry : m_partners) s.partners.push_back(entry.second);
    s.dyingFunction = m_dyingFunction;
    return s;
}

void CMainRole::RestoreSavedState(const MainRoleSavedState& s)
{
    m_exp = s.exp;
    m_prescriptionTotal = s.prescriptionTotal;
    m_skillPoints = s.skillPoints;
    m_abilityPoints = s.abilityPoints;
    m_money = s.money;
    std::copy(s.attributePoints.begin(), s.attributePoints.end(), std::begin(m_attributePoints));

    ClearSkills();
    m_skillExp.clear();
    for (const MainRoleSavedState::Skill& skill : s.skills) {
        SetSkillLevel(skill.code, skill.level);
        // Zero experience needs no entry, since GetSkillExp answers 0 for a missing code.
        if (skill.exp != 0) m_skillExp[skill.code] = skill.exp;
    }
    // Adds at level 0 the skills that his role rows grant up to the current level and the saved
    // list lacks; restored levels are not overwritten.
    AddRoleDataSkills(true);
    RebuildSkillPassives();
    for (const MainRoleSavedState::SkillSet& set : s.skillSets) {
        m_skillSets[set.code] = set.slots;
        RebuildSkillSet(set.code);
    }

    for (int32_t slot = 0; slot < kEquipSlotCount; ++slot) ChangeEquip(slot, s.equip[size_t(slot)]);
    m_bag = s.bag;
    // A shorter saved bag is padded with empty slots up to the starting size; a longer one keeps
    // its length.
    if (m_bag.size() < size_t(kBagStartSize)) m_bag.resize(size_t(kBagStartSize));
    m_itemIndex.clear();
    for (const auto& entry : s.itemIndex) m_itemIndex[entry.first].push_back(entry.second);
    ++m_bagRevision;

    m_books.clear();
    for (const MainRoleSavedState::Book& book : s.books)
        if (book.code != -1) m_books[book.code] = BookRecord{book.level, book.exp};
    // Both slots are emptied first, so that a book already worn does not take the early return or
    // the swap in ChangeEquipSkill, which skip the recalculation.
    m_equipSkill[0] = m_equipSkill[1] = -1;
    for (int32_t slot = 0; slot < 2; ++slot) ChangeEquipSkill(slot, s.equipSkills[size_t(slot)]);

    m_souls.clear();
    for (const auto& soul : s.souls) m_souls[soul.first] = soul.second;
    m_prescriptions.clear();
    for (const MainRoleSavedState::Prescription& p : s.prescriptions)
        m_prescriptions[p.code] = PrescriptionRecord{p.level, p.progress};

    SetLeftSkill(s.leftSkill);
    SetRightSkill(s.rightSkill);
    SetTechnicalSkill(s.technicalSkill);
    SetRageSkill(s.rageSkill);
    SetInitiativeTechnicalSkill(s.initiativeTechnicalSkill);
    SetShowStepEffect(s.stepEffectShown);
    SetStepEffect(s.stepEffectName, float(s.stepEffectParam));

    m_partners.clear();
    for (const PartnerRecord& record : s.partners) m_partners[record.code] = record;
    m_lockedPartner = s.lockedPartner;
    m_currentPartner = nullptr;
    m_currentPartnerId = -1;
    // An empty name or the word "null" leaves the current dying function in place.
    if (!s.dyingFunction.empty() && s.dyingFunction != "null") m_dyingFunction = s.dyingFunction;
}

// Keeps the pointer and the role id in step; passing null clears both, with -1 as the id.
void CMainRole::SetCalledPartner(CPartnerRole* partner)
{
    m_currentPartner = partner;
    m_currentPartnerId = partner ? partner->GetRoleId() : -1;
}
