/*
 * Turns the attack table into XML text and back. Reading parses the whole text first, then walks
 * records, areas and the children of each area, starting from records with their default values so
 * that an absent attribute changes nothing. Writing sorts the areas of each record and builds the
 * document top down, with ElementWriter collecting the attributes of an element before it is put
 * in the tree. The two halves share no list of names: an attribute added or renamed in a Read
 * function needs the same change in its Write counterpart, or its value is lost on the next save.
 */
#include "game/data/AttackDataFile.h"

#include <tinyxml.h>

#include <algorithm>

#include "engine/files/XmlText.h"
#include "game/data/DataXmlFields.h"

namespace {

// The parameters are attributes of the point or target element itself, not of a nested child, so
// the caller passes the same element it reads its own fields from. WriteEffectParams is the
// counterpart and must use the same five names.
void ReadEffectParams(const CXmlFieldReader& read, const TiXmlElement& e, EffectParams& params)
{
    read.Text(e, "effectFileName", params.effectFileName);
    read.Int(e, "effectType", params.effectType);
    read.Float(e, "effectHeight", params.effectHeight);
    read.Float(e, "effectSpeed", params.effectSpeed);
    read.Int(e, "useGameTime", params.useGameTime);
}

// Children of one kind, in document order.
template <typename Read>
void ForEachChild(const TiXmlElement& parent, const char* kind, Read read)
{
    for (const TiXmlElement* e = parent.FirstChildElement(kind); e; e = e->NextSiblingElement(kind)) read(*e);
}

// The id starts at -1, so an absent attribute and a written -1 end alike: the element is passed
// over and the list gets no entry.
void ReadIds(const CXmlFieldReader& read, const TiXmlElement& area, const char* kind, std::vector<int32_t>& ids)
{
    ForEachChild(area, kind, [&](const TiXmlElement& e) {
        int32_t id = -1;
        read.Int(e, "id", id);
        if (id != -1) ids.push_back(id);
    });
}

// Expects a freshly made area: the fields are left alone where the attribute is absent, so
// areaPower stays 100 and sound stays -1, and the child lists are appended to, not cleared first.
void ReadArea(const CXmlFieldReader& read, const TiXmlElement& e, AttackArea& area)
{
    read.Int(e, "workTime", area.workTime);
    read.Int(e, "hurtTime", area.hurtTime);
    read.Int(e, "movePos", area.movePos);
    read.Int(e, "areaPower", area.areaPower);
    read.Int(e, "sound", area.sound);
    read.Float(e, "speed", area.speed);
    read.Int(e, "slowHitSpeed", area.slowHitSpeed);
    read.Int(e, "slowHitTime", area.slowHitTime);
    read.Int(e, "forceMoveTime", area.forceMoveTime);
    read.Int(e, "forceMoveLength", area.forceMoveLength);
    read.Int(e, "moveType", area.moveType);
    read.Int(e, "invincible", area.invincible);

    // Each kind of child is gathered in a pass of its own. Order within a kind is kept, but how
    // different kinds were interleaved in the file is not, and the writer puts them out grouped.
    ForEachChild(e, "SamplePoint", [&](const TiXmlElement& c) {
        SamplePoint point;
        read.Int(c, "xPos", point.xPos);
        read.Int(c, "yPos", point.yPos);
        read.Int(c, "power", point.power);
        area.samplePoints.push_back(point);
    });
    ForEachChild(e, "EffectPoint", [&](const TiXmlElement& c) {
        EffectPoint point;
        read.Int(c, "FollowAttacker", point.FollowAttacker);
        read.Int(c, "effectDir", point.effectDir);
        read.Int(c, "xPos", point.xPos);
        read.Int(c, "yPos", point.yPos);
        ReadEffectParams(read, c, point.effect);
        area.effectPoints.push_back(point);
    });
    ReadIds(read, e, "ScreenEffect", area.screenEffects);
    ReadIds(read, e, "SelfEffect", area.selfEffects);
    ForEachChild(e, "TargetEffect", [&](const TiXmlElement& c) {
        TargetEffect effect;
        ReadEffectParams(read, c, effect.effect);
        read.Int(c, "pickWeaponDir", effect.pickWeaponDir);
        area.targetEffects.push_back(effect);
    });
    ReadIds(read, e, "TargetRoleEffect", area.targetRoleEffects);
    ForEachChild(e, "ProjectPoint", [&](const TiXmlElement& c) {
        ProjectPoint point;
        read.Int(c, "xPos", point.xPos);
        read.Int(c, "yPos", point.yPos);
        read.Float(c, "zPos", point.zPos);
        read.Int(c, "barrage", point.barrage);
        read.Int(c, "bullet", point.bullet);
        read.Int(c, "count", point.count);
        read.Int(c, "power", point.power);
        read.Text(c, "bindEffect", point.bindEffect);
        area.projectPoints.push_back(point);
    });
    ForEachChild(e, "SwordTrail", [&](const TiXmlElement& c) {
        SwordTrail trail;
        read.Int(c, "duration", trail.duration);
        read.Int(c, "boneId", trail.boneId);
        read.Float(c, "minLength", trail.minLength);
        read.Int(c, "fade", trail.fade);
        read.Text(c, "matName", trail.matName);
        area.swordTrails.push_back(trail);
    });
    ReadIds(read, e, "TargetSound", area.targetSounds);
}

// Attributes in the order given; a document keeps them so.
class ElementWriter {
public:
    // The element is held by value and the setters return the writer, so that attributes can be
    // chained on a temporary. Their call order becomes the attribute order in the file.
    explicit ElementWriter(const char* name) : m_element(name) {}
    ElementWriter& Int(const char* name, int32_t value)
    {
        m_element.SetAttribute(name, std::to_string(value).c_str());
        return *this;
    }
    ElementWriter& Float(const char* name, float value)
    {
        m_element.SetAttribute(name, FormatDataFloat(value).c_str());
        return *this;
    }
    ElementWriter& Text(const char* name, const std::string& value)
    {
        m_element.SetAttribute(name, value.c_str());
        return *this;
    }
    // InsertEndChild stores a clone and returns a pointer to it, owned by the parent. Attributes
    // must therefore be set before this call, since later ones would reach only the writer's own
    // element, and children must be added through the returned pointer.
    TiXmlElement* AddTo(TiXmlNode& parent) { return parent.InsertEndChild(m_element)->ToElement(); }

private:
    TiXmlElement m_element;
};

// Adds to a writer its caller has already opened, and leaves AddTo to the caller, so the
// attributes set before and after this call land in the same element.
void WriteEffectParams(ElementWriter& w, const EffectParams& params)
{
    w.Text("effectFileName", params.effectFileName)
        .Int("effectType", params.effectType)
        .Float("effectHeight", params.effectHeight)
        .Float("effectSpeed", params.effectSpeed)
        .Int("useGameTime", params.useGameTime);
}

void WriteIds(TiXmlElement& area, const char* kind, const std::vector<int32_t>& ids)
{
    for (int32_t id : ids) ElementWriter(kind).Int("id", id).AddTo(area);
}

// The area element goes into the tree first and its children are then hung on the copy that the
// tree holds. The order of the kinds below fixes the bytes of the file; the reader does not depend
// on it.
void WriteArea(TiXmlElement& parent, const AttackArea& area)
{
    TiXmlElement* e = ElementWriter("AttackArea")
                          .Int("workTime", area.workTime)
                          .Int("hurtTime", area.hurtTime)
                          .Int("movePos", area.movePos)
                          .Int("areaPower", area.areaPower)
                          .Int("sound", area.sound)
                          .Float("speed", area.speed)
                          .Int("slowHitSpeed", area.slowHitSpeed)
                          .Int("slowHitTime", area.slowHitTime)
                          .Int("forceMoveTime", area.forceMoveTime)
                          .Int("forceMoveLength", area.forceMoveLength)
                          .Int("moveType", area.moveType)
                          .Int("invincible", area.invincible)
                          .AddTo(parent);
    for (const SamplePoint& p : area.samplePoints)
        ElementWriter("SamplePoint").Int("xPos", p.xPos).Int("yPos", p.yPos).Int("power", p.power).AddTo(*e);
    for (const EffectPoint& p : area.effectPoints) {
        // A named writer is needed here because WriteEffectParams takes it by reference, which a
        // temporary could not be bound to.
        ElementWriter w("EffectPoint");
        w.Int("xPos", p.xPos).Int("yPos", p.yPos).Int("FollowAttacker", p.FollowAttacker).Int("effectDir", p.effectDir);
        WriteEffectParams(w, p.effect);
        w.AddTo(*e);
    }
    WriteIds(*e, "ScreenEffect", area.screenEffects);
    WriteIds(*e, "SelfEffect", area.selfEffects);
    for (const TargetEffect& t : area.targetEffects) {
        ElementWriter w("TargetEffect");
        WriteEffectParams(w, t.effect);
        w.Int("pickWeaponDir", t.pickWeaponDir).AddTo(*e);
    }
    WriteIds(*e, "TargetRoleEffect", area.targetRoleEffects);
    for (const ProjectPoint& p : area.projectPoints)
        ElementWriter("ProjectPoint")
            .Int("xPos", p.xPos)
            .Int("yPos", p.yPos)
            .Float("zPos", p.zPos)
            .Int("barrage", p.barrage)
            .Int("bullet", p.bullet)
            .Int("count", p.count)
            .Int("power", p.power)
            .Text("bindEffect", p.bindEffect)
            .AddTo(*e);
    for (const SwordTrail& t : area.swordTrails)
        ElementWriter("SwordTrail")
            .Int("duration", t.duration)
            .Int("boneId", t.boneId)
            .Float("minLength", t.minLength)
            .Int("fade", t.fade)
            .Text("matName", t.matName)
            .AddTo(*e);
    WriteIds(*e, "TargetSound", area.targetSounds);
}

} // namespace

