/*
 * Reads the trajectory and bullet tables and the barrage XML into records keyed by code, and turns
 * such tables back into text. BulletTables::Load looks up the three paths in the registry and
 * reads trajectories, bullets and barrages in that order, stopping at the first file that fails. A
 * row with a wrong column count is reported and skipped while the load goes on. Readers and
 * writers share the column names and word lists but address the cells by position, so a change of
 * layout has to be made on both sides.
 */
#include "game/data/BulletDataFiles.h"

#include <tinyxml.h>

#include <cmath>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/files/XmlText.h"
#include "game/data/DataXmlFields.h"
#include "game/data/TableRowReader.h"

namespace {

// A name's position is its cell index in ReadTrajectoryTable. The names also form the heading line
// of a written table and the field names in reports.
const char* const kTrajectoryColumns[] = {"code",   "vx",     "vy",    "vz",    "ax",          "ay",        "az",
                                          "decay",  "rotate", "spinX", "spinY", "spinZ",       "spinSpeed", "flags"};
const char* const kBulletColumns[] = {"code",     "type",      "name",     "scale",   "halfSize",
                                      "splashRadius", "rotation", "hitEffect", "playName", "hitPlay"};
// The three rotation angles share one comma-separated cell, so they count as one column here.
constexpr int kTrajectoryColumnCount = 14;
// Code to rotation; the last three columns, hitEffect, playName and hitPlay, may be left off a
// row.
constexpr int kBulletMinColumns = 7;

// The position of a word is the number stored in the mode, so both lists must keep the order of
// BarrageEmission and BarrageLineup.
const char* const kEmissions[] = {"focus", "parallel", "burst", "radiate", "random"};
const char* const kLineups[] = {"cluster", "row", "arrow", "circle", "sphere"};

// A float cell; one that is no finite number keeps `out` and is reported.
void FiniteFloat(CTableRowReader& row, int column, const char* field, float& out)
{
    if (!row.Has(column)) return;
    // For a new record this is the field's default; for a code met before it is the value from the
    // earlier row.
    const float kept = out;
    row.Float(column, field, out);
    if (!std::isfinite(out)) {
        row.Report(column, field, "\"" + row.Cell(column) + "\" is no finite number; kept " + FormatDataFloat(kept));
        out = kept;
    }
}

// A list of three whole degrees; missing ones are 0.
void Degrees(CTableRowReader& row, int column, const char* field, int32_t (&out)[3])
{
    if (!row.Has(column)) return;
    // Cleared first because a repeated code reuses its record: without this, a shorter list would
    // leave angles of the earlier row in place.
    out[0] = out[1] = out[2] = 0;
    row.IntArray(column, field, out, 3);
}

// A missing attribute and an unknown word both give 0, which means focus for an emission and
// cluster for a lineup. The match is exact, including case.
int Index(const char* const* words, int count, const char* word)
{
    if (!word) return 0;
    for (int i = 0; i < count; ++i)
        if (std::string(word) == words[i]) return i;
    return 0;
}

// Tells whether a text can stand as one cell of a written row: not empty, without blanks, tabs or
// line ends, and without the "//" that also starts the heading line.
bool IsToken(const std::string& text)
{
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos && text.find("//") == std::string::npos;
}

// No blank after the commas, so the list stays a single cell that Degrees can read back: 0, 90 and
// 45 become "0,90,45".
std::string DegreeList(const int32_t (&values)[3])
{
    return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," + std::to_string(values[2]);
}

// Appends the row, false when it does not fit the reader's line.
bool AppendRow(std::string& text, const std::string& row, int32_t code, const char* table, std::string* error)
{
    // A row exactly as long as the buffer is refused too. The length is counted without the line
    // end, which is added only after this check.
    if (row.size() >= CTextTableReader::kLineBufferSize) {
        if (error)
            *error = std::string(table) + " " + std::to_string(code) + ": a row of " + std::to_string(row.size()) +
                     " characters does not fit a table line";
        return false;
    }
    text += row;
    text += '\n';
    return true;
}

// Returns false in every case, so a caller can set the message and leave in one statement; a null
// error just drops the message.
bool Fail(std::string* error, const std::string& message)
{
    if (error) *error = message;
    return false;
}

// A missing key is reported here, so callers only have to pass the false on.
bool FileName(const CConfigFile& registry, const char* key, std::string& path, CLoadReport& report)
{
    if (registry.GetStringTo(key, path)) return true;
    report.Add(std::string("resource registry: no key \"") + key + "\"; the bullet data load stops here");
    return false;
}

bool OpenTable(const CConfigFile& registry, const char* key, CTextTableReader& table, CLoadReport& report)
{
    std::string path;
    if (!FileName(registry, key, path, report)) return false;
    if (table.Open(path)) return true;
    report.Add("cannot read \"" + path + "\" (registry key \"" + key + "\"): " + table.GetOpenError() +
               "; the bullet data load stops here");
    return false;
}

} // namespace

