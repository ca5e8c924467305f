// The bullet data files: the trajectory table (registry key
// "TrajectoryDataFile") and the bullet table ("BulletDataFile"), text
// tables, and the barrage file ("BarrageDataXML"), XML; read in that order
// when a game's data are loaded, and written back by the tools in a form
// that reads to the same records.
//
// Trajectory rows have exactly 14 columns and bullet rows at least 7;
// other rows are skipped and reported. A row of a code already read
// overwrites the fields it carries. Degree lists are integers joined by
// commas (at most three taken; missing ones are 0). Numbers are read as the
// game-data tables read them (TableRowReader.h); a float that is no finite
// number keeps its value and is reported.
//
// Barrage elements: the document's first element is the root whatever its
// name; its first "BarrageData" child and every sibling after it whatever
// its name; an element without barrageCode takes the code of the element
// before it. An element of a code already read overwrites the attributes it
// carries and appends its "BulletPhase" children (the first one and every
// sibling after it) to the phases. The mode is the index of the "emission"
// keyword ("focus", "parallel", "burst", "radiate", "random") plus 16 times
// that of the "lineup" keyword ("cluster", "row", "arrow", "circle",
// "sphere"); a missing or unknown keyword counts 0.
//
// A file that cannot be read (or whose key the registry lacks) ends the
// load, logged: a missing trajectory table leaves the bullet table and the
// barrage file unread, a missing bullet table the barrage file.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "game/data/BulletData.h"

class CConfigFile;
class CLoadReport;
class CTextTableReader;

using TrajectoryTable = std::map<int32_t, TrajectoryData>;
using BulletTable = std::map<int32_t, BulletData>;
using BarrageTable = std::map<int32_t, BarrageData>;

void ReadTrajectoryTable(CTextTableReader& table, TrajectoryTable& out, CLoadReport& report);
void ReadBulletTable(CTextTableReader& table, BulletTable& out, CLoadReport& report);
// False, with the reason in `error`, when the text is no XML document with
// a root element; the table is then untouched.
bool ReadBarrageXml(const std::string& text, const std::string& path, BarrageTable& out, CLoadReport* report,
                    std::string* error = nullptr);

// One row per record by ascending code, after a header naming the columns.
// A text field must be one token: not empty (an empty one before a later
// text field is written "null"), without blanks and without "//"; and a row
// must fit the table reader's line. False, naming the record in `error`,
// when a record cannot be written so.
bool WriteTrajectoryTable(const TrajectoryTable& table, std::string& text, std::string* error = nullptr);
bool WriteBulletTable(const BulletTable& table, std::string& text, std::string* error = nullptr);
// Every barrage by ascending code with all its attributes and phases.
std::string WriteBarrageXml(const BarrageTable& table);

struct BulletTables {
    TrajectoryTable trajectories;
    BulletTable bullets;
    BarrageTable barrages;

    // The three files the registry names, in order, through the pack file
    // system. False when one of them cannot be read; the tables read so far
    // keep what they read.
    bool Load(const CConfigFile& registry, CLoadReport& report);
};
