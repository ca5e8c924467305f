/*
 * Turns a save slot into the bytes of its file and back. The file is a fixed header, a fixed block
 * and then 24 arrays without gaps, whose lengths stand in the block as counts. One Visit template
 * per record fixes the field order for both directions, with FieldWriter or FieldReader plugged in
 * as the io. Writing checks the counts, sizes the buffer from them, fills it and confirms that it
 * came out exactly full. Reading parses the block, checks that the counts fit the file's size,
 * fills in what older versions lacked and then reads the arrays. The counts must be checked before
 * either direction uses them, since they become buffer and vector sizes.
 */
#include "game/flow/records/SaveSlotFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/files/ByteReader.h"

const char* const kSaveFolder = "../Save";

// The path is relative, so it depends on the working directory: slot 3 gives "../Save/ZOLT3.sav".
std::string SaveSlotFileName(int32_t slot) { return std::string(kSaveFolder) + "/" + SaveSlotBaseName(slot); }

std::string SaveSlotBaseName(int32_t slot)
{
    // The longest name, for slot -2147483648, takes 19 characters and the terminator, so 32 bytes
    // cut nothing off.
    char name[32];
    std::snprintf(name, sizeof name, "ZOLT%d.sav", static_cast<int>(slot));
    return name;
}

namespace {

// The angle of direction 0, which roles of the oldest files face.
constexpr float kFacingOfDirectionZero = float(-M_PI / 2);

// The two sides of the format share one description of each record: the
// Visit functions name the fields in file order, and the writer and the
// reader below give them meaning. The writer only reads the fields it is
// handed.
//
// The writer fills bytes made ready for the whole file (a save of many
// thousand items is megabytes, written in the frame that saves); a field
// that would run past them is not written, and the writer is no longer ok.
class FieldWriter {
public:
    // The range is borrowed: the buffer must outlive the writer and must not be resized while it
    // writes.
    FieldWriter(char* begin, char* end) : m_at(begin), m_end(end) {}
    bool Ok() const { return m_ok; }
    char* End() const { return m_at; }
    // The conversion keeps the two's complement bits, so -1 is stored as FF FF FF FF, and the
    // shifts below work on an unsigned value.
    void Int(const int32_t& value) { Unsigned(static_cast<uint32_t>(value)); }
    void Unsigned(const uint32_t& value)
    {
        // Lowest byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03 02
        // 01.
        const char bytes[4] = {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF),
                               char(value >> 24 & 0xFF)};
        Put(bytes, 4);
    }
    void Float(const float& value)
    {
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value, "a float is 32 bits");
        // Copying the bits keeps the exact value and avoids reading a float through an integer
        // pointer, which the language does not allow. 1.0f goes out as 00 00 80 3F.
        std::memcpy(&bits, &value, sizeof bits);
        Unsigned(bits);
    }
    // The whole array goes out, bytes after the terminator included, so text takes N bytes
    // whatever its length and needs no length field.
    template <size_t N> void Text(const std::array<char, N>& field) { Put(field.data(), N); }
    template <size_t N> void Bytes(const std::array<uint8_t, N>& field) { Put(field.data(), N); }
    template <size_t N> void Ints(const std::array<int32_t, N>& values)
    {
        for (const int32_t& value : values) Int(value);
    }

private:
    // Failure sticks: after one field did not fit, a smaller one that would fit is refused too, so
    // no field lands at the wrong place. The test compares the bytes left instead of forming a
    // pointer beyond the end.
    bool Room(size_t size)
    {
        if (m_ok && size_t(m_end - m_at) >= size) return true;
        m_ok = false;
        return false;
    }
    // One copy through a local pointer: a store of bytes may alias the
    // writer's own members, which would be read again after every byte.
    void Put(const void* field, size_t size)
    {
        if (!Room(size)) return;
        char* const at = m_at;
        m_at = at + size;
        std::memcpy(at, field, size);
    }

    char* m_at;
    char* m_end;
    bool m_ok = true;
};