// Floats are compared exactly, without a tolerance, so a record equals its reread copy only if the
// text form kept every value. A NaN would make a record unequal even to itself.
bool TrajectoryData::operator==(const TrajectoryData& o) const
{
    for (int i = 0; i < 3; ++i)
        if (velocity[i] != o.velocity[i] || acceleration[i] != o.acceleration[i] ||
            initialRotation[i] != o.initialRotation[i] || spinAxis[i] != o.spinAxis[i])
            return false;
    return code == o.code && decay == o.decay && spinSpeed == o.spinSpeed && flags == o.flags;
}

bool BulletData::operator==(const BulletData& o) const
{
    return code == o.code && type == o.type && name == o.name && scale == o.scale && halfSize == o.halfSize &&
           splashRadius == o.splashRadius && rotation[0] == o.rotation[0] && rotation[1] == o.rotation[1] &&
           rotation[2] == o.rotation[2] && hitEffect == o.hitEffect && playName == o.playName && hitPlay == o.hitPlay;
}

// The phases must match in number and order as well as in content.
bool BarrageData::operator==(const BarrageData& o) const
{
    return code == o.code && lifeTime == o.lifeTime && shotPosX == o.shotPosX && shotPosY == o.shotPosY &&
           shotHeight == o.shotHeight && targetHeight == o.targetHeight && param == o.param && mode == o.mode &&
           phases == o.phases;
}

void ReadTrajectoryTable(CTextTableReader& table, TrajectoryTable& out, CLoadReport& report)
{
    const char* const* c = kTrajectoryColumns;
    CTableRowReader row(table, report);
    while (row.Next()) {
        // The count must be exact, since cells are taken by position: one cell too few or too many
        // could shift a value into the wrong field.
        if (row.GetColumnCount() != kTrajectoryColumnCount) {
            row.Report(-1, nullptr, "a trajectory row has 14 columns, this one " +
                                        std::to_string(row.GetColumnCount()) + "; skipped");
            continue;
        }
        int32_t code = 0;
        row.Key(0, c[0], code);
        // Creates the record or returns the one already stored, so a later row with the same code
        // writes over the earlier one instead of adding a second.
        TrajectoryData& t = out[code];
        t.code = code;
        // Each pass reads one axis of three vectors: velocity from cells 1 to 3, acceleration from
        // 4 to 6, spin axis from 9 to 11. Decay and the rotation list sit between them in cells 7
        // and 8.
        for (int i = 0; i < 3; ++i) {
            FiniteFloat(row, 1 + i, c[1 + i], t.velocity[i]);
            FiniteFloat(row, 4 + i, c[4 + i], t.acceleration[i]);
            FiniteFloat(row, 9 + i, c[9 + i], t.spinAxis[i]);
        }
        FiniteFloat(row, 7, c[7], t.decay);
        Degrees(row, 8, c[8], t.initialRotation);
        row.Int(12, c[12], t.spinSpeed);
        row.Int(13, c[13], t.flags);
    }
}

void ReadBulletTable(CTextTableReader& table, BulletTable& out, CLoadReport& report)
{
    const char* const* c = kBulletColumns;
    CTableRowReader row(table, report);
    while (row.Next()) {
        // Only a lower bound, unlike the trajectory table, because the trailing text columns are
        // optional.
        if (row.GetColumnCount() < kBulletMinColumns) {
            row.Report(-1, nullptr, "a bullet row has at least 7 columns, this one " +
                                        std::to_string(row.GetColumnCount()) + "; skipped");
            continue;
        }
        int32_t code = 0;
        row.Key(0, c[0], code);
        BulletData& b = out[code];
        b.code = code;
        row.Int(1, c[1], b.type);
        row.Text(2, c[2], b.name);
        FiniteFloat(row, 3, c[3], b.scale);
        row.Int(4, c[4], b.halfSize);
        row.Int(5, c[5], b.splashRadius);
        Degrees(row, 6, c[6], b.rotation);
        row.Text(7, c[7], b.hitEffect);
        row.Text(8, c[8], b.playName);
        row.Text(9, c[9], b.hitPlay);
    }
}

