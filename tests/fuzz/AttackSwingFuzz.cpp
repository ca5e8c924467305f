// An attack data file, as a modder's file would come, read into a running
// game over the sample data, whose hero then swings each attack of it (the
// first four codes) at a wolf beside him, as a single blow, an area and a
// shot, while the game plays on: every area fires, its effects, trails,
// screen effects and bullets start, and the bullets fly. No swing may start
// more than an attack may, nor leave more bullets flying than the game
// holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/data/AttackDataFile.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataRecords.h"
#include "game/data/bullets/BulletManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "tests/fuzz/FuzzSampleGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSample::Game* game = new FuzzSample::Game(true);
    static const AttackTable sampleAttacks = CAttackManager::GetSingleton().GetAttackTable();
    game->Enter();
    if (++game->runs % 200 == 0) game->StartArea();
    CAttackManager& attacks = CAttackManager::GetSingleton();
    AttackTable table;
    if (!ReadAttackDataXml(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml", table, nullptr)) {
        game->Leave();
        return 0;
    }
    attacks.GetAttackTable() = table;
    CRoleManager* roles = GetRoleManager();
    FuzzCheck(roles != nullptr);
    CMainRole* hero = roles->GetMainRole();
    FuzzCheck(hero != nullptr);
    const VyLib::IntPos at = hero->GetPosition();
    CEnemyRole* wolf = roles->CreateEnemy(101, 1, -1);
    if (wolf) wolf->SetMapPosition(VyLib::IntPos(at.x + 40, at.y));
    // The skills swung: one of each attack type the areas read differently.
    std::vector<std::unique_ptr<SkillData>> skills;
    std::vector<std::shared_ptr<CAttack>> swung;
    int swings = 0;
    for (const auto& entry : table) {
        if (++swings > 4) break;
        for (int32_t type = 0; type < 3; ++type) {
            auto skill = std::make_unique<SkillData>();
            skill->code = 9000 + type;
            skill->skillCol10 = entry.first;
            skill->attackType = type;
            auto attack = attacks.CreateAttack(hero->GetRoleId(), wolf ? wolf->GetRoleId() : -1,
                                               VyLib::IntPos(at.x + 40, at.y), 0.0f, skill.get(), 1.0f, 1.0f, 1.0f,
                                               false);
            if (attack) swung.push_back(attack);
            skills.push_back(std::move(skill));
        }
    }
    for (int frame = 0; frame < 40; ++frame) {
        game->Step(100);
        const CBulletManager* bullets = CBulletManager::GetSingletonPtr();
        FuzzCheck(!bullets || bullets->GetBullets().size() <= CBulletManager::kMostBulletsAlive);
    }
    for (const auto& attack : swung) {
        FuzzCheck(attack->bulletsStarted <= CAttackManager::kMostBulletsPerAttack);
        FuzzCheck(attack->effectsStarted <= CAttackManager::kMostEffectsPerAttack);
        FuzzCheck(attack->trailsStarted <= CAttackManager::kMostTrailsPerAttack);
        FuzzCheck(attack->screenEffectsStarted <= CAttackManager::kMostScreenEffectsPerAttack);
    }
    // The running attacks hold the skills: they go first.
    attacks.Clear();
    swung.clear();
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->RemoveAllBullets();
    if (wolf) roles->RemoveRole(wolf->GetRoleId());
    attacks.GetAttackTable() = sampleAttacks;
    game->Leave();
    return 0;
}
