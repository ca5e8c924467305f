/*
 * Turns effect XML and fragment-set XML into the plain structures that effects are built from.
 * Text read from the pack file system is parsed into a document, and an attribute reader copies
 * each accepted value over the one already there; a missing or refused value is logged where
 * needed and costs that value, not the file. Key frames are read in document order into a running
 * key, so what a key leaves out keeps the last value, apart from a trail's names. Effect data
 * replaces the caller's only on success, while fragment sets are appended to the caller's list.
 */
#include "effects/effect/EffectFile.h"

#include <tinyxml.h>

#include <climits>
#include <cmath>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/XmlText.h"

namespace {

// Counts calls of ParseEffectText, failed parses included; a file that cannot be read never gets
// that far. It is a plain integer without any locking.
uint64_t g_effectParseCount = 0;

constexpr float kByteToUnit = 0.003921569f;   // 1 / 255

// Reads attributes of one file, logging every refused value with its place.
class CAttributes {
public:
    explicit CAttributes(const std::string& file) : m_file(file) {}

    // A present number within [lo, hi] replaces `value`; true when it did.
    bool Int(const TiXmlElement* e, const char* name, int32_t& value, bool required, int64_t lo = INT32_MIN,
             int64_t hi = INT32_MAX) const
    {
        const char* text = e->Attribute(name);
        if (!text) {
            // "Required" decides only whether the absence is logged. The caller gets false either
            // way, the value keeps what it held, and reading goes on.
            if (required) Missing(e, name);
            return false;
        }
        // Parsed into a local first, so that a refused number never reaches the caller's value.
        int v = 0;
        if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) {
            Bad(e, name, text, "is not a whole number");
            return false;
        }
        // Refused, not clamped: a colour byte of 300 leaves the earlier colour in place instead of
        // becoming 255.
        if (v < lo || v > hi) {
            Bad(e, name, text, "is out of range");
            return false;
        }
        value = v;
        return true;
    }

    // Reads through the signed range from 0 up, so -1 is refused and cannot turn into 4294967295
    // in the cast.
    bool Time(const TiXmlElement* e, const char* name, uint32_t& value, bool required) const
    {
        int32_t v = 0;
        if (!Int(e, name, v, required, 0, INT32_MAX)) return false;
        value = static_cast<uint32_t>(v);
        return true;
    }

    bool Real(const TiXmlElement* e, const char* name, float& value, bool required) const
    {
        const char* text = e->Attribute(name);
        if (!text) {
            if (required) Missing(e, name);
            return false;
        }
        double v = 0;
        if (e->QueryDoubleAttribute(name, &v) != TIXML_SUCCESS) {
            Bad(e, name, text, "is not a number");
            return false;
        }
        // Checked while still a double: 3.0e38 lies just under the largest float, about 3.4e38, so
        // the narrowing below cannot overflow.
        if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
            Bad(e, name, text, "is out of range");
            return false;
        }
        value = static_cast<float>(v);
        return true;
    }

    // Colour byte 0..255 as 0..1.
    bool Colour(const TiXmlElement* e, const char* name, float& value, bool required) const
    {
        int32_t v = 0;
        if (!Int(e, name, v, required, 0, 255)) return false;
        value = static_cast<float>(v) * kByteToUnit;
        return true;
    }

    // Thousandths as a float.
    bool Milli(const TiXmlElement* e, const char* name, float& value, bool required) const
    {
        int32_t v = 0;
        if (!Int(e, name, v, required)) return false;
        value = static_cast<float>(v) * 0.001f;
        return true;
    }

    // Whole number as a float.
    bool IntAsFloat(const TiXmlElement* e, const char* name, float& value, bool required) const
    {
        int32_t v = 0;
        if (!Int(e, name, v, required)) return false;
        value = static_cast<float>(v);
        return true;
    }

    // An attribute that is present but empty counts as given: it overwrites the value and returns
    // true.
    bool Text(const TiXmlElement* e, const char* name, std::string& value, bool required) const
    {
        const char* text = e->Attribute(name);
        if (!text) {
            if (required) Missing(e, name);
            return false;
        }
        value = text;
        return true;
    }

    void Note(const TiXmlNode* e, const char* what) const
    {
        LogLine("%s row %d column %d: %s", m_file.c_str(), e->Row(), e->Column(), what);
    }