// Fails in two stages, both before the table is touched: ParseXmlText may refuse the text, and a
// parsed document may still carry an error or lack a root. After that, records are merged in:
// codes the table already had and the document does not name stay as they were.
bool ReadAttackDataXml(const std::string& text, const std::string& path, AttackTable& table, CLoadReport* report,
                       std::string* error)
{
    TiXmlDocument document;
    std::string refusal;
    if (!ParseXmlText(document, text, refusal)) {
        if (error) *error = refusal;
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root) {
        if (error) *error = document.Error() ? document.ErrorDesc() : "no root element";
        return false;
    }
    const CXmlFieldReader read(report, path);
    int32_t previousCode = 0;
    for (const TiXmlElement* e = root->FirstChildElement("AttackData"); e; e = e->NextSiblingElement()) {
        AttackData data;
        // The inherited code is only a starting value that a written attackCode overrides. If a
        // record with code 7 is followed by one without a code, the second is also 7 and, being
        // stored later, takes the place of the first.
        data.attackCode = previousCode;
        read.Int(*e, "attackCode", data.attackCode);
        read.Int(*e, "attackCenterX", data.attackCenterX);
        read.Int(*e, "attackCenterY", data.attackCenterY);
        read.Int(*e, "minRange", data.minRange);
        read.Int(*e, "maxRange", data.maxRange);
        read.Int(*e, "fastStart", data.fastStart);
        read.Int(*e, "fastEnd", data.fastEnd);
        read.Int(*e, "fastInvalid", data.fastInvalid);
        read.Int(*e, "weaknessStart", data.weaknessStart);
        read.Int(*e, "weaknessEnd", data.weaknessEnd);
        for (const TiXmlElement* a = e->FirstChildElement("AttackArea"); a; a = a->NextSiblingElement()) {
            // The area is created in the vector and filled in place, which avoids copying its
            // lists. The reference from back() stays valid because ReadArea does not grow
            // data.areas.
            data.areas.emplace_back();
            ReadArea(read, *a, data.areas.back());
        }
        previousCode = data.attackCode;
        table[data.attackCode] = std::move(data);
    }
    return true;
}

