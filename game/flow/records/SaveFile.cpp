/*
 * Gives the game block of a save slot its defaults and maps a SaveArray number to its count in the
 * block and its vector in SaveArrays. Two parallel switches do the mapping, and the loops over all
 * arrays are built on them. Counts and vectors are separate, so resizing or clearing a vector
 * leaves its count stale until SyncCounts runs. The bag is the one list that lives in both places:
 * StoreBag splits it and GatherBag joins it again.
 */
#include "game/flow/records/SaveFile.h"

#include <algorithm>

void InitGameBlock(SaveGameBlock& block)
{
    // Member-wise, so that the function also resets a used block.
    block.version = SaveFormat::kVersion;
    block.playState = 0;
    block.gameTime = 0;
    block.heroCode = block.heroId = block.heroLevel = block.heroExperience = 0;
    block.prescriptionPoints = block.skillPoints = block.abilityPoints = block.money = 0;
    block.mapX = block.mapY = 0;
    block.hp = block.mp = 1;
    block.mor = block.rage = block.combatValue = block.combatTimeStamp = 0;
    block.attributePoints.fill(0);
    block.reserved96.fill(0);
    // The member initializers leave 0 in this table and in the other -1 tables below. The
    // constructor calls this function after them, so the values set here are the ones a new block
    // ends up with.
    block.equipment.fill(-1);
    block.reserved144.fill(-1);

    block.skillSetCount = 0;
    block.skillSetCodes.fill(0);
    for (auto& params : block.skillSetParams) params.fill(-1);

    block.bagCount = 0;
    // A default entry has base code and item id -1 and count 0, so unused slots are not all zero.
    block.bag.fill(SavedBagEntry{});

    block.skillCount = 0;
    block.skillCodes.fill(-1);
    block.skillLevels.fill(0);
    block.leftSkill = block.rightSkill = -1;

    block.equipmentSkillCount = 0;
    block.equipmentSkillCodes.fill(-1);
    block.equipmentSkillLevels.fill(0);
    block.equipmentSkillValues.fill(0);
    block.equippedEquipmentSkills.fill(-1);
    block.reserved16996.fill(-1);
    block.skillExperience.fill(0);

    block.technicalSkill = block.rageSkill = -1;
    block.stepEffectShown = block.stepEffectParam = 0;
    // Clears the whole field, so no bytes of an earlier, longer text stay behind its terminator.
    block.stepEffectName.fill('\0');
    block.partnerCode = block.lockedPartnerCode = block.initiativeTechnicalSkill = -1;
    block.dyingFunction.fill('\0');

    block.storyFlags.fill(0);
    block.reserved22052.fill(0);
    // The id alone marks a shortcut slot as empty; the kinds below can therefore start at 0.
    block.shortcutIds.fill(-1);
    block.reserved26324.fill(-1);
    block.shortcutKinds.fill(0);
    block.reserved26724.fill(0);

    block.canSave = block.tipsEnabled = block.mapLocked = block.savePointsDisabled = block.combatPaused = 0;
    block.reserved27064.fill(0);
    // Relies on the enumerators running from 0 to 23 without gaps. A new array needs its
    // enumerator, kArrayCount and both switches changed together.
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i) CountOf(block, SaveArray(i)) = 0;
    block.reserved27256.fill(0);
    block.musicId = 0;
    block.baseRed = block.baseGreen = block.baseBlue = 255;
    block.gameLevel = 0;
    block.mapKept = 0;
    block.mapId = 0;
    block.reserved27316.fill(0);
}

int32_t& CountOf(SaveGameBlock& block, SaveArray array)
{
    // The counts do not lie in the block in enum order: heroBuffCount comes before bagIndexCount,
    // and musicCount stands apart after the others. The array number therefore can't serve as an
    // offset from the first count.
    switch (array) {
    case SaveArray::Music: return block.musicCount;
    case SaveArray::Roles: return block.roleCount;
    case SaveArray::Items: return block.itemCount;
    case SaveArray::BagIndex: return block.bagIndexCount;
    case SaveArray::HeroBuffs: return block.heroBuffCount;
    case SaveArray::Souls: return block.soulCount;
    case SaveArray::Prescriptions: return block.prescriptionCount;
    case SaveArray::MapVars: return block.mapVarCount;
    case SaveArray::GlobalVars: return block.globalVarCount;
    case SaveArray::RegisteredMapVars: return block.registeredMapVarCount;
    case SaveArray::RegisteredGlobalVars: return block.registeredGlobalVarCount;
    case SaveArray::Missions: return block.missionCount;
    case SaveArray::Tips: return block.tipCount;
    case SaveArray::Regions: return block.regionCount;
    case SaveArray::MapObjects: return block.mapObjectCount;
    case SaveArray::EnemySpawns: return block.enemySpawnCount;
    case SaveArray::AutoObjects: return block.autoObjectCount;
    case SaveArray::Lairs: return block.lairCount;
    case SaveArray::Spawners: return block.spawnerCount;
    case SaveArray::BagOverflow: return block.bagOverflowCount;
    case SaveArray::Partners: return block.partnerCount;
    case SaveArray::PartnerBuffs: return block.partnerBuffCount;
    case SaveArray::PendingFlags: return block.pendingFlagCount;
    case SaveArray::DialogLocks: return block.dialogLockCount;
    }
    // Reached only with a number outside the enum. The returned reference is then the music count,
    // and a write through it would change that, so callers must stay within 0 to 23.
    return block.musicCount;
}