private:
    void Missing(const TiXmlElement* e, const char* name) const
    {
        LogLine("%s row %d column %d: <%s> has no attribute \"%s\"", m_file.c_str(), e->Row(), e->Column(),
                e->Value(), name);
    }

    void Bad(const TiXmlElement* e, const char* name, const char* text, const char* why) const
    {
        LogLine("%s row %d column %d: attribute \"%s\" of <%s> %s: \"%s\"", m_file.c_str(), e->Row(), e->Column(),
                name, e->Value(), why, text);
    }

    // A reference, not a copy: the file name must outlive this reader. The parse functions below
    // keep the reader within the call that was given the name.
    const std::string& m_file;
};

// Two kinds of failure are told apart: a refusal brings its own text, while an error left in the
// document also has a row and column. On either, the callers return false before they touch their
// output.
bool ParseDocument(TiXmlDocument& doc, const std::string& text, const std::string& file)
{
    std::string refusal;
    if (!ParseXmlText(doc, text, refusal)) {
        LogLine("%s: %s", file.c_str(), refusal.c_str());
        return false;
    }
    if (doc.Error()) {
        LogLine("%s row %d column %d: %s", file.c_str(), doc.ErrorRow(), doc.ErrorCol(), doc.ErrorDesc());
        return false;
    }
    return true;
}

void ReadAlphaKeys(const CAttributes& at, const TiXmlElement* main, std::map<uint32_t, AlphaKey>& keys)
{
    // Missing values carry over from the previous key; the first starts
    // from time 0, opaque white, scale 1.
    AlphaKey carried;
    for (const TiXmlElement* k = main->FirstChildElement("AlphaKeyframeSub"); k; k = k->NextSiblingElement()) {
        at.Time(k, "Time", carried.time, false);
        at.Colour(k, "ColorR", carried.r, false);
        at.Colour(k, "ColorG", carried.g, false);
        at.Colour(k, "ColorB", carried.b, false);
        at.Colour(k, "ColorA", carried.a, false);
        // Scales are written in thousandths: 1500 gives 1.5.
        at.Milli(k, "ScaleX", carried.sx, false);
        at.Milli(k, "ScaleY", carried.sy, false);
        at.Milli(k, "ScaleZ", carried.sz, false);
        // The map sorts the keys by time and holds one for each time. A key without a "Time" has
        // the time of the key before it and so replaces it: after keys at 0 and 500, a third
        // without a time overwrites the one at 500.
        keys[carried.time] = carried;
    }
}

// The element's own attributes give the billboard's base state, and the key frames start from that
// state instead of from fixed defaults.
void ReadBillboard(const CAttributes& at, const TiXmlElement* s, SubEffectData& sub)
{
    BillboardParams& p = sub.billboard;
    // The atlas is cut into n x n cells when the billboard is built.
    at.Int(s, "NumOfMapSqrt", p.cellsPerSide, false, 1, kMaxCellsPerSide);
    at.Text(s, "MaterialName", p.materialName, true);
    at.Int(s, "BillboardType", p.billboardType, false, 0, 4);
    // The direction and up vectors are in thousandths, so 1000 is 1.0; nothing normalises them
    // here.
    at.Milli(s, "DirX", p.dir[0], false);
    at.Milli(s, "DirY", p.dir[1], false);
    at.Milli(s, "DirZ", p.dir[2], false);
    at.Milli(s, "UpX", p.up[0], false);
    at.Milli(s, "UpY", p.up[1], false);
    at.Milli(s, "UpZ", p.up[2], false);
    at.Colour(s, "ColorR", p.colour[0], false);
    at.Colour(s, "ColorG", p.colour[1], false);
    at.Colour(s, "ColorB", p.colour[2], false);
    at.Colour(s, "ColorA", p.colour[3], false);
    // Sizes are whole units, unlike the vectors above: 50 stays 50.0.
    at.IntAsFloat(s, "SizeX", p.sizeX, false);
    at.IntAsFloat(s, "SizeY", p.sizeY, false);
    at.Int(s, "TextureIndex", p.textureIndex, false, 0, INT32_MAX);

    // The first key inherits the base state: with "ColorA" 128 on the element, a key that names no
    // alpha gets about 0.5, not full opacity.
    BillboardKey carried;
    carried.r = p.colour[0];
    carried.g = p.colour[1];
    carried.b = p.colour[2];
    carried.a = p.colour[3];
    carried.sizeX = p.sizeX;
    carried.sizeY = p.sizeY;
    carried.textureIndex = p.textureIndex;
    for (const TiXmlElement* k = s->FirstChildElement("Keyframe"); k; k = k->NextSiblingElement()) {
        at.Time(k, "Time", carried.time, false);
        at.Colour(k, "ColorR", carried.r, false);
        at.Colour(k, "ColorG", carried.g, false);
        at.Colour(k, "ColorB", carried.b, false);
        at.Colour(k, "ColorA", carried.a, false);
        at.IntAsFloat(k, "SizeX", carried.sizeX, false);
        at.IntAsFloat(k, "SizeY", carried.sizeY, false);
        at.Int(k, "TextureIndex", carried.textureIndex, false, 0, INT32_MAX);
        sub.billboardKeys[carried.time] = carried;
    }
}

