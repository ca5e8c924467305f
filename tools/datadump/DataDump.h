// The game-data dumper: loads every game-data table of a data root the way
// the game does and prints records, so whoever edits the tables can check
// what the game will read. Also the check that a data root loads cleanly.
//
//   zolt_datadump <data root> report
//   zolt_datadump <data root> counts
//   zolt_datadump <data root> role <code> [level]
//   zolt_datadump <data root> item|soul|attackset|component|group|drop|mapobject <code>
//   zolt_datadump <data root> skill|shop|prescription|equipskill|defaultmod <code> <level>
//   zolt_datadump <data root> spawn <map id>
//
// The data root is the folder that holds "GameData.dat" and "bin/". Every
// problem found while loading is printed to the error stream first, one
// line each. Exit status: 0 when the record was printed (for "report":
// when the data loaded without a problem), 1 when the record is not found
// or the data did not load cleanly, 2 for a usage error.
#pragma once
#include <ostream>
#include <string>
#include <vector>

int RunDataDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