// Both failures return before the first barrage is stored, so on false the table is as it was. The
// root element's name is not checked.
bool ReadBarrageXml(const std::string& text, const std::string& path, BarrageTable& out, CLoadReport* report,
                    std::string* error)
{
    TiXmlDocument document;
    std::string refusal;
    if (!ParseXmlText(document, text, refusal)) return Fail(error, refusal);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root) return Fail(error, document.Error() ? document.ErrorDesc() : "no root element");
    const CXmlFieldReader read(report, path);
    int32_t previousCode = 0;
    for (const TiXmlElement* e = root->FirstChildElement("BarrageData"); e; e = e->NextSiblingElement()) {
        // Starts from the previous element's code, so that is the code used when the read leaves
        // the value alone; for the first element it is 0.
        int32_t code = previousCode;
        read.Int(*e, "barrageCode", code);
        previousCode = code;
        BarrageData& b = out[code];
        b.code = code;
        read.Int(*e, "lifeTime", b.lifeTime);
        read.Int(*e, "shotPosX", b.shotPosX);
        read.Int(*e, "shotPosY", b.shotPosY);
        read.Float(*e, "shotHeight", b.shotHeight);
        read.Float(*e, "targetHeight", b.targetHeight);
        read.Text(*e, "param", b.param);
        // Packs both choices into one number. For example, burst with circle gives 2 + 16 x 3 =
        // 50, from which Emission() takes 50 & 15 = 2 and Lineup() takes 50 >> 4 = 3.
        b.mode = Index(kEmissions, 5, e->Attribute("emission")) + 16 * Index(kLineups, 5, e->Attribute("lineup"));
        for (const TiXmlElement* p = e->FirstChildElement("BulletPhase"); p; p = p->NextSiblingElement()) {
            BulletPhase phase;
            read.Int(*p, "startTime", phase.startTime);
            read.Int(*p, "trajectory", phase.trajectory);
            // Phases keep their file order; they are not sorted by start time here.
            b.phases.push_back(phase);
        }
    }
    return true;
}

// Replaces whatever the text held. On false it still contains the heading and the rows before the
// refused one, so use it only after a true result.
bool WriteTrajectoryTable(const TrajectoryTable& table, std::string& text, std::string* error)
{
    text = "//";
    for (const char* column : kTrajectoryColumns) text += std::string(" ") + column;
    text += '\n';
    for (const auto& entry : table) {
        const TrajectoryData& t = entry.second;
        // The code comes from the table's key, not from the record's own field. The cells added
        // below must come to the 14 that ReadTrajectoryTable demands: 1 code, 3 + 3 for the
        // vectors, decay, rotation, 3 for the spin axis, then spin speed and flags.
        std::string row = std::to_string(entry.first);
        for (float v : t.velocity) row += '\t' + FormatDataFloat(v);
        for (float v : t.acceleration) row += '\t' + FormatDataFloat(v);
        row += '\t' + FormatDataFloat(t.decay);
        row += '\t' + DegreeList(t.initialRotation);
        for (float v : t.spinAxis) row += '\t' + FormatDataFloat(v);
        row += '\t' + std::to_string(t.spinSpeed) + '\t' + std::to_string(t.flags);
        if (!AppendRow(text, row, entry.first, "trajectory", error)) return false;
    }
    return true;
}