// Has the same method names as FieldWriter, which is what lets one Visit serve both. It advances
// the caller's CByteReader and owns no bytes. After the first failed read the later ones do
// nothing, so a caller may visit a whole record and ask Ok() once at the end.
class FieldReader {
public:
    explicit FieldReader(CByteReader& in) : m_in(in) {}
    bool Ok() const { return m_ok; }
    void Int(int32_t& value)
    {
        if (m_ok && !m_in.ReadI32(value)) m_ok = false;
    }
    void Unsigned(uint32_t& value)
    {
        if (m_ok && !m_in.ReadU32(value)) m_ok = false;
    }
    void Float(float& value)
    {
        // Starting from zero gives a failed read the value 0.0f instead of undefined bits.
        uint32_t bits = 0;
        Unsigned(bits);
        std::memcpy(&value, &bits, sizeof value);
    }
    template <size_t N> void Text(std::array<char, N>& field) { Take(field.data(), N); }
    template <size_t N> void Bytes(std::array<uint8_t, N>& field) { Take(field.data(), N); }
    template <size_t N> void Ints(std::array<int32_t, N>& values)
    {
        for (int32_t& value : values) Int(value);
    }

private:
    void Take(void* field, size_t size)
    {
        // The reader hands back a pointer to its own bytes, which are copied at once; on failure
        // the field keeps what it held.
        const uint8_t* bytes = nullptr;
        if (!m_ok || !m_in.Take(size, bytes)) {
            m_ok = false;
            return;
        }
        std::memcpy(field, bytes, size);
    }

    CByteReader& m_in;
    bool m_ok = true;
};

// Visit takes its records non-const because the reader stores into them; this lets the writer pass
// const ones. Use it with FieldWriter alone: with FieldReader it would store into an object the
// caller promised to leave unchanged.
template <class T> T& Mutable(const T& value) { return const_cast<T&>(value); }

// Five ints, 20 bytes, used inside both items and buffs. As in every Visit, the order of the calls
// is the file format: swapping two lines still reads back what it wrote but misreads existing
// saves.
template <class IO> void Visit(IO& io, SavedModifier& m)
{
    io.Int(m.type);
    io.Int(m.param1);
    io.Int(m.param2);
    io.Int(m.param3);
    io.Int(m.param4);
}

template <class IO> void Visit(IO& io, SavedBagEntry& e)
{
    io.Int(e.baseCode);
    io.Int(e.itemId);
    io.Int(e.count);
}

template <class IO> void Visit(IO& io, SaveSlotHeader& h)
{
    io.Int(h.gameLevel);
    io.Int(h.heroLevel);
    io.Int(h.mapId);
    io.Int(h.playSeconds);
    io.Bytes(h.thumbnail);
}

