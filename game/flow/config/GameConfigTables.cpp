// The game-wide tables of the game configuration and the lookups that go
// with them. Every table is a text table read through the pack file system;
// numbers are decimal text read with atoi or atof.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/config/GameConfig.h"
#include "gui/VyWindowManager.h"

namespace {

// GetGameWindow finds the game's window under this id, so it has to match the id that screen is
// registered with.
constexpr int32_t kGameScreenId = 8;

// Texts of some columns write "null" or "NULL" for an empty text.
std::string NullIsEmpty(const std::string& text) { return text == "null" || text == "NULL" ? std::string() : text; }

// "a,b" into the pair; values the text does not give keep theirs.
void ReadPair(const std::string& text, int32_t (&pair)[2])
{
    // The 2 is the length of the pair and has to change together with the array type in the
    // signature.
    ParseIntList(text.c_str(), pair, static_cast<int>(text.size()), 2);
}

// Text that doesn't start with a number gives 0 and trailing text is dropped: "12abc" reads as 12
// and "abc" as 0. A row whose id column is no number is therefore filed under id 0.
int32_t Int(const std::string& text) { return static_cast<int32_t>(std::atoi(text.c_str())); }

// The bone table writes a blank inside a name as '^', so "a^b" is stored as "a b".
std::string Blanks(std::string text)
{
    std::replace(text.begin(), text.end(), '^', ' ');
    return text;
}

// GetText returns a reference, so its empty answer has to be an object that outlives the call; a
// temporary would leave the caller with a dangling reference.
const std::string kNoText;

} // namespace

// The resource file names each table, and a key it doesn't hold leaves that table as it was,
// without a log line. The parameter list and the bone map both fill m_roleParams, each writing its
// own fields, so either may be read first.
void CGameConfig::LoadGlobalTables()
{
    std::string file;
    if (m_resources->GetStringTo("MapListFile", file)) LoadMapList(file);
    if (m_resources->GetStringTo("RoleParamListFile", file)) LoadRoleParams(file);
    if (m_resources->GetStringTo("RoleBoneMap", file)) LoadRoleBoneMap(file);
}

// The introduction texts are added to those already held and nothing is cleared first, so reading
// the same rows a second time runs into the duplicate check in LoadIntroductions.
void CGameConfig::LoadIntroductionTable()
{
    std::string file;
    if (m_resources->GetStringTo("IntroductionList", file)) LoadIntroductions(file);
}

// A second call destroys the former records once the new ones are built, and pointers taken to the
// old object die with it.
void CGameConfig::CreateRecords() { m_collectionData = std::make_unique<CCollectionData>(); }

void CGameConfig::LoadMapList(const std::string& file)
{
    // Set before the file is opened, so the name is kept even when the list can't be read.
    m_mapListFile = file;
    CTextTableReader table;
    if (!table.Open(file)) {
        LogLine("The map list %s could not be read", file.c_str());
        return;
    }
    // A list cut down to its comments reads as a list of no map: every map
    // is then refused by name, and the list itself is named here.
    int32_t rows = 0;
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        ++rows;
        // Creates the entry or reopens an existing one. Columns a row lacks leave their fields
        // alone, so a second row for map 7 with only two columns changes its displayName and keeps
        // the type read earlier.
        MapInfo& map = m_maps[Int(c[0])];
        if (c.size() > 1) map.displayName = c[1];
        if (c.size() > 2) map.type = Int(c[2]);
        if (c.size() > 3) map.viewAngle = static_cast<float>(std::atof(c[3].c_str()));
        if (c.size() > 4) map.mapName = c[4];
        if (c.size() > 5) map.particleScript = c[5];
        if (c.size() > 6) map.particlesFixed = Int(c[6]);
    }
    if (rows == 0) LogLine("The map list %s holds no map", file.c_str());
}

void CGameConfig::LoadRoleParams(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file)) {
        LogLine("The role parameter list %s could not be read", file.c_str());
        return;
    }
    int32_t rows = 0;
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        ++rows;
        // Rows for the same role merge as in the map list, and an entry the bone table has already
        // made is filled in here.
        RoleParam& role = m_roleParams[Int(c[0])];
        const size_t n = c.size();
        if (n > 1) role.name = c[1];
        if (n > 2) role.model = c[2];
        if (n > 3) {
            // A scale that is no finite float would reach the 3-D engine's
            // nodes and bounding boxes, whose checks end the program.
            const double scale = std::atof(c[3].c_str());
            // The size is compared as a double, before the cast: 1e39 is finite as a double but
            // lies beyond the largest float, about 3.4e38, and converting it would be undefined.
            if (std::isfinite(scale) && std::fabs(scale) <= std::numeric_limits<float>::max()) {
                role.scale = static_cast<float>(scale);
            } else {
                LogLine("Role parameter row %d: model scale %s is not a finite number, 1 taken", Int(c[0]),
                        c[3].c_str());
                role.scale = 1.0f;
            }
        }
        if (n > 4) role.moveSpeed = Int(c[4]);
        if (n > 5) ReadPair(c[5], role.size);
        if (n > 6) {
            ReadPair(c[6], role.range);
            // Keeps range[0] <= range[1] for the readers of the range: "9,4" is stored as 4 and 9.
            if (role.range[0] > role.range[1]) std::swap(role.range[0], role.range[1]);
        }
        if (n > 7) role.actionFile = c[7];
        if (n > 8) ReadPair(c[8], role.boundingSize);
        if (n > 9) role.column9 = Int(c[9]);
        if (n > 10) role.aiCode = Int(c[10]);
        if (n > 11) role.boneName = NullIsEmpty(c[11]);
        if (n > 12) role.column12 = NullIsEmpty(c[12]);
        if (n > 13) role.attachBone = NullIsEmpty(c[13]);
        if (n > 14) role.attachMesh = NullIsEmpty(c[14]);
    }
    if (rows == 0) LogLine("The role parameter list %s holds no role", file.c_str());
}

