/*
 * Checks a command line, loads the game data with the data root's bin/ as working folder and
 * prints the one record, count list or verdict that was asked for. RunDataDump drives it:
 * arguments are refused before anything is loaded, load problems then go to the error stream, and
 * a chain of branches looks up the record. Each branch hands what it found to a Print function or
 * to a RecordPrinter, or ends through notFound. Headings and fields go to the same stream in call
 * order, so a record reads from top to bottom. The working folder must be set before the data
 * managers are built and stay set until they are gone.
 */
#include "tools/datadump/DataDump.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "platform/TextEncoding.h"

namespace fs = std::filesystem;

namespace {

// Shown on each usage error. A new kind of record needs a line here, an entry in kArguments with
// its count of numbers, and a branch in RunDataDump.
const char* const kUsage =
    "usage: zolt_datadump <data root> <what> [code] [level]\n"
    "  report | counts\n"
    "  role <code> [level]\n"
    "  item | soul | attackset | component | group | drop | mapobject <code>\n"
    "  skill | shop | prescription | equipskill | defaultmod <code> <level>\n"
    "  spawn <map id>\n";

// The program's own working folder is the data root's bin/, so that the
// data's "../" paths resolve; restored when the dump ends.
class ScopedWorkingDir {
public:
    // Failure is reported through error, not thrown. The folder is changed only once the previous
    // one is known, and m_changed becomes true only when both steps worked, so the destructor
    // doesn't try to go back from a folder that was never entered.
    explicit ScopedWorkingDir(const fs::path& path, std::error_code& error)
    {
        m_previous = fs::current_path(error);
        if (!error) fs::current_path(path, error);
        m_changed = !error;
    }
    ~ScopedWorkingDir()
    {
        // The overload without an error code can throw, and an exception leaving a destructor ends
        // the program; a failed return to the old folder is therefore ignored.
        std::error_code ignored;
        if (m_changed) fs::current_path(m_previous, ignored);
    }

private:
    fs::path m_previous;
    bool m_changed = false;
};

// The game's GBK text as UTF-8 for the terminal (the ideographic space
// that parts a name's words included).
std::string Readable(const std::string& gbk) { return Sys::Utf16ToUtf8(Sys::ToUtf16(gbk, Sys::CodePage::Gbk)); }

// Writes "name = value" lines.
class RecordPrinter {
public:
    // Keeps a reference, so the stream must outlive the printer.
    explicit RecordPrinter(std::ostream& out) : m_out(out) {}