// The version comes first, which lets ReadSaveVersion fetch it without parsing the rest. The
// reserved runs are read and written like other fields, so later fields keep their offsets and the
// values survive a load followed by a save.
template <class IO> void Visit(IO& io, SaveGameBlock& b)
{
    io.Int(b.version);
    io.Int(b.playState);
    io.Int(b.gameTime);
    // The order of this list is the order in the file, which need not be that of the struct's
    // members.
    for (int32_t* field : {&b.heroCode, &b.heroId, &b.heroLevel, &b.heroExperience, &b.prescriptionPoints,
                           &b.skillPoints, &b.abilityPoints, &b.money, &b.mapX, &b.mapY, &b.hp, &b.mp, &b.mor,
                           &b.rage, &b.combatValue, &b.combatTimeStamp})
        io.Int(*field);
    io.Ints(b.attributePoints);
    io.Ints(b.reserved96);
    io.Ints(b.equipment);
    io.Ints(b.reserved144);

    io.Int(b.skillSetCount);
    io.Ints(b.skillSetCodes);
    // Row by row: all parameters of entry 0, then all of entry 1.
    for (auto& params : b.skillSetParams) io.Ints(params);

    io.Int(b.bagCount);
    // The whole table is visited, not just the first bagCount entries, because the block has a
    // fixed size and everything after the bag depends on it.
    for (SavedBagEntry& entry : b.bag) Visit(io, entry);

    io.Int(b.skillCount);
    // Parallel tables: all codes come first, then all levels, so a skill's code and level share an
    // index but do not stand side by side.
    io.Ints(b.skillCodes);
    io.Ints(b.skillLevels);
    io.Int(b.leftSkill);
    io.Int(b.rightSkill);

    io.Int(b.equipmentSkillCount);
    io.Ints(b.equipmentSkillCodes);
    io.Ints(b.equipmentSkillLevels);
    io.Ints(b.equipmentSkillValues);
    io.Ints(b.equippedEquipmentSkills);
    io.Ints(b.reserved16996);
    io.Ints(b.skillExperience);

    io.Int(b.technicalSkill);
    io.Int(b.rageSkill);
    io.Int(b.stepEffectShown);
    io.Int(b.stepEffectParam);
    io.Text(b.stepEffectName);
    io.Int(b.partnerCode);
    io.Int(b.lockedPartnerCode);
    io.Int(b.initiativeTechnicalSkill);
    io.Text(b.dyingFunction);

    io.Ints(b.storyFlags);
    io.Ints(b.reserved22052);
    io.Ints(b.shortcutIds);
    io.Ints(b.reserved26324);
    io.Ints(b.shortcutKinds);
    io.Ints(b.reserved26724);

    for (int32_t* field : {&b.canSave, &b.tipsEnabled, &b.mapLocked, &b.savePointsDisabled, &b.combatPaused})
        io.Int(*field);
    io.Ints(b.reserved27064);
    // These counts do not follow the order of the arrays themselves. The hero buff count stands
    // before the bag index count, for example, while the arrays run bag index, then hero buffs. Go
    // through CountOf instead of counting positions in this list.
    for (int32_t* field :
         {&b.roleCount, &b.itemCount, &b.heroBuffCount, &b.bagIndexCount, &b.soulCount, &b.prescriptionCount,
          &b.mapVarCount, &b.registeredMapVarCount, &b.globalVarCount, &b.registeredGlobalVarCount,
          &b.missionCount, &b.tipCount, &b.regionCount, &b.mapObjectCount, &b.enemySpawnCount,
          &b.autoObjectCount, &b.lairCount, &b.spawnerCount, &b.bagOverflowCount, &b.partnerBuffCount,
          &b.partnerCount, &b.pendingFlagCount, &b.dialogLockCount})
        io.Int(*field);
    io.Ints(b.reserved27256);
    for (int32_t* field : {&b.musicCount, &b.musicId, &b.baseRed, &b.baseGreen, &b.baseBlue, &b.gameLevel,
                           &b.mapKept, &b.mapId})
        io.Int(*field);
    io.Ints(b.reserved27316);
}

template <class IO> void Visit(IO& io, SavedMusic& e) { io.Int(e.musicId); }

// `shortForm`: the first 36 bytes only, as versions up to 5 wrote them.
template <class IO> void Visit(IO& io, SavedRole& e, bool shortForm = false)
{
    for (int32_t* field :
         {&e.id, &e.code, &e.x, &e.y, &e.aiCode, &e.tempAiCode, &e.kind, &e.level, &e.directorValue})
        io.Int(*field);
    // The nine ints above make the 36 bytes. The fields below are left untouched here, and
    // ReadSaveFile gives them values.
    if (shortForm) return;
    io.Int(e.visible);
    io.Float(e.facing);
    io.Int(e.combatType);
    io.Ints(e.reserved);
}

template <class IO> void Visit(IO& io, SavedItem& e)
{
    io.Int(e.id);
    io.Int(e.baseCode);
    io.Int(e.effectCount);
    io.Int(e.boundSoul);
    // All effect slots are stored whatever effectCount says, which keeps every item the same size;
    // the count only tells how many are in use and is checked separately.
    for (SavedModifier& effect : e.effects) Visit(io, effect);
}

