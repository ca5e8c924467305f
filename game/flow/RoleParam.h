// RoleParam: one row of the role parameter table (registry key
// "RoleParamListFile"): how a role of one code looks and moves. Pairs are
// two numbers joined by a comma; "null" or "NULL" in the bone and model
// columns reads as empty.
//
// Columns: 0 role code, 1 name, 2 model file, 3 model scale, 4 move speed
// (pixels per second), 5 foot ellipse half-axes, 6 height pair (the smaller
// is the foot offset, the larger the height), 7 action table file, 8 body
// ellipse half-axes, 9 footprint in walk cells (negative: never blocks),
// 10 unused, 11 head bone, 12 anchor bone, 13 attachment bone,
// 14 attachment model.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/math/IntGeometry.h"

struct RoleParam {
    int32_t code = -1;
    std::string name;
    std::string model;
    float scale = 1.0f;
    int32_t moveSpeed = 300;
    VyLib::IntPos footEllipse;
    int32_t footOffset = 0;
    int32_t height = 150;
    std::string actionFile;
    VyLib::IntPos bodyEllipse;
    int32_t footprint = 0;
    std::string headBone;
    std::string anchorBone;
    std::string attachBone;
    std::string attachModel;
};

// Reads the table into `out` by code (a later row of a code replaces the
// earlier one); false when the file does not open.
bool LoadRoleParamTable(const std::string& file, std::map<int32_t, RoleParam>& out);
