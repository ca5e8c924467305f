// The readers of the two effect formats: ".effect" files (one 3-D effect:
// a mesh with a fixed orientation, a colour and scale key track, and named
// sub-effects with their keyframes) and the shatter parameter file
// "..\Data\fragData.xml". Both are XML, parsed with TinyXML through
// ParseXmlText, and read into plain records here; nothing of the engine is
// touched, so the readers run without a window.
//
// Numbers are XML attributes. A missing attribute keeps the value carried
// from the previous keyframe (or the default the format gives); a present
// value that is not a number, or lies outside its range, is logged with the
// file, row and column and the carried value is kept. A required attribute
// that is missing is logged the same way. Lists are walked as the format
// has always been read: from the first child of the list's name through
// every following sibling element, whatever its name.
// Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effects/objects/FragParam.h"

// One key of an effect's colour and scale track; colours 0..1, scale
// factors.
struct AlphaKey {
    uint32_t time = 0;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
};

// One keyframe of a billboard: colour 0..1, size in units, atlas cell.
struct BillboardKey {
    uint32_t time = 0;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    float sizeX = 0.0f, sizeY = 0.0f;
    int32_t textureIndex = 0;
};

// One keyframe of a particle element: its emitters on or off from then.
struct ParticleKey {
    uint32_t time = 0;
    bool emitting = true;
};

// One trail of a trail element: started at time on the effect's timeline.
struct TrailKey {
    uint32_t time = 0;
    uint32_t fadeTime = 0;
    uint32_t lastTime = 0;
    float minLength = 0.0f;
    std::string materialName;
    std::string bone0;
    std::string bone1;
};

// One shatter of a sub-fragment element, started at time; the values of a
// FragParam with exactly one force field (colours and alpha 0..255 as read,
// 0..1 in the FragParam).
struct SubFragKey {
    int32_t time = 0;
    int32_t endTime = 0;
    int32_t fadeTime = 0;
    int32_t fragNum = 0;
    int32_t fadeAlpha = 0;
    int32_t fadeColorR = 0, fadeColorG = 0, fadeColorB = 0;
    int32_t type = 0;
    float speed = 0.0f;
    int32_t speedDirX = 0, speedDirY = 0, speedDirZ = 0;
    int32_t rand = 0;
    float angleSpeed = 0.0f;
    int32_t startForceTime = 0;
    int32_t endForceTime = 0;
    float forceVal = 0.0f;
    int32_t forceDirX = 0, forceDirY = 0, forceDirZ = 0;
    int32_t shape = 0;
    int32_t posX = 0, posY = 0, posZ = 0;

    // The shatter's parameter set: the key's values, one force field.
    FragParam ToFragParam() const;
};

// The parameters a billboard sub-effect gives (every value 0 unless the
// file sets it).
struct BillboardParams {
    int32_t cellsPerSide = 0;
    std::string materialName;
    int32_t billboardType = 0;
    float dir[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    float sizeX = 0.0f, sizeY = 0.0f;
    int32_t textureIndex = 0;
};

struct ParticleParams {
    std::string templateName;
    bool emitting = false;
    bool influx = false;
    float influxSpeed = 0.0f;
};

// Sub-effect kinds that make an element; other types make none.
enum : int32_t {
    kSubEffectBillboard = 0,
    kSubEffectParticle = 1,
    kSubEffectTrail = 2,
    kSubEffectFragment = 4,
};

struct SubEffectData {
    std::string name;
    int32_t type = 0;
    std::string boneName;
    BillboardParams billboard;
    std::map<uint32_t, BillboardKey> billboardKeys;
    ParticleParams particle;
    std::map<uint32_t, ParticleKey> particleKeys;
    std::vector<TrailKey> trailKeys;
    std::vector<SubFragKey> fragKeys;
};

struct EffectFileData {
    std::string name;
    std::string meshFile;
    float rotateX = 0.0f, rotateY = 0.0f, rotateZ = 0.0f, rotateAngle = 0.0f;
    std::string materialName;
    std::map<uint32_t, AlphaKey> alphaKeys;
    uint32_t timeLength = 0;
    int32_t bindType = 0;
    std::string boneName;
    std::string actionName;
    // The sub-effects that make an element, in file order; a later one of
    // the same name replaces the earlier.
    std::vector<SubEffectData> subEffects;
};

// Limits of values that size what is built from them. Every element of an
// effect is an engine object with a material of its own, made again for
// every copy of the effect, and every force field acts on every fragment of
// a shatter each frame: what lies beyond is left out and logged.
constexpr int32_t kMaxCellsPerSide = 64;
constexpr size_t kMostSubEffects = 256;
constexpr size_t kMostForceFields = 32;

// Parses the text of an ".effect" file; `file` names it in log lines.
// False (and `data` untouched) when the text is not XML, is nested too
// deeply or has no "EffectInfo" with an "Effect".
bool ParseEffectText(const std::string& text, const std::string& file, EffectFileData& data);
// Reads the file through the pack file system, then ParseEffectText. The
// failure to open is logged.
bool ReadEffectFile(const std::string& path, EffectFileData& data);
// How many effect texts were parsed since the program started.
uint64_t GetEffectParseCount();

// Appends every "FragParam" of the text to `params`. False (nothing
// appended) when the text is not XML or is nested too deeply.
bool ParseFragText(const std::string& text, const std::string& file, std::vector<FragParam>& params);
bool ReadFragFile(const std::string& path, std::vector<FragParam>& params);