template <class IO> void Visit(IO& io, SavedBagIndex& e)
{
    io.Int(e.baseCode);
    io.Int(e.itemId);
}

template <class IO> void Visit(IO& io, SavedBuff& e)
{
    Visit(io, e.modifier);
    // 24 bytes in all: the 20 of the modifier and this one.
    io.Unsigned(e.endTime);
}

template <class IO> void Visit(IO& io, SavedSoul& e)
{
    io.Int(e.code);
    io.Int(e.count);
}

template <class IO> void Visit(IO& io, SavedPrescription& e)
{
    io.Int(e.code);
    io.Int(e.level);
    io.Int(e.uses);
}

template <class IO> void Visit(IO& io, SavedScriptVar& e)
{
    io.Text(e.name);
    io.Int(e.value);
}

// `shortForm`: the first 32 bytes only, as versions up to 7 wrote them.
template <class IO> void Visit(IO& io, SavedMission& e, bool shortForm = false)
{
    for (int32_t* field : {&e.code, &e.state, &e.lockedFromState, &e.progress, &e.total, &e.startTime,
                           &e.updateTime, &e.conditionTime})
        io.Int(*field);
    // Eight ints make the 32 bytes; the fields below keep the values of the fresh SavedMission
    // that ReadSaveFile passes in.
    if (shortForm) return;
    io.Int(e.activatedValue);
    io.Int(e.paidValue);
    io.Ints(e.reserved);
}

template <class IO> void Visit(IO& io, SavedTip& e)
{
    io.Int(e.tipId);
    io.Int(e.shownCount);
}

template <class IO> void Visit(IO& io, SavedRegion& e)
{
    // The edges are stored as top, bottom, left, right, not as two corner points.
    for (int32_t* field : {&e.id, &e.kind, &e.top, &e.bottom, &e.left, &e.right}) io.Int(*field);
}

template <class IO> void Visit(IO& io, SavedMapObject& e)
{
    for (int32_t* field : {&e.id, &e.dataCode, &e.locked, &e.x, &e.y, &e.autoObjectId}) io.Int(*field);
}

template <class IO> void Visit(IO& io, SavedEnemySpawn& e)
{
    io.Int(e.id);
    io.Int(e.remaining);
}

template <class IO> void Visit(IO& io, SavedAutoObject& e)
{
    for (int32_t* field : {&e.id, &e.created, &e.value2, &e.timeStamp}) io.Int(*field);
}

template <class IO> void Visit(IO& io, SavedLair& e)
{
    io.Int(e.id);
    io.Int(e.remaining);
}

template <class IO> void Visit(IO& io, SavedSpawner& e)
{
    for (int32_t* field : {&e.id, &e.active, &e.lairId, &e.roleCode, &e.minLevel, &e.maxLevel, &e.aiCode,
                           &e.centreX, &e.centreY, &e.radius, &e.totalLimit, &e.aliveLimit, &e.perRound,
                           &e.spawned, &e.odds, &e.interval, &e.roleIdCount})
        io.Int(*field);
    // The full table follows the 17 ints (68 bytes), whatever roleIdCount says.
    io.Ints(e.roleIds);
}

template <class IO> void Visit(IO& io, SavedPartner& e)
{
    for (int32_t* field :
         {&e.state, &e.code, &e.level, &e.experience, &e.hp, &e.mp, &e.equipment5, &e.equipment6, &e.coolDownEnd})
        io.Int(*field);
}

template <class IO> void Visit(IO& io, SavedFlagWrite& e)
{
    io.Int(e.flagId);
    io.Int(e.value);
}

template <class IO> void Visit(IO& io, SavedDialogLock& e)
{
    io.Int(e.connectionId);
    io.Int(e.destinationId);
    io.Int(e.dialogId);
}