void ReadParticle(const CAttributes& at, const TiXmlElement* s, SubEffectData& sub)
{
    ParticleParams& p = sub.particle;
    // For this type "MaterialName" holds the name of a particle template, not of a material.
    at.Text(s, "MaterialName", p.templateName, true);
    int32_t flag = 0;
    if (at.Int(s, "Emitter", flag, false)) p.emitting = flag != 0;
    flag = 0;
    // Stricter than the emitter flag above: 2 turns the emitter on but leaves the influx off.
    if (at.Int(s, "Influx", flag, false)) p.influx = flag == 1;
    at.IntAsFloat(s, "InfluxSpeed", p.influxSpeed, false);
    // These attributes are read only so that a malformed number is logged; their values are
    // dropped, here and in the key frames.
    int32_t ignored = 0;
    at.Int(s, "Speed", ignored, false);
    at.Int(s, "SizeX", ignored, false);
    at.Int(s, "SizeY", ignored, false);

    ParticleKey carried;
    // A key that does not mention the emitter before any other key has done so keeps the element's
    // own setting.
    carried.emitting = p.emitting;
    for (const TiXmlElement* k = s->FirstChildElement("Keyframe"); k; k = k->NextSiblingElement()) {
        at.Time(k, "Time", carried.time, false);
        // The flag may still hold an older number, but it is looked at only when Int has just set
        // it.
        if (at.Int(k, "Emitter", flag, false)) carried.emitting = flag != 0;
        at.Int(k, "Speed", ignored, false);
        at.Int(k, "SizeX", ignored, false);
        at.Int(k, "SizeY", ignored, false);
        sub.particleKeys[carried.time] = carried;
    }
}

// Trail keys go into a list in document order, not a map by time, so two keys with the same time
// both stay.
void ReadTrail(const CAttributes& at, const TiXmlElement* s, SubEffectData& sub)
{
    TrailKey carried;
    for (const TiXmlElement* k = s->FirstChildElement("Keyframe"); k; k = k->NextSiblingElement()) {
        at.Time(k, "Time", carried.time, false);
        at.Time(k, "FadeTime", carried.fadeTime, false);
        at.Time(k, "LastTime", carried.lastTime, false);
        int32_t minLength = 0;
        if (at.Int(k, "MinLength", minLength, false, 0, INT32_MAX)) carried.minLength = static_cast<float>(minLength);
        // Only a note: the key is still added. As the length carries over, the note comes again
        // for each key until one gives a positive length.
        if (carried.minLength <= 0.0f)
            at.Note(k, "a trail without a positive \"MinLength\" adds one point a frame, filling in nothing");
        // Times and length carry over, names do not. They are read into this copy, so a key that
        // lacks "Bone1" is logged and ends up with an empty name instead of the previous key's
        // bone.
        TrailKey key = carried;
        key.materialName.clear();
        key.bone0.clear();
        key.bone1.clear();
        at.Text(k, "MaterialName", key.materialName, true);
        at.Text(k, "Bone0", key.bone0, true);
        at.Text(k, "Bone1", key.bone1, true);
        sub.trailKeys.push_back(key);
    }
}

