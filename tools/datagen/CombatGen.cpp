// The sample game's attacks and bullets: the readable sources in combat/
// (Attacks.xml, Trajectory.txt, Bullet.txt, Barrage.xml) are read with the
// game's own readers and written with its writers into the archive's
// "Data\Table\" (the files the registry keys "AttackDataXML",
// "TrajectoryDataFile", "BulletDataFile" and "BarrageDataXML" name), so the
// game reads exactly what its writers make; any problem a reader reports
// stops the generator. Also the arrow, the mesh the arrow and knife bullets
// show, with its material script "ZoltBullets.material" and texture.
#include <stdexcept>
#include <string>

#include "engine/files/TextTableReader.h"
#include "game/data/AttackDataFile.h"
#include "game/data/BulletDataFiles.h"
#include "game/data/TableRowReader.h"
#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

void ThrowOnReport(const CLoadReport& report)
{
    if (!report.Empty()) throw std::runtime_error(report.Lines().front());
}

// The arrow: a shaft along +x with its head at the front and fletching at
// the back, in a bright straw colour that stands out on grass; "fly" turns
// it slowly about its shaft.
ModelGen::ModelRecipe Arrow()
{
    ModelGen::ModelRecipe m;
    m.name = "arrow";
    m.material = "arrow/Body";
    m.texture = "arrow.png";
    m.colour = 0xfff0d040;
    m.bones = {{"root", "", {0, 0, 0}}};
    m.boxes = {{"root", {0, 0, 0}, {20, 1.5f, 1.5f}},
               {"root", {22, 0, 0}, {5, 3.5f, 3.5f}},
               {"root", {-18, 0, 0}, {4, 0.6f, 5}}};
    ModelGen::TrackSpec roll{"root",
                             {{0.0f, Ogre::Quaternion::IDENTITY},
                              {0.5f, Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_X)},
                              {1.0f, Ogre::Quaternion(Ogre::Degree(359), Ogre::Vector3::UNIT_X)}}};
    m.animations = {{"fly", 1.0f, {roll}}};
    return m;
}

} // namespace

void GenerateCombatData(DataGenContext& context)
{
    CLoadReport report;
    AttackTable attacks;
    std::string error;
    if (!ReadAttackDataXml(context.ReadSource("combat/Attacks.xml"), "combat/Attacks.xml", attacks, &report, &error))
        throw std::runtime_error("combat/Attacks.xml: " + error);
    ThrowOnReport(report);
    context.AddPackEntry("Data\\Table\\AttackData.xml", WriteAttackDataXml(attacks));

    CTextTableReader table;
    table.OpenFromString(context.ReadSource("combat/Trajectory.txt"));
    TrajectoryTable trajectories;
    ReadTrajectoryTable(table, trajectories, report);
    ThrowOnReport(report);
    std::string text;
    if (!WriteTrajectoryTable(trajectories, text, &error)) throw std::runtime_error(error);
    context.AddPackEntry("Data\\Table\\TrajectoryData.txt", text);

    table.OpenFromString(context.ReadSource("combat/Bullet.txt"));
    BulletTable bullets;
    ReadBulletTable(table, bullets, report);
    ThrowOnReport(report);
    if (!WriteBulletTable(bullets, text, &error)) throw std::runtime_error(error);
    context.AddPackEntry("Data\\Table\\BulletData.txt", text);

    BarrageTable barrages;
    if (!ReadBarrageXml(context.ReadSource("combat/Barrage.xml"), "combat/Barrage.xml", barrages, &report, &error))
        throw std::runtime_error("combat/Barrage.xml: " + error);
    ThrowOnReport(report);
    context.AddPackEntry("Data\\Table\\BarrageData.xml", WriteBarrageXml(barrages));

    ModelGen::HeadlessOgre ogre;
    const ModelGen::ModelRecipe arrow = Arrow();
    const ModelGen::ModelFiles files = ModelGen::WriteModel(arrow);
    context.AddPackEntry(arrow.name + ".mesh", files.mesh);
    context.AddPackEntry(arrow.name + ".skeleton", files.skeleton);
    context.AddPackEntry(arrow.texture, files.texture);
    // Unlit: the arrow shows its own colour from every side.
    context.AddPackEntry("ZoltBullets.material",
                         "// The material of the sample game's bullet mesh, written by the sample-data generator.\n"
                         "material " + arrow.material +
                             "\n{\n    technique\n    {\n        pass\n        {\n"
                             "            lighting off\n"
                             "            texture_unit\n            {\n                texture " + arrow.texture +
                             "\n            }\n        }\n    }\n}\n");
}