// Calls f(array id, vector) for the 24 arrays in file order.
template <class Arrays, class F> void ForEachArray(Arrays& a, F&& f)
{
    // Arrays may be const or not, so the writer, the reader and the count check share this list.
    // The vectors have different element types, so f needs a generic parameter and its body must
    // compile for every one of them.
    f(SaveArray::Music, a.music);
    f(SaveArray::Roles, a.roles);
    f(SaveArray::Items, a.items);
    f(SaveArray::BagIndex, a.bagIndex);
    f(SaveArray::HeroBuffs, a.heroBuffs);
    f(SaveArray::Souls, a.souls);
    f(SaveArray::Prescriptions, a.prescriptions);
    f(SaveArray::MapVars, a.mapVars);
    f(SaveArray::GlobalVars, a.globalVars);
    f(SaveArray::RegisteredMapVars, a.registeredMapVars);
    f(SaveArray::RegisteredGlobalVars, a.registeredGlobalVars);
    f(SaveArray::Missions, a.missions);
    f(SaveArray::Tips, a.tips);
    f(SaveArray::Regions, a.regions);
    f(SaveArray::MapObjects, a.mapObjects);
    f(SaveArray::EnemySpawns, a.enemySpawns);
    f(SaveArray::AutoObjects, a.autoObjects);
    f(SaveArray::Lairs, a.lairs);
    f(SaveArray::Spawners, a.spawners);
    f(SaveArray::BagOverflow, a.bagOverflow);
    f(SaveArray::Partners, a.partners);
    f(SaveArray::PartnerBuffs, a.partnerBuffs);
    f(SaveArray::PendingFlags, a.pendingFlags);
    f(SaveArray::DialogLocks, a.dialogLocks);
}

// Indexed by SaveArray value, so the order must follow the enumerators. A name left out would
// still compile and leave a null pointer at the end, which the message code would then use as
// text.
const char* const kArrayNames[SaveFormat::kArrayCount] = {
    "music stack", "roles", "item instances", "bag code index", "hero buffs", "souls", "prescriptions",
    "map-script variables", "global-script variables", "registered map variables",
    "registered global variables", "missions", "tips", "event regions", "map objects", "enemy spawn entries",
    "automatic map objects", "enemy lairs", "spawners", "bag overflow", "partner records", "partner buffs",
    "pending story-flag writes", "dialog locks"};

void SetWhy(std::string* why, const std::string& text)
{
    if (why) *why = text;
}

bool CountWithin(const char* what, int32_t count, size_t limit, std::string* why)
{
    // The sign is tested first so that the cast loses nothing. The limit itself is allowed: with a
    // limit of 10, a count of 10 is a full table and 11 is refused.
    if (count >= 0 && size_t(count) <= limit) return true;
    SetWhy(why, std::string(what) + " count " + std::to_string(count) + " is outside 0 to " + std::to_string(limit));
    return false;
}

// The counts the block itself holds tables for.
bool CheckBlockCounts(const SaveGameBlock& b, std::string* why)
{
    // Stops at the first bad count, so the message names that one and is not overwritten.
    return CountWithin("skill-set", b.skillSetCount, SaveFormat::kSkillSetEntries, why) &&
           CountWithin("bag", b.bagCount, SaveFormat::kBlockBagEntries, why) &&
           CountWithin("skill", b.skillCount, SaveFormat::kSkills, why) &&
           CountWithin("equipment-skill", b.equipmentSkillCount, SaveFormat::kEquipmentSkills, why);
}

// The count comes straight from the file or the caller, while the effects are a table of fixed
// size; a larger count would send later loops past its end.
bool CheckElementCounts(const SavedItem& item, std::string* why)
{
    return CountWithin("item effect", item.effectCount, SaveFormat::kItemEffects, why);
}
bool CheckElementCounts(const SavedSpawner& spawner, std::string* why)
{
    return CountWithin("spawner role", spawner.roleIdCount, SaveFormat::kSpawnerRoleIds, why);
}
// Taken by element types without a count of their own; for items and spawners the overloads above
// are the better match. A new type with an inner count needs its own overload, or it passes
// unchecked.
template <class T> bool CheckElementCounts(const T&, std::string*) { return true; }