// Although every attribute is marked as required, a missing one does not drop the key: it is
// logged and the previous key's value stands. Keys are kept in document order, and those with
// equal times are all kept.
void ReadFragment(const CAttributes& at, const TiXmlElement* s, SubEffectData& sub)
{
    SubFragKey c;
    for (const TiXmlElement* k = s->FirstChildElement("Keyframe"); k; k = k->NextSiblingElement()) {
        at.Int(k, "Time", c.time, true, 0, INT32_MAX);
        at.Int(k, "EndTime", c.endTime, true, 0, INT32_MAX);
        at.Int(k, "FadeTime", c.fadeTime, true, 0, INT32_MAX);
        at.Int(k, "FragNum", c.fragNum, true, 0, INT32_MAX);
        // Alpha and colours stay bytes in the key; ToFragParam turns them into 0..1.
        at.Int(k, "FadeAlpha", c.fadeAlpha, true, 0, 255);
        at.Int(k, "FadeColorR", c.fadeColorR, true, 0, 255);
        at.Int(k, "FadeColorG", c.fadeColorG, true, 0, 255);
        at.Int(k, "FadeColorB", c.fadeColorB, true, 0, 255);
        at.Int(k, "Type", c.type, true);
        at.Real(k, "Speed", c.speed, true);
        at.Int(k, "SpeedDirX", c.speedDirX, true);
        at.Int(k, "SpeedDirY", c.speedDirY, true);
        at.Int(k, "SpeedDirZ", c.speedDirZ, true);
        at.Int(k, "Rand", c.rand, true);
        at.Real(k, "AngleSpeed", c.angleSpeed, true);
        // The force times take any whole number, negative ones too, unlike the key's own times
        // above.
        at.Int(k, "StartForceTime", c.startForceTime, true);
        at.Int(k, "EndForceTime", c.endForceTime, true);
        at.Real(k, "ForceVal", c.forceVal, true);
        at.Int(k, "ForceDirX", c.forceDirX, true);
        at.Int(k, "ForceDirY", c.forceDirY, true);
        at.Int(k, "ForceDirZ", c.forceDirZ, true);
        at.Int(k, "Shape", c.shape, true);
        at.Int(k, "PosX", c.posX, true);
        at.Int(k, "PosY", c.posY, true);
        at.Int(k, "PosZ", c.posZ, true);
        sub.fragKeys.push_back(c);
    }
}

} // namespace

// Converts a key frame into the same structure that ParseFragText fills, so both sources can be
// used alike. The key's start time has no place in the result; a caller that needs it must take it
// from the key.
FragParam SubFragKey::ToFragParam() const
{
    FragParam p;
    p.endTime = endTime;
    p.fadeTime = fadeTime;
    p.fragNum = fragNum;
    // Colours and alpha 0..1, as the fragment file's sets give them.
    p.fadeAlpha = static_cast<float>(fadeAlpha) * kByteToUnit;
    p.fadeColorR = static_cast<float>(fadeColorR) * kByteToUnit;
    p.fadeColorG = static_cast<float>(fadeColorG) * kByteToUnit;
    p.fadeColorB = static_cast<float>(fadeColorB) * kByteToUnit;
    p.type = type;
    p.speed = speed;
    // The direction is taken over with its length as written, without normalising; the same holds
    // for the force below.
    p.speedDir = Ogre::Vector3(float(speedDirX), float(speedDirY), float(speedDirZ));
    p.rand = rand;
    p.angleSpeed = angleSpeed;
    FragForceField f;
    f.startTime = startForceTime;
    f.endTime = endForceTime;
    f.value = forceVal;
    f.direction = Ogre::Vector3(float(forceDirX), float(forceDirY), float(forceDirZ));
    f.shape = shape;
    f.position = Ogre::Vector3(float(posX), float(posY), float(posZ));
    // A key describes one force, so the result has exactly one field, while a set from a fragment
    // file may have none or several.
    p.forceFields.push_back(f);
    return p;
}

