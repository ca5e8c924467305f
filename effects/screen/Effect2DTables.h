// The readers of the two 2-D effect tables, text tables whose file names
// the registry gives under "Effect2DList" and "Effect2DResList".
//
// "Effect2DList": one element a row, the rows of one event id following
// each other: event id, a name (not read), kind, resource id, up to eight
// comma-separated parameters, duration, loop, loop time, start x, y, end
// x, y, delay, game clock (1, the default) or real clock (0). Integers
// read as atoi reads them (saturated); a missing column keeps its default.
// An event id met again after another event's rows throws the text
// "<file> wrong, use a same Event ID <id>!" as a C string.
//
// "Effect2DResList": resource id, kind, preload flag (1: load at start-up),
// name; a row without a name defines nothing, a later row of the same id
// replaces the earlier one.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "effects/screen/Effect2DRecords.h"

class CTextTableReader;

using Effect2DEventTable = std::map<int32_t, std::vector<Effect2DElement>>;
using Effect2DResourceTable = std::map<int32_t, Effect2DResource>;

// The parameter column is read up to this many characters.
constexpr int kEffect2DParamTextLimit = 100;

void ReadEffect2DList(CTextTableReader& table, Effect2DEventTable& events);
// `preload` is called for every row whose preload flag is 1.
void ReadEffect2DResList(CTextTableReader& table, Effect2DResourceTable& resources,
                         const std::function<void(const Effect2DResource&)>& preload);