// Bytes of one element of an array in a file of the given version.
size_t ElementSize(SaveArray array, int32_t version)
{
    // These sizes must agree with what the short forms of Visit read, or CheckLayout would measure
    // a different file from the one ReadSaveFile walks through.
    if (array == SaveArray::Roles && version <= SaveFormat::kLastShortRoleVersion) return SaveFormat::kShortRoleSize;
    if (array == SaveArray::Missions && version <= SaveFormat::kLastShortMissionVersion)
        return SaveFormat::kShortMissionSize;
    return kSaveArrayElementSize[size_t(array)];
}

int32_t ClampedVersion(int32_t version) { return version < SaveFormat::kOldestVersion ? SaveFormat::kOldestVersion : version; }

// The block's layout check, on a parsed block.
bool CheckLayout(const SaveGameBlock& block, uint64_t fileSize, std::string* why)
{
    if (fileSize > SaveFormat::kMaxFileBytes) {
        SetWhy(why, "the file has " + std::to_string(fileSize) + " bytes, more than any save");
        return false;
    }
    if (!CheckBlockCounts(block, why)) return false;
    // The word says whether the block names its map: 1, or 0 in the files
    // of earlier builds. Anything else is no file the game wrote.
    if (block.mapKept != 0 && block.mapKept != 1) {
        SetWhy(why, "the map-recorded word is " + std::to_string(block.mapKept) + ", neither 0 nor 1");
        return false;
    }
    const int32_t version = ClampedVersion(block.version);
    // Follows the arrays as they lie in the file, adding up where each one ends. In a version 5
    // file, 10 roles add 360 bytes, since each is in its 36-byte form.
    uint64_t end = SaveFormat::kArraysOffset;
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i) {
        const int32_t count = CountOf(block, SaveArray(i));
        if (count < 0) {
            SetWhy(why, std::string("the ") + kArrayNames[i] + " count " + std::to_string(count) + " is negative");
            return false;
        }
        // Counts are below 2^31 and elements below 500 bytes: no overflow.
        end += uint64_t(count) * ElementSize(SaveArray(i), version);
        // Tested after each array, so the message names the first one that does not fit. It also
        // bounds the memory ReadSaveFile asks for, because every count it uses is backed by bytes
        // in the file.
        if (end > fileSize) {
            SetWhy(why, std::string("the ") + kArrayNames[i] + " (" + std::to_string(count) +
                            ") end at byte " + std::to_string(end) + ", beyond the file's " +
                            std::to_string(fileSize) + " bytes");
            return false;
        }
    }
    // Bytes left over after the last array are accepted.
    return true;
}

// Needs only the header and the block, not the arrays. The block is filled in place and may be
// half read on failure, so callers pass a local one.
bool ParseBlock(const uint8_t* bytes, size_t size, SaveGameBlock& block, std::string* why)
{
    if (size < SaveFormat::kArraysOffset) {
        SetWhy(why, "the file has " + std::to_string(size) + " bytes, fewer than header and block (" +
                        std::to_string(SaveFormat::kArraysOffset) + ")");
        return false;
    }
    CByteReader in(bytes, size);
    in.Seek(SaveFormat::kBlockOffset);
    FieldReader reader(in);
    Visit(reader, block);
    return reader.Ok();
}

// The fields versions before the current one did not have, as the format
// gives them. Each older version takes its own line and every line below
// it, down to its end; version 7 already had what version 8 lacks.
void UpgradeBlock(SaveGameBlock& b)
{
    // A version 4 block, for example, gets combatPaused, initiativeTechnicalSkill, gameLevel and
    // dyingFunction, while a version 8 block gets dyingFunction alone. The version field itself
    // stays as it was.
    const int32_t v = b.version;
    if (v >= 9 || v == 7) return;
    if (v <= 2) {
        b.technicalSkill = -1;
        b.rageSkill = -1;
        b.baseRed = b.baseGreen = b.baseBlue = 255;
    }
    if (v <= 3) {
        SetFieldText(b.stepEffectName, "null");
        b.partnerCode = -1;
        b.lockedPartnerCode = -1;
    }
    if (v <= 4) b.combatPaused = -1;
    if (v <= 5) b.initiativeTechnicalSkill = -1;
    if (v <= 6) b.gameLevel = 0;
    SetFieldText(b.dyingFunction, "null");
}