// Returns true as soon as there is an <Effect> inside <EffectInfo>, however many of its attributes
// were missing or refused; those are only logged. On false, the caller's data is unchanged.
bool ParseEffectText(const std::string& text, const std::string& file, EffectFileData& data)
{
    ++g_effectParseCount;
    TiXmlDocument doc;
    if (!ParseDocument(doc, text, file)) return false;
    const CAttributes at(file);
    const TiXmlElement* info = doc.FirstChildElement("EffectInfo");
    // Only the first <Effect> is read; further ones beside it are ignored.
    const TiXmlElement* effect = info ? info->FirstChildElement("Effect") : nullptr;
    if (!effect) {
        LogLine("%s: no <EffectInfo> with an <Effect>", file.c_str());
        return false;
    }
    // Filled aside and moved out at the end, so the caller's old contents are replaced as a whole
    // and nothing of them mixes with the new.
    EffectFileData d;
    at.Text(effect, "Name", d.name, true);
    at.Text(effect, "File", d.meshFile, true);
    at.Real(effect, "RotateX", d.rotateX, true);
    at.Real(effect, "RotateY", d.rotateY, true);
    at.Real(effect, "RotateZ", d.rotateZ, true);
    at.Real(effect, "RotateAngle", d.rotateAngle, true);
    at.Text(effect, "MaterialName", d.materialName, true);
    if (const TiXmlElement* main = effect->FirstChildElement("AlphaKeyframeMain")) ReadAlphaKeys(at, main, d.alphaKeys);
    at.Time(effect, "TimeLength", d.timeLength, false);
    at.Int(effect, "BindType", d.bindType, false, 0, 2);
    // Asked for only with bind type 1, so effects bound in another way are not logged for lacking
    // a bone.
    if (d.bindType == 1) at.Text(effect, "BoneName", d.boneName, true);
    at.Text(effect, "ActionName", d.actionName, true);

    // Declared outside the loop on purpose of the carry-over: a sub-effect without a valid "Type"
    // takes the type of the one before it, and the first falls back to 0.
    int32_t type = 0;
    for (const TiXmlElement* s = effect->FirstChildElement("SubEffect"); s; s = s->NextSiblingElement()) {
        // Tested before the element is read, so once the list is full even one that would replace
        // an earlier sub-effect is left out. Elements of unknown type are never stored and do not
        // count.
        if (d.subEffects.size() == kMostSubEffects) {
            at.Note(s, ("more than " + std::to_string(kMostSubEffects) +
                       " sub-effects in one effect; this one and the rest are left out")
                          .c_str());
            break;
        }
        SubEffectData sub;
        at.Text(s, "Name", sub.name, true);
        at.Int(s, "Type", type, false);
        sub.type = type;
        at.Text(s, "BoneName", sub.boneName, false);
        switch (type) {
        case kSubEffectBillboard: ReadBillboard(at, s, sub); break;
        case kSubEffectParticle: ReadParticle(at, s, sub); break;
        case kSubEffectTrail: ReadTrail(at, s, sub); break;
        case kSubEffectFragment: ReadFragment(at, s, sub); break;
        // Goes on with the next element of the loop, so nothing is stored; the unknown number
        // stays in the running type, though, and a following element without a type gets it.
        default: continue;   // no element of this type
        }
        // Names are unique in the list, and the later element takes over the earlier one's
        // position: A, B, A gives the second A followed by B. Sub-effects without a name all share
        // the empty one, so they replace each other too.
        bool replaced = false;
        for (SubEffectData& earlier : d.subEffects) {
            if (earlier.name == sub.name) {
                at.Note(s, "a sub-effect of this name comes earlier; this one replaces it");
                earlier = std::move(sub);
                // After the move the local is spent; this flag keeps it from being appended as
                // well.
                replaced = true;
                break;
            }
        }
        if (!replaced) d.subEffects.push_back(std::move(sub));
    }
    data = std::move(d);
    return true;
}