void SortAreasByWorkTime(AttackData& data)
{
    // Stability matters for areas that share a time: work times 300, 100, 300 become 100, 300, 300
    // with the two at 300 in their former order. An unstable sort could swap them and change the
    // file from one save to the next.
    std::stable_sort(data.areas.begin(), data.areas.end(),
                     [](const AttackArea& a, const AttackArea& b) { return a.workTime < b.workTime; });
}

// Takes the table by non-const reference because the sort is done on the records themselves, not
// on a copy; area indexes a caller noted earlier may name other areas afterwards.
std::string WriteAttackDataXml(AttackTable& table)
{
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = document.InsertEndChild(TiXmlElement("ZOLTAttackData"))->ToElement();
    for (auto& entry : table) {
        AttackData& data = entry.second;
        SortAreasByWorkTime(data);
        // The code is written from the map key, not from the record's attackCode field, so the
        // file follows the table even where the two differ.
        TiXmlElement* e = ElementWriter("AttackData")
                              .Int("attackCode", entry.first)
                              .Int("attackCenterX", data.attackCenterX)
                              .Int("attackCenterY", data.attackCenterY)
                              .Int("minRange", data.minRange)
                              .Int("maxRange", data.maxRange)
                              .Int("fastStart", data.fastStart)
                              .Int("fastEnd", data.fastEnd)
                              .Int("fastInvalid", data.fastInvalid)
                              .Int("weaknessStart", data.weaknessStart)
                              .Int("weaknessEnd", data.weaknessEnd)
                              .AddTo(*root);
        for (const AttackArea& area : data.areas) WriteArea(*e, area);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}