template <class T> bool ReadArray(FieldReader& reader, int32_t count, std::vector<T>& out, std::string* why)
{
    // The count must already be known not to be negative: the cast would turn -1 into an enormous
    // size.
    std::vector<T> elements(static_cast<size_t>(count));
    for (T& element : elements) {
        Visit(reader, element);
        // Checked as soon as the element is read, so a bad inner count stops the load before the
        // vector is handed on.
        if (!CheckElementCounts(element, why)) return false;
    }
    out.swap(elements);
    return reader.Ok();
}

} // namespace

const char* SaveArrayName(SaveArray array)
{
    const size_t index = size_t(array);
    // A single comparison is enough, since a negative value becomes a huge index in the cast.
    return index < SaveFormat::kArrayCount ? kArrayNames[index] : "unknown array";
}

// A vector may hold more elements than its count says, but not fewer. With 8 roles and a count of
// 5, the first 5 are checked and written; a count of 9 is refused.
bool CheckSaveCounts(const SaveGameBlock& block, const SaveArrays& arrays, std::string* why)
{
    if (!CheckBlockCounts(block, why)) return false;
    bool ok = true;
    ForEachArray(arrays, [&](SaveArray array, const auto& elements) {
        // ForEachArray cannot be stopped early, so after a failure the remaining calls return at
        // once and leave the first message in place.
        if (!ok) return;
        const int32_t count = CountOf(block, array);
        if (!CountWithin(kArrayNames[size_t(array)], count, elements.size(), why)) {
            ok = false;
            return;
        }
        for (size_t i = 0; i < size_t(count) && ok; ++i) ok = CheckElementCounts(elements[i], why);
    });
    return ok;
}

std::string WriteSaveFile(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                          std::string* why)
{
    std::string out;
    // The result is dropped because the string tells it: a failed write leaves it empty, and a
    // written file has at least the header and block.
    WriteSaveFileInto(header, block, arrays, out, why);
    return out;
}

bool WriteSaveFileInto(const SaveSlotHeader& header, const SaveGameBlock& block, const SaveArrays& arrays,
                       std::string& out, std::string* why)
{
    // Must come before the sum below, which casts the counts to size_t, and before the loops that
    // index the vectors by them.
    if (!CheckSaveCounts(block, arrays, why)) {
        out.clear();
        return false;
    }
    // Uses the full element sizes and not ElementSize, since old short forms are read but not
    // written.
    size_t total = SaveFormat::kArraysOffset;
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i)
        total += size_t(CountOf(block, SaveArray(i))) * kSaveArrayElementSize[size_t(i)];
    // Every byte is written below: what `out` held is written over, not
    // cleared first.
    out.resize(total);
    // Whatever version the block was read with, what follows is the
    // current layout.
    SaveGameBlock written = block;
    written.version = SaveFormat::kVersion;
    // The writer points into out, so the string must not change size until the check at the end.
    FieldWriter writer(&out[0], &out[0] + out.size());
    Visit(writer, Mutable(header));
    Visit(writer, written);
    ForEachArray(arrays, [&](SaveArray array, const auto& elements) {
        const size_t count = size_t(CountOf(block, array));
        for (size_t i = 0; i < count; ++i) Visit(writer, Mutable(elements[i]));
    });
    // Guards against a Visit and its entry in kSaveArrayElementSize drifting apart. If a role
    // gained an int in Visit alone, 10 roles would need 40 bytes more than were made ready and
    // Ok() turns false; if it lost one, End() stops short. With no elements of that type the
    // mismatch does not show.
    if (!writer.Ok() || writer.End() != &out[0] + out.size()) {
        SetWhy(why, "the records did not fill the file's " + std::to_string(total) + " bytes");
        out.clear();
        return false;
    }
    return true;
}