// Fails with a log line when there is no file system or the file cannot be read. The path also
// serves as the file name in the messages of the parse.
bool ReadEffectFile(const std::string& path, EffectFileData& data)
{
    CPackFileSystem* fs = GetPackFileSystem();
    std::string text;
    if (!fs || !fs->ReadWholeFile(path, text)) {
        LogLine("%s: cannot open the effect: %s", path.c_str(), fs ? fs->GetLastError().c_str() : "no files");
        return false;
    }
    return ParseEffectText(text, path, data);
}

uint64_t GetEffectParseCount() { return g_effectParseCount; }

// Appends to the list without clearing it, so sets from an earlier call keep their numbers and the
// new ones follow. False comes only before the first set is read, so a failure adds nothing.
bool ParseFragText(const std::string& text, const std::string& file, std::vector<FragParam>& params)
{
    TiXmlDocument doc;
    if (!ParseDocument(doc, text, file)) return false;
    // The root's name is not checked; any root with <FragParam> children will do.
    const TiXmlElement* root = doc.RootElement();
    if (!root) return false;
    const CAttributes at(file);
    for (const TiXmlElement* e = root->FirstChildElement("FragParam"); e; e = e->NextSiblingElement()) {
        // A set keeps its place even when damaged: sets are asked for by
        // their number.
        FragParam p;
        p.source = file;
        if (const TiXmlElement* init = e->FirstChildElement("InitState")) {
            at.Int(init, "Type", p.type, false);
            at.Real(init, "Speed", p.speed, false);
            at.IntAsFloat(init, "SpeedDirX", p.speedDir.x, true);
            at.IntAsFloat(init, "SpeedDirY", p.speedDir.y, true);
            at.IntAsFloat(init, "SpeedDirZ", p.speedDir.z, true);
            at.Real(init, "AngleSpeed", p.angleSpeed, true);
            at.Int(init, "Rand", p.rand, true);
        } else {
            // Without this element the motion values stay at their defaults, and the rest of the
            // set is still read.
            at.Note(e, "<FragParam> has no <InitState>");
        }
        // Each set starts from fresh defaults, so a missing value falls back to the default and
        // not to the previous set's value, unlike in a sub-effect's key frames.
        at.Int(e, "EndTime", p.endTime, true, 0, INT32_MAX);
        at.Int(e, "FadeTime", p.fadeTime, true, 0, INT32_MAX);
        at.Int(e, "FragNum", p.fragNum, true, 0, INT32_MAX);
        at.Colour(e, "FadeAlpha", p.fadeAlpha, true);
        at.Colour(e, "FadeColorR", p.fadeColorR, true);
        at.Colour(e, "FadeColorG", p.fadeColorG, true);
        at.Colour(e, "FadeColorB", p.fadeColorB, true);
        for (const TiXmlElement* f = e->FirstChildElement("ForceField"); f; f = f->NextSiblingElement()) {
            // Ends only this set's force fields; the set itself is kept with the fields read so
            // far, and the next set is read as usual.
            if (p.forceFields.size() == kMostForceFields) {
                at.Note(f, ("more than " + std::to_string(kMostForceFields) +
                           " force fields in one set; this one and the rest are left out")
                              .c_str());
                break;
            }
            FragForceField field;
            at.Int(f, "StartTime", field.startTime, true);
            at.Int(f, "EndTime", field.endTime, true);
            at.Real(f, "ForceVal", field.value, true);
            at.IntAsFloat(f, "ForceDirX", field.direction.x, true);
            at.IntAsFloat(f, "ForceDirY", field.direction.y, true);
            at.IntAsFloat(f, "ForceDirZ", field.direction.z, true);
            at.Int(f, "Shape", field.shape, false);
            at.IntAsFloat(f, "PosX", field.position.x, true);
            at.IntAsFloat(f, "PosY", field.position.y, true);
            at.IntAsFloat(f, "PosZ", field.position.z, true);
            p.forceFields.push_back(field);
        }
        params.push_back(std::move(p));
    }
    return true;
}

// Logs nothing itself when the file cannot be read, unlike ReadEffectFile, so a caller that wants
// a message for that case has to write it.
bool ReadFragFile(const std::string& path, std::vector<FragParam>& params)
{
    CPackFileSystem* fs = GetPackFileSystem();
    std::string text;
    if (!fs || !fs->ReadWholeFile(path, text)) return false;
    return ParseFragText(text, path, params);
}