    // Takes the values that have no overload of their own. Strings and bools pick the plain
    // overloads below, which win over a template that fits equally well. A string literal would
    // land here and be printed without quotes or conversion. Returning the printer lets calls be
    // chained.
    template <typename T>
    RecordPrinter& operator()(const char* name, const T& value)
    {
        m_out << "  " << name << " = " << value << "\n";
        return *this;
    }
    // The quotes make an empty text or one with spaces at its ends visible.
    RecordPrinter& operator()(const char* name, const std::string& value)
    {
        m_out << "  " << name << " = \"" << Readable(value) << "\"\n";
        return *this;
    }
    RecordPrinter& operator()(const char* name, bool value)
    {
        m_out << "  " << name << " = " << (value ? "true" : "false") << "\n";
        return *this;
    }
    // Joins the values with commas: 3, 0 and 7 under "odds" print as "odds = 3,0,7". The pointer
    // carries no length, so count must not exceed the size of the array; a count of 0 leaves the
    // line empty after the equals sign.
    RecordPrinter& Ints(const char* name, const int32_t* values, size_t count)
    {
        m_out << "  " << name << " = ";
        for (size_t i = 0; i < count; ++i) m_out << (i ? "," : "") << values[i];
        m_out << "\n";
        return *this;
    }
    // An empty vector may give a null pointer here, which is harmless because a count of 0 reads
    // nothing.
    RecordPrinter& Ints(const char* name, const std::vector<int32_t>& values)
    {
        return Ints(name, values.data(), values.size());
    }
    // Prints one line per modifier under the same name, so an empty list leaves no line at all,
    // unlike Ints.
    RecordPrinter& Modifiers(const char* name, const std::vector<CombatModifier>& modifiers)
    {
        for (const CombatModifier& m : modifiers)
            m_out << "  " << name << " = " << m.type << "," << m.param1 << "," << m.param2 << "," << m.param3 << ","
                  << m.param4 << "\n";
        return *this;
    }

private:
    std::ostream& m_out;
};

// The heading shows the code and level passed in, so the caller must pass the level it used for
// the lookup, including the default of 1.
void PrintRole(std::ostream& out, int32_t code, int32_t level, const RoleData& r)
{
    out << "role " << code << " level " << level << "\n";
    RecordPrinter p(out);
    p("str", r.str)("inner", r.inner)("vit", r.vit)("speed", r.speed)("con", r.con);
    p("nextLevelExp", r.nextLevelExp)("expValue", r.expValue)("skillPointValue", r.skillPointValue);
    p.Ints("moneyRange", r.moneyRange, 2).Ints("dropItems", r.dropItems, 10).Ints("dropOdds", r.dropOdds, 10);
    p.Ints("roleCol13", r.roleCol13, 3).Ints("roleCol14", r.roleCol14, 3);
    p("roleCol15", r.roleCol15)("dropMode", r.dropMode)("roleCol17", r.roleCol17)("blockTime", r.blockTime);
    p.Ints("skills", r.skills);
}

void PrintItem(std::ostream& out, int32_t code, const ItemData& i)
{
    out << "item " << code << "\n";
    RecordPrinter p(out);
    p("name", i.name)("itemClass", i.itemClass).Ints("classParams", i.classParams, 5)("equipKind", i.equipKind);
    p("mapMesh", i.mapMesh)("mapMeshScale", i.mapMeshScale)("partMesh", i.partMesh)("iconId", i.iconId);
    p("textId", i.textId)("baseCode", i.baseCode)("price", i.price)("grade", i.grade)("soulCode", i.soulCode);
    // RecordPrinter has no form for these rows, so they are written directly, with its two-space
    // indent repeated by hand to keep the columns in line.
    for (const ItemEffectRow& e : i.effectRows)
        out << "  effectRow = " << e.type << "," << e.param1 << "," << e.value << "," << e.odds << "," << e.range << "\n";
    p.Modifiers("modifier", i.modifiers);
    p("itemEffect", i.itemEffect)("bindEffect", i.bindEffect)("bone1", i.bone1)("bone2", i.bone2);
    p("texture", i.texture)("textureScale", i.textureScale);
}

void PrintSkill(std::ostream& out, int32_t code, int32_t level, const SkillData& s)
{
    out << "skill " << code << " level " << level << "\n";
    RecordPrinter p(out);
    p("name", s.name)("case", s.skillCase).Ints("skillParams", s.skillParams, 5)("type", s.type)("MP", s.MP);
    p("cooldown", s.cooldown)("requireMOR", s.requireMOR)("skillCol8", s.skillCol8)("skillCol9", s.skillCol9);
    p("skillCol10", s.skillCol10)("skillCol11", s.skillCol11)("iconId", s.iconId);
    p.Ints("skillCol13", s.skillCol13, 5).Ints("skillCol14", s.skillCol14, 5)("skillCol15", s.skillCol15);
    p("attackType", s.attackType)("attackTypeFlag", s.attackTypeFlag)("skillCol17", s.skillCol17);
    p("skillCol19", s.skillCol19)("skillCol20", s.skillCol20);
    // Each entry becomes its own line of seven numbers under the same name, in stored order.
    for (const SkillEntry& e : s.skillEntries) p.Ints("skillEntry", e.values, 7);
}

void PrintShop(std::ostream& out, int32_t code, int32_t level, const ShopData& s)
{
    out << "shop " << code << " level " << level << "\n";
    RecordPrinter p(out);
    p("buyFactor", s.buyFactor)("sellFactor", s.sellFactor);
    // Shelves are numbered from 0 in stored order. A shelf without items still prints its own
    // line, and the item lines are indented two spaces deeper.
    for (size_t n = 0; n < s.shelves.size(); ++n) {
        const ShopShelf& shelf = s.shelves[n];
        out << "  shelf " << n << ": itemType " << shelf.itemType << ", values " << shelf.randValMin << "-"
            << shelf.randValMax << ", odds " << shelf.randOddsMin << "-" << shelf.randOddsMax << "\n";
        for (const ShopItem& item : shelf.items)
            out << "    item " << item.itemCode << " stock " << item.stock << " of " << item.itemCount << "\n";
    }
}

void PrintSoul(std::ostream& out, int32_t code, const SoulData& s)
{
    out << "soul " << code << "\n";
    RecordPrinter p(out);
    p("name", s.name)("roleCode", s.roleCode)("soulCol3", s.soulCol3)("textId", s.textId)("soulType", s.soulType);
    p("soulCol6", s.soulCol6).Ints("soulParams", s.soulParams, 5);
    // Empty slots are skipped but the numbering is kept: with only slots 0 and 3 filled, the
    // output shows "slot 0" and "slot 3". A slot counts as filled when it has either a text or a
    // modifier.
    for (int n = 0; n < SoulData::kSlotCount; ++n) {
        if (s.slots[n].text.empty() && s.slots[n].modifiers.empty()) continue;
        out << "  slot " << n << ": \"" << Readable(s.slots[n].text) << "\"\n";
        // The two spaces inside the name add to the printer's own indent, which puts the modifiers
        // under their slot.
        p.Modifiers("  modifier", s.slots[n].modifiers);
    }
}

// A template because the four kinds of spawn record are separate types that share these field
// names; a type lacking one of them fails to compile.
template <typename Record>
void PrintSpawnStart(RecordPrinter& p, const Record& r)
{
    p("mapId", r.mapId)("flagIndex", r.flagIndex)("flagMin", r.flagMin)("flagMax", r.flagMax);
    p("posX", r.posX)("posY", r.posY);
}

// Prints the map's rows table by table: enemies, objects, NPCs, lairs. It writes nothing when the
// map has no row in any of them, and RunDataDump relies on that to tell an unknown map from a
// known one, so don't add a heading here.
void PrintSpawns(std::ostream& out, CGameDataManager& data, int32_t mapId)
{
    RecordPrinter p(out);
    // A map id can have many rows, and equal_range spans them all; for an id without rows both
    // ends are equal and the loop is skipped. Each entry holds the row number first and the record
    // second, and the other three tables are walked the same way.
    auto enemies = data.GetMapAutoEnemyTable().equal_range(mapId);
    for (auto it = enemies.first; it != enemies.second; ++it) {
        const MapEnemyData& e = *it->second.second;
        out << "enemy row " << it->second.first << "\n";
        PrintSpawnStart(p, e);
        p("roleCode", e.roleCode)("levelMin", e.levelMin)("levelMax", e.levelMax)("spreadRadius", e.spreadRadius);
        p("aiCode", e.aiCode)("count", e.count)("enemyCol9", e.enemyCol9)("remaining", e.remaining);
    }
    auto objects = data.GetMapAutoObjTable().equal_range(mapId);
    for (auto it = objects.first; it != objects.second; ++it) {
        const MapAutoObjData& o = *it->second.second;
        out << "object row " << it->second.first << "\n";
        PrintSpawnStart(p, o);
        p("objectCode", o.objectCode)("autoCol8", o.autoCol8)("maxCreate", o.maxCreate)("autoCol7", o.autoCol7);
        p("autoCol10", o.autoCol10).Ints("autoParams", o.autoParams, 5)("objectParam", o.objectParam);
    }
    auto npcs = data.GetMapAutoNPCTable().equal_range(mapId);
    for (auto it = npcs.first; it != npcs.second; ++it) {
        const MapNPCData& n = *it->second.second;
        out << "npc row " << it->second.first << "\n";
        PrintSpawnStart(p, n);
        p("roleCode", n.roleCode)("facing", n.facing)("aiCode", n.aiCode)("hidden", n.hidden);
    }
    auto lairs = data.GetMapAutoBornPosTable().equal_range(mapId);
    for (auto it = lairs.first; it != lairs.second; ++it) {
        const MapEnemyLairData& l = *it->second.second;
        out << "lair row " << it->second.first << "\n";
        PrintSpawnStart(p, l);
        p("roleCode", l.roleCode)("levelMin", l.levelMin)("levelMax", l.levelMax)("totalCount", l.totalCount);
        p("aliveLimit", l.aliveLimit)("perRound", l.perRound)("intervalMs", l.intervalMs);
        p("oddsPercent", l.oddsPercent)("radius", l.radius)("aiCode", l.aiCode)("lairCol14", l.lairCol14);
    }
}

// The figures are the sizes of the loaded containers, so they tell how much was kept after
// loading, not how many lines the source tables have.
void PrintCounts(std::ostream& out, const CGameDataManager& d)
{
    out << "roles " << d.GetRoles().size() << "\n"
        << "items " << d.GetItemBases().size() << "\n"
        << "skills " << d.GetSkills().size() << "\n"
        << "attack sets " << d.GetAttackSets().size() << "\n"
        << "shops " << d.GetShops().size() << "\n"
        << "prescriptions " << d.GetPrescriptions().size() << "\n"
        << "components " << d.GetItemComponents().size() << "\n"
        << "component groups " << d.GetComponentGroups().size() << "\n"
        << "souls " << d.GetSouls().size() << "\n"
        << "default modifier sets " << d.GetDefaultMods().size() << "\n"
        << "drop lists " << d.GetPublicDrops().size() << "\n"
        << "map objects " << d.GetMapObjects().size() << "\n"
        << "equipment skills " << d.GetEquipSkills().size() << "\n"
        << "map enemy rows " << d.GetMapEnemies().size() << "\n"
        << "map object rows " << d.GetMapAutoObjs().size() << "\n"
        << "map npc rows " << d.GetMapNPCs().size() << "\n"
        << "map lair rows " << d.GetMapLairs().size() << "\n";
}

// Accepts a whole decimal number that fits 32 bits and leaves out untouched on failure. Text
// without a leading number, the empty text included, makes stol throw, which is turned into false.
bool ParseNumber(const std::string& text, int32_t& out)
{
    try {
        size_t used = 0;
        long value = std::stol(text, &used);
        // stol stops at the first character it can't use: "12a" gives 12 with used at 2, while the
        // text has 3 characters, so it is refused. The range test matters where long has 64 bits;
        // where it has 32, stol itself throws for larger numbers.
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX) return false;
        out = static_cast<int32_t>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// args comes without the program name: the data root first, then the kind of record, then up to
// two numbers. The checks run from cheap to costly, so a mistyped command doesn't wait for a full
// load.
int RunDataDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Must come before the subtraction below, since size() is unsigned and 1 - 2 would wrap to a
    // huge count.
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    const std::string& what = args[1];
    int32_t numbers[2] = {0, 0};
    const size_t numberCount = args.size() - 2;
    // numbers has two places, so this limit also keeps the loop below inside the array.
    if (numberCount > 2) {
        err << kUsage;
        return 2;
    }
    // Runs before the kind is looked up, so an unknown kind followed by "1a" is answered with the
    // message about the number.
    for (size_t i = 0; i < numberCount; ++i) {
        if (!ParseNumber(args[2 + i], numbers[i])) {
            err << "zolt_datadump: \"" << args[2 + i] << "\" is not a number\n" << kUsage;
            return 2;
        }
    }
    // How many numbers each kind takes. Only role may have one more, its level: "role 5" matches
    // the 1 here, "role 5 3" passes through optionalLevel, and "skill 5" is refused because skill
    // needs 2.
    const std::map<std::string, size_t> kArguments = {
        {"report", 0}, {"counts", 0}, {"role", 1}, {"item", 1}, {"soul", 1}, {"attackset", 1},
        {"component", 1}, {"group", 1}, {"drop", 1}, {"mapobject", 1}, {"skill", 2}, {"shop", 2},
        {"prescription", 2}, {"equipskill", 2}, {"defaultmod", 2}, {"spawn", 1},
    };
    auto expected = kArguments.find(what);
    const bool optionalLevel = what == "role" && numberCount == 2;
    if (expected == kArguments.end() || (expected->second != numberCount && !optionalLevel)) {
        err << kUsage;
        return 2;
    }

    std::error_code error;
    // Made absolute while the starting folder is still current, so a relative data root is taken
    // from where the program was started. The message below then shows the full path too.
    const fs::path binFolder = fs::absolute(fs::path(args[0]), error) / "bin";
    // Needs a name: an unnamed object would be destroyed at the end of this statement and put the
    // old folder back before loading began.
    ScopedWorkingDir cwd(binFolder, error);
    if (error) {
        err << "zolt_datadump: cannot use " << binFolder.string() << " as the working folder: " << error.message()
            << "\n";
        return 1;
    }

    // Declared after cwd and so destroyed before it, in the order data, config, files; the working
    // folder is still bin/ while they shut down.
    CPackFileSystem files;
    CGameConfig config;
    CGameDataManager data;
    const bool complete = data.LoadAll();
    // Problems are listed for each kind of request, not just for report, and go to err so that out
    // holds nothing but the answer. Apart from report, the request goes on even when loading was
    // incomplete.
    for (const std::string& line : config.GetLoadProblems()) err << line << "\n";
    for (const std::string& line : data.GetLoadReport()) err << line << "\n";
    if (what == "report") {
        // All three must hold: a load that returns true can still have left lines in one of the
        // two problem lists.
        const bool clean = complete && data.GetLoadReport().empty() && config.GetLoadProblems().empty();
        out << (clean ? "the game data loaded without a problem\n" : "the game data has problems\n");
        return clean ? 0 : 1;
    }
    if (what == "counts") {
        PrintCounts(out, data);
        return 0;
    }

    const int32_t code = numbers[0];
    int32_t level = numbers[1];
    RecordPrinter p(out);
    // Prints the level only when the user typed one, as in "no role 7" against "no skill 7 level
    // 3". It returns the exit status so that a branch can leave with a single return.
    auto notFound = [&]() {
        err << "zolt_datadump: no " << what << " " << code << (numberCount == 2 ? " level " + std::to_string(level) : "")
            << "\n";
        return 1;
    };

    // Each branch looks up its record and treats a null pointer as not found. The kind has already
    // been checked against kArguments, so the chain has no final else; a kind added there without
    // a branch here would load everything, print nothing and return 0.
    if (what == "role") {
        if (numberCount < 2) level = 1;
        const RoleData* role = data.FindRoleData(code, level);
        if (!role) return notFound();
        PrintRole(out, code, level, *role);
    } else if (what == "item") {
        const ItemData* item = data.FindItemBase(code);
        if (!item) return notFound();
        PrintItem(out, code, *item);
    } else if (what == "skill") {
        // The heading shows the number the lookup leaves in found rather than the level asked for,
        // while a failed lookup reports the level asked for.
        int32_t found = -1;
        const SkillData* skill = data.FindSkillDataLevel(code, level, found);
        if (!skill) return notFound();
        PrintSkill(out, code, found, *skill);
    } else if (what == "shop") {
        const ShopData* shop = data.FindShopData(code, level);
        if (!shop) return notFound();
        PrintShop(out, code, level, *shop);
    } else if (what == "soul") {
        const SoulData* soul = data.FindSoulData(code);
        if (!soul) return notFound();
        PrintSoul(out, code, *soul);
    } else if (what == "attackset") {
        const AttackSetData* set = data.FindAttackSetData(code);
        if (!set) return notFound();
        out << "attackset " << code << "\n";
        p.Ints("attackCodes", set->attackCodes).Ints("attackParams", set->attackParams);
    } else if (what == "prescription") {
        const PrescriptionData* r = data.FindPrescription(code, level);
        if (!r) return notFound();
        out << "prescription " << code << " from level " << level << "\n";
        p("name", r->name)("prescCol3", r->prescCol3)("prescCol4", r->prescCol4);
        p.Ints("valueRange", r->valueRange, 2).Ints("oddsRange", r->oddsRange, 2);
        p("refine", r->refine)("prescCol8", r->prescCol8)("prescCol9", r->prescCol9);
    } else if (what == "component") {
        const ItemComponentData* c = data.FindItemComponentData(code);
        if (!c) return notFound();
        out << "component " << code << "\n";
        p("productCode", c->productCode);
        for (const auto& material : c->materials)
            out << "  material = " << material.first << " x " << material.second << "\n";
    } else if (what == "group") {
        const ItemComponentGroup* g = data.FindItemComponentGroup(code);
        if (!g) return notFound();
        out << "group " << code << "\n";
        p("odds", g->odds).Ints("itemCodes", g->itemCodes);
    } else if (what == "drop") {
        const PublicDropItemData* d = data.FindPublicDropItemData(code);
        if (!d) return notFound();
        out << "drop " << code << "\n";
        p.Ints("itemCodes", d->itemCodes).Ints("odds", d->odds);
    } else if (what == "mapobject") {
        const MapObjectData* m = data.FindMapObjectData(code);
        if (!m) return notFound();
        out << "mapobject " << code << "\n";
        p("resourceName", m->resourceName)("objKind", m->objKind).Ints("objParams", m->objParams, 4);
        p("objScale", m->objScale)("objCol5", m->objCol5)("objCol6", m->objCol6).Ints("objCol7", m->objCol7, 5);
        p("objFlags", m->objFlags)("objCol10", m->objCol10)("objCol11", m->objCol11)("objCol12", m->objCol12);
    } else if (what == "equipskill") {
        const EquipSkillData* e = data.FindEquipSkillData(code, level);
        if (!e) return notFound();
        out << "equipskill " << code << " from level " << level << "\n";
        p("name", e->name)("eqCol3", e->eqCol3)("eqCol4", e->eqCol4).Ints("eqCol5", e->eqCol5, 5);
        p("eqCol6", e->eqCol6)("eqCol7", e->eqCol7)("eqCol8", e->eqCol8)("eqCol9", e->eqCol9)("eqCol10", e->eqCol10);
        p.Modifiers("modifier", e->modifiers);
    } else if (what == "defaultmod") {
        const DefaultModData* d = data.FindDefaultModData(code, level);
        if (!d) return notFound();
        out << "defaultmod " << code << " level " << level << "\n";
        p("name", d->name)("effectName", d->effectName)("effectValue", d->effectValue)("strength", d->strength);
        p("modFlag", d->modFlag)("stateSprite", d->stateSprite)("duration", d->duration);
        p.Modifiers("modifier", d->modifiers);
    } else if (what == "spawn") {
        // The rows are collected first because PrintSpawns returns nothing: empty text means the
        // map has no rows, and the heading must stand above the rows yet not appear without them.
        std::ostringstream rows;
        PrintSpawns(rows, data, code);
        if (rows.str().empty()) return notFound();
        out << "spawns of map " << code << "\n" << rows.str();
    }
    return 0;
}