// The first kHeaderSize bytes of a file are enough. The header is assigned only after a complete
// read, so on failure the caller's copy is unchanged.
bool ReadSaveHeader(const uint8_t* bytes, size_t size, SaveSlotHeader& header)
{
    if (size < SaveFormat::kHeaderSize) return false;
    CByteReader in(bytes, size);
    FieldReader reader(in);
    SaveSlotHeader read;
    Visit(reader, read);
    if (!reader.Ok()) return false;
    header = read;
    return true;
}

// Gives the number as stored, without the clamping that ReadSaveFile applies.
bool ReadSaveVersion(const uint8_t* bytes, size_t size, int32_t& version)
{
    CByteReader in(bytes, size);
    return in.Seek(SaveFormat::kBlockOffset) && in.ReadI32(version);
}

// The bytes may be just the start of the file, as long as they cover header and block; fileSize
// must then be the size of the whole file, against which the arrays are measured.
bool CheckSaveLayout(const uint8_t* bytes, size_t size, uint64_t fileSize, std::string* why)
{
    SaveGameBlock block;
    return ParseBlock(bytes, size, block, why) && CheckLayout(block, fileSize, why);
}

// The bytes must be the whole file, as their number is also taken as the file size. Everything is
// read into locals, so a failed load leaves the caller's block and arrays as they were.
bool ReadSaveFile(const uint8_t* bytes, size_t size, SaveGameBlock& block, SaveArrays& arrays, std::string* why)
{
    SaveGameBlock read;
    if (!ParseBlock(bytes, size, read, why) || !CheckLayout(read, size, why)) return false;
    read.version = ClampedVersion(read.version);
    const int32_t version = read.version;
    // Changes none of the array counts, so the layout check above still holds. The version stays
    // that of the file and is raised to the current one when the game is written again.
    UpgradeBlock(read);

    CByteReader in(bytes, size);
    // From here one cursor runs through all arrays, so each must be read to its last byte for the
    // next to start at the right place.
    in.Seek(SaveFormat::kArraysOffset);
    FieldReader reader(in);
    SaveArrays readArrays;
    bool ok = true;
    ForEachArray(readArrays, [&](SaveArray array, auto& elements) {
        if (!ok) return;
        const int32_t count = CountOf(read, array);
        // Names readArrays.roles instead of elements, although both are the same vector here: this
        // body is compiled for every element type, and the short form of Visit exists only for
        // roles and missions.
        if (array == SaveArray::Roles && version <= SaveFormat::kLastShortRoleVersion) {
            readArrays.roles.assign(size_t(count), SavedRole());
            for (SavedRole& role : readArrays.roles) {
                Visit(reader, role, true);
                role.visible = 1;
                role.facing = kFacingOfDirectionZero;
                role.combatType = -1;
            }
        } else if (array == SaveArray::Missions && version <= SaveFormat::kLastShortMissionVersion) {
            readArrays.missions.assign(size_t(count), SavedMission());
            for (SavedMission& mission : readArrays.missions) Visit(reader, mission, true);
        } else {
            ok = ReadArray(reader, count, elements, why);
        }
        ok = ok && reader.Ok();
    });
    if (!ok || !reader.Ok()) {
        // Set only if there is no text yet, since a bad count inside an element has already given
        // a more exact reason.
        if (why && why->empty()) *why = "the arrays are cut short";
        return false;
    }
    // Until version 9 the combat type was not saved; it is computed again.
    if (version < SaveFormat::kVersion)
        for (SavedRole& role : readArrays.roles) role.combatType = -1;

    block = read;
    arrays = std::move(readArrays);
    return true;
}