int32_t CountOf(const SaveGameBlock& block, SaveArray array)
{
    // Casting const away is harmless because the other overload only selects a member and writes
    // nothing; the result is returned as a copy, so no writable reference gets out.
    return CountOf(const_cast<SaveGameBlock&>(block), array);
}

namespace {

// Runs f on the array's elements; false for a number no array has.
template <class Arrays, class F> bool WithArray(Arrays& a, SaveArray array, F&& f)
{
    // Arrays is deduced as const or non-const, so one switch serves both SizeOf and the calls that
    // modify. The vectors have different element types, so f must accept each of them, as a
    // generic lambda does.
    switch (array) {
    case SaveArray::Music: f(a.music); return true;
    case SaveArray::Roles: f(a.roles); return true;
    case SaveArray::Items: f(a.items); return true;
    case SaveArray::BagIndex: f(a.bagIndex); return true;
    case SaveArray::HeroBuffs: f(a.heroBuffs); return true;
    case SaveArray::Souls: f(a.souls); return true;
    case SaveArray::Prescriptions: f(a.prescriptions); return true;
    case SaveArray::MapVars: f(a.mapVars); return true;
    case SaveArray::GlobalVars: f(a.globalVars); return true;
    case SaveArray::RegisteredMapVars: f(a.registeredMapVars); return true;
    case SaveArray::RegisteredGlobalVars: f(a.registeredGlobalVars); return true;
    case SaveArray::Missions: f(a.missions); return true;
    case SaveArray::Tips: f(a.tips); return true;
    case SaveArray::Regions: f(a.regions); return true;
    case SaveArray::MapObjects: f(a.mapObjects); return true;
    case SaveArray::EnemySpawns: f(a.enemySpawns); return true;
    case SaveArray::AutoObjects: f(a.autoObjects); return true;
    case SaveArray::Lairs: f(a.lairs); return true;
    case SaveArray::Spawners: f(a.spawners); return true;
    case SaveArray::BagOverflow: f(a.bagOverflow); return true;
    case SaveArray::Partners: f(a.partners); return true;
    case SaveArray::PartnerBuffs: f(a.partnerBuffs); return true;
    case SaveArray::PendingFlags: f(a.pendingFlags); return true;
    case SaveArray::DialogLocks: f(a.dialogLocks); return true;
    }
    return false;
}

} // namespace

size_t SaveArrays::SizeOf(SaveArray array) const
{
    // Stays 0 when the number names no array, as the lambda is then not run.
    size_t size = 0;
    WithArray(*this, array, [&](const auto& elements) { size = elements.size(); });
    return size;
}

void SaveArrays::Resize(SaveArray array, size_t count)
{
    // Elements below the new length keep their values, those above it are dropped. The count in
    // the block is not changed.
    WithArray(*this, array, [&](auto& elements) { elements.resize(count); });
}

void SaveArrays::SyncCounts(SaveGameBlock& block) const
{
    // Has to run after the last change to the vectors and before the slot is written, or the
    // counts would not match the elements that follow the block. bagCount is not among these
    // counts; StoreBag sets it.
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i)
        CountOf(block, SaveArray(i)) = int32_t(SizeOf(SaveArray(i)));
}

// Each array keeps its room: the next save fills memory in use already
// (the first touch of megabytes of fresh memory would hold up its frame).
void SaveArrays::Clear()
{
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i)
        WithArray(*this, SaveArray(i), [](auto& elements) { elements.clear(); });
}

void StoreBag(const std::vector<SavedBagEntry>& bag, SaveGameBlock& block, SaveArrays& arrays)
{
    // A bag of 1200 entries puts 999 in the block and 201 in the overflow; one of 500 fits whole
    // and leaves the overflow empty.
    const size_t inBlock = std::min(bag.size(), SaveFormat::kBlockBagEntries);
    // Resets the slots behind the copied entries, which may still hold a larger bag stored before.
    block.bag.fill(SavedBagEntry{});
    std::copy(bag.begin(), bag.begin() + inBlock, block.bag.begin());
    block.bagCount = int32_t(inBlock);
    // Replaces any earlier overflow, also with nothing when the bag fits. The bag passed in must
    // not be arrays.bagOverflow itself, since assign may not read from the vector it overwrites.
    arrays.bagOverflow.assign(bag.begin() + inBlock, bag.end());
    block.bagOverflowCount = int32_t(arrays.bagOverflow.size());
}

std::vector<SavedBagEntry> GatherBag(const SaveGameBlock& block, const SaveArrays& arrays)
{
    // The count may come from a file, so it is bounded before it is used as an iterator offset: -3
    // gives 0 and 5000 gives 999.
    const size_t inBlock = size_t(std::clamp<int32_t>(block.bagCount, 0, int32_t(SaveFormat::kBlockBagEntries)));
    std::vector<SavedBagEntry> bag(block.bag.begin(), block.bag.begin() + inBlock);
    // Takes the vector's own size, not bagOverflowCount, so the overflow elements must already be
    // loaded. Appending them last restores the order StoreBag split.
    bag.insert(bag.end(), arrays.bagOverflow.begin(), arrays.bagOverflow.end());
    return bag;
}