void CGameConfig::LoadRoleBoneMap(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file)) {
        LogLine("The role bone table %s could not be read", file.c_str());
        return;
    }
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        // A usable row needs the role code, the key within the role's bone map and both names;
        // shorter rows are passed over without a log line.
        if (c.size() < 4) continue;
        // A role the parameter list doesn't name is created here with default fields, and
        // GetRoleParam then finds it. A repeated key replaces the earlier pair of names.
        m_roleParams[Int(c[0])].boneMap[Int(c[1])] = {Blanks(c[2]), Blanks(c[3])};
    }
}

void CGameConfig::LoadAIParams(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file)) {
        LogLine("The AI list %s could not be read", file.c_str());
        return;
    }
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        AIParam& ai = m_aiParams[Int(c[0])];
        // Column 1 is not read. A row without column 2 resets the kind to 0 instead of keeping an
        // earlier one.
        ai.kind = c.size() > 2 ? Int(c[2]) : 0;
        // The parameters are the open-ended tail of the row, from column 3 on. Clearing them first
        // makes a repeated id replace the whole list; otherwise the new values would be appended
        // to the old.
        ai.params.clear();
        for (size_t i = 3; i < c.size(); ++i) ai.params.push_back(Int(c[i]));
    }
}

void CGameConfig::LoadIntroductions(const std::string& file)
{
    CTextTableReader table;
    if (!table.Open(file)) {
        LogLine("The introduction texts %s could not be read", file.c_str());
        return;
    }
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        // The text is cut from the whole line and not from the columns, so splitting can't break
        // it up. Only the first "#" separates: "12 #a #b" gives id 12 and the text "a #b".
        const std::string& line = table.GetLine();
        const size_t hash = line.find('#');
        // A row without "#" holds no text.
        if (c.empty() || hash == std::string::npos) continue;
        const int32_t id = Int(c[0]);
        // emplace leaves an existing text untouched and reports the clash. What is thrown is a
        // plain string literal, so only a handler for const char* (or a catch-all) receives it,
        // not one for std::exception.
        if (!m_texts.emplace(id, line.substr(hash + 1)).second) throw "Use Same Introduce ID in Introduce.dat!";
    }
}

// An unknown id returns null and leaves the reason in m_message, which is why this lookup is not
// const while those below are.
const MapInfo* CGameConfig::GetMapInfo(int32_t mapId)
{
    const auto found = m_maps.find(mapId);
    if (found != m_maps.end()) return &found->second;
    m_message = "use undefined mapID:" + std::to_string(mapId);
    return nullptr;
}

// Null means the code is in neither role table; callers have to test for it, as the collection
// window does before it builds a preview.
const RoleParam* CGameConfig::GetRoleParam(int32_t roleCode) const
{
    const auto found = m_roleParams.find(roleCode);
    return found == m_roleParams.end() ? nullptr : &found->second;
}

const AIParam* CGameConfig::GetAIParam(int32_t aiCode) const
{
    const auto found = m_aiParams.find(aiCode);
    return found == m_aiParams.end() ? nullptr : &found->second;
}

const std::string& CGameConfig::GetText(int32_t id) const
{
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? kNoText : found->second;
}

const ImageRecord* CGameConfig::GetIconImage(int32_t iconId) const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return nullptr;
    // Ids below 1 stand for no icon of their own and get the default picture; id 12 looks up
    // "image12" in "IconImageSet".
    if (iconId < 1) return graphics->FindImage("TmpIcon", "Default");
    return graphics->FindImage("image" + std::to_string(iconId), "IconImageSet");
}

CVyWindow* CGameConfig::GetGameWindow() const
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? windows->FindScreen(kGameScreenId) : nullptr;
}

// The application hands its render size to the window manager.
int32_t CGameConfig::GetScreenWidth() const
{
    // Without a window manager the size is 0, so a caller that divides by it or centres on it has
    // to allow for that.
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? windows->GetScreenWidth() : 0;
}

int32_t CGameConfig::GetScreenHeight() const
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows ? windows->GetScreenHeight() : 0;
}