bool WriteBulletTable(const BulletTable& table, std::string& text, std::string* error)
{
    text = "//";
    for (const char* column : kBulletColumns) text += std::string(" ") + column;
    text += '\n';
    for (const auto& entry : table) {
        const BulletData& b = entry.second;
        // The name sits in the middle of the row, so an empty one or one with a blank would shift
        // the cells after it. Such a record stops the whole write.
        if (!IsToken(b.name)) return Fail(error, "bullet " + std::to_string(entry.first) + ": the name \"" + b.name + "\" is no single token");
        std::string row = std::to_string(entry.first) + '\t' + std::to_string(b.type) + '\t' + b.name + '\t' +
                          FormatDataFloat(b.scale) + '\t' + std::to_string(b.halfSize) + '\t' +
                          std::to_string(b.splashRadius) + '\t' + DegreeList(b.rotation);
        const std::string* tail[] = {&b.hitEffect, &b.playName, &b.hitPlay};
        // One past the last text that is filled. Empty texts after it are left off, and with all
        // three empty the row ends at the rotation with 7 cells, the fewest the reader accepts.
        size_t last = 0;
        for (size_t i = 0; i < 3; ++i)
            if (!tail[i]->empty()) last = i + 1;
        for (size_t i = 0; i < last; ++i) {
            // An empty text before a filled one needs a placeholder to hold its column. With only
            // playName set to "loop", last is 2 and the row ends in "null" and "loop"; "null"
            // counts as none, just as empty does.
            const std::string& field = tail[i]->empty() ? std::string("null") : *tail[i];
            if (!IsToken(field))
                return Fail(error, "bullet " + std::to_string(entry.first) + ": \"" + field + "\" (" +
                                       kBulletColumns[7 + i] + ") is no single token");
            row += '\t' + field;
        }
        if (!AppendRow(text, row, entry.first, "bullet", error)) return false;
    }
    return true;
}

// Unlike the two table writers it has no failure result: free text such as param goes into an
// attribute, where TinyXML escapes it, so it need not be a single token.
std::string WriteBarrageXml(const BarrageTable& table)
{
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    // TinyXML inserts a copy and returns a pointer to it, so the barrages must be added through
    // root, which the document owns.
    TiXmlElement* root = document.InsertEndChild(TiXmlElement("ZOLTBarrageData"))->ToElement();
    for (const auto& entry : table) {
        const BarrageData& b = entry.second;
        TiXmlElement e("BarrageData");
        e.SetAttribute("barrageCode", std::to_string(entry.first).c_str());
        e.SetAttribute("lifeTime", std::to_string(b.lifeTime).c_str());
        e.SetAttribute("shotPosX", std::to_string(b.shotPosX).c_str());
        e.SetAttribute("shotPosY", std::to_string(b.shotPosY).c_str());
        e.SetAttribute("shotHeight", FormatDataFloat(b.shotHeight).c_str());
        e.SetAttribute("targetHeight", FormatDataFloat(b.targetHeight).c_str());
        e.SetAttribute("param", b.param.c_str());
        // Four bits can hold 0 to 15 but each list has five words. A larger number is written as
        // the first word, which keeps the index inside the array.
        const int32_t emission = b.Emission() < 5 ? b.Emission() : 0;
        const int32_t lineup = b.Lineup() < 5 ? b.Lineup() : 0;
        e.SetAttribute("emission", kEmissions[emission]);
        e.SetAttribute("lineup", kLineups[lineup]);
        for (const BulletPhase& phase : b.phases) {
            TiXmlElement p("BulletPhase");
            p.SetAttribute("startTime", std::to_string(phase.startTime).c_str());
            p.SetAttribute("trajectory", std::to_string(phase.trajectory).c_str());
            e.InsertEndChild(p);
        }
        // This copies the element with its children, so the phases have to be in place before it;
        // a later change to e would not reach the document.
        root->InsertEndChild(e);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// Tables read before a failure stay filled: if the bullet table cannot be opened, the trajectories
// are already in place. A false result therefore does not mean that nothing was loaded.
bool BulletTables::Load(const CConfigFile& registry, CLoadReport& report)
{
    CTextTableReader trajectoryTable;
    if (!OpenTable(registry, "TrajectoryDataFile", trajectoryTable, report)) return false;
    ReadTrajectoryTable(trajectoryTable, trajectories, report);

    CTextTableReader bulletTable;
    if (!OpenTable(registry, "BulletDataFile", bulletTable, report)) return false;
    ReadBulletTable(bulletTable, bullets, report);

    std::string path, text;
    if (!FileName(registry, "BarrageDataXML", path, report)) return false;
    CPackFileSystem* files = GetPackFileSystem();
    if (!files || !files->ReadWholeFile(path, text)) {
        // The file system may be null here as well, so its error text is asked for only when it
        // exists.
        report.Add("cannot read \"" + path + "\" (registry key \"BarrageDataXML\"): " +
                   (files ? files->GetLastError() : std::string("no pack file system")) +
                   "; the bullet data load stops here");
        return false;
    }
    std::string error;
    if (!ReadBarrageXml(text, path, barrages, &report, &error)) {
        report.Add("\"" + path + "\" is no barrage file: " + error + "; no barrage is read");
        return false;
    }
    return true;
}
