// The attack data file: every attack definition of the game in one XML file
// (registry key "AttackDataXML"), read into a table keyed by attack code and
// written back in one canonical form.
//
// Reading takes the document's first element as the root whatever its
// name, then its first "AttackData" child and every sibling after it
// whatever its name; in each, the first "AttackArea" child and every
// sibling after it; in each area the children kind by kind ("SamplePoint",
// "EffectPoint", "ScreenEffect", "SelfEffect", "TargetEffect",
// "TargetRoleEffect", "ProjectPoint", "SwordTrail", "TargetSound"), each
// kind in document order. An element without attackCode takes the code of
// the element before it; a later record of a code replaces the earlier one.
// Absent attributes keep their defaults; malformed ones too, and they are
// reported (DataXmlFields.h). An id list element whose id is absent or -1
// adds nothing.
//
// Writing: the declaration version "1.0", the root "ZOLTAttackData", the
// records by ascending code, each with every attribute; areas in ascending
// workTime (a stable sort, which the table in memory takes too). A file the
// writer made reads back to the same table and writes to the same bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "game/data/AttackData.h"

class CLoadReport;

using AttackTable = std::map<int32_t, AttackData>;

// False, with the reason in `error`, when the text is not an XML document
// with a root element; the table is then untouched. `path` names the file
// in reports.
bool ReadAttackDataXml(const std::string& text, const std::string& path, AttackTable& table, CLoadReport* report,
                       std::string* error = nullptr);

// Sorts each record's areas by workTime, then gives the file's text.
std::string WriteAttackDataXml(AttackTable& table);

// The areas in ascending workTime, equal times in their order.
void SortAreasByWorkTime(AttackData& data);
