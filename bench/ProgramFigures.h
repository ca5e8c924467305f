// What the running program holds, as one line of figures that may grow
// when a game leaves something behind: the resident memory and the heap's
// bytes in use and kept by the allocator, OGRE's resources by manager and
// the scene's objects by kind, the script states' memory, and the program's
// own caches (effects, particles, sounds, pictures, meshes, roles). For the
// long-running benchmarks; reads only.
#pragma once
#include <malloc.h>

#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreMeshManager.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <OGRE/OgreSkeletonManager.h>
#include <OGRE/OgreTextureManager.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/ProgramDriver.h"
#include "effects/effect/EffectManager.h"
#include "effects/particles/ParticleManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace BenchSupport {

// Builds the line by appending to one string, block by block in a fixed order, and keeps no state
// between calls, so growth shows only when the caller compares lines taken at different moments. A
// block whose manager or scene is absent adds nothing: a missing name means there was nothing to
// ask, while a 0 was counted. Compare lines by name, not by position.
class ProgramFigures {
public:
    // "VmRSS" of /proc/self/status, in MB.
    static double ResidentMb()
    {
        // Opened anew on each call, because the kernel writes the text of this file as it is read.
        std::ifstream status("/proc/self/status");
        // The value stands in kB after the six characters of the label; stod skips the blanks
        // before the number and stops at the unit, so "VmRSS:  204800 kB" gives 204800 / 1024 =
        // 200.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        // Reached when the file did not open or holds no such line, so 0 means unknown here.
        return 0.0;
    }

    // One line: the figures as name=value, after `label`.
    static std::string Line(const ProgramDriver& program, const std::string& label)
    {
        std::string line = label;
        // Each figure brings its own leading blank. Six significant digits are kept, so 1234567
        // prints as 1.23457e+06 and a change of one in so large a count is lost.
        auto add = [&](const char* name, double value) {
            char text[64];
            std::snprintf(text, sizeof text, " %s=%.6g", name, value);
            line += text;
        };
        constexpr double kMb = 1024.0 * 1024.0;
        add("rss_mb", ResidentMb());
        const struct mallinfo2 heap = mallinfo2();
        // Large blocks that malloc maps on their own (hblkhd) lie outside the arena figures, so
        // they are added to both sums; kept less used is then the free memory the allocator still
        // holds.
        add("heap_used_mb", static_cast<double>(heap.uordblks + heap.hblkhd) / kMb);
        add("heap_kept_mb", static_cast<double>(heap.arena + heap.hblkhd) / kMb);

        // The bytes of the loaded resources, summed here: OGRE's own running
        // total wraps below zero once a material unloads at another size than
        // it was counted in with (the game's copied materials do).
        auto resources = [&](const char* name, Ogre::ResourceManager* manager) {
            if (!manager) return;
            Ogre::ResourceManager::ResourceMapIterator all = manager->getResourceIterator();
            double count = 0, bytes = 0;
            for (auto it = all.begin(); it != all.end(); ++it) {
                ++count;
                // An unloaded resource still counts as an entry but adds no bytes, so the count
                // can grow while the megabytes stand still.
                if (it->second && it->second->isLoaded()) bytes += static_cast<double>(it->second->getSize());
            }
            add(name, count);
            // The joined name is a temporary that lives until this call ends, which is long enough
            // as add copies the text.
            add((std::string(name) + "_mb").c_str(), bytes / kMb);
        };
        resources("materials", Ogre::MaterialManager::getSingletonPtr());
        resources("meshes", Ogre::MeshManager::getSingletonPtr());
        resources("textures", Ogre::TextureManager::getSingletonPtr());
        resources("skeletons", Ogre::SkeletonManager::getSingletonPtr());

        // Application() dereferences the driver's pointer, so the driver must have been started
        // before. An adapter of another type gives null here and leaves the scene's figures out.
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(program.Application().GetEngineAdapter());
        if (Ogre::SceneManager* scene = ogre ? ogre->GetSceneManager() : nullptr) {
            add("nodes", static_cast<double>(CountNodes(scene->getRootSceneNode())));
            // Each pair is the name printed and the type name OGRE files its movable objects
            // under; the second must match OGRE's spelling exactly.
            const char* kinds[][2] = {{"entities", "Entity"},          {"particle_systems", "ParticleSystem"},
                                      {"manual_objects", "ManualObject"}, {"billboard_sets", "BillboardSet"},
                                      {"billboard_chains", "BillboardChain"}, {"ribbon_trails", "RibbonTrail"},
                                      {"lights", "Light"}};
            for (const auto& kind : kinds) add(kind[0], static_cast<double>(CountMovables(*scene, kind[1])));
        }

        if (CLuaScriptManager* scripts = GetLuaScriptManager()) {
            double kb = 0.0;
            int states = 0;
            auto count = [&](int32_t slot) {
                if (lua_State* state = scripts->GetState(slot)) {
                    // Lua gives its memory in two parts, whole kilobytes and the remaining bytes:
                    // 300 and 512 make 300.5.
                    kb += lua_gc(state, LUA_GCCOUNT, 0) + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0;
                    ++states;
                }
            };
            for (int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap, ScriptSlot::kCombatFormula,
                                 ScriptSlot::kMissionFunctions, ScriptSlot::kNameTitle})
                count(slot);
            // Both slot ranges include their last slot. Slots without a state are passed over, so
            // lua_states tells how many states share the total in lua_kb.
            for (int32_t slot = ScriptSlot::kFirstOneShot; slot <= ScriptSlot::kLastOneShot; ++slot) count(slot);
            for (int32_t slot = ScriptSlot::kFirstAI; slot <= ScriptSlot::kLastAI; ++slot) count(slot);
            add("lua_states", states);
            add("lua_kb", kb);
        }
        if (CEffectManager* effects = GetEffectManager()) {
            CEffectCache& cache = effects->GetCache();
            add("effects_stored", static_cast<double>(cache.StoredCount()));
            add("effects_idle", static_cast<double>(cache.IdleCount()));
            add("effects_active", static_cast<double>(cache.ActiveCount()));
            add("effects_preloaded", static_cast<double>(cache.PreloadedCount()));
            add("shatters", static_cast<double>(effects->GetShatterCount()));
        }
        if (const CParticleManager* particles = GetParticleManagerPtr())
            add("emitters", static_cast<double>(particles->GetEmitterCount()));
        if (const auto* audio = VyLib::CVyAudioManager::GetSingletonPtr()) {
            add("sounds_cached", static_cast<double>(audio->GetCacheCount()));
            add("sounds_active", static_cast<double>(audio->GetActiveCount()));
        }
        if (const CGraphicsManager* graphics = GetGraphicsManager()) {
            add("surfaces", static_cast<double>(graphics->GetSurfaceCount()));
            add("mesh_cache", static_cast<double>(graphics->GetMeshCount()));
            add("character_cache", static_cast<double>(graphics->GetCharacterCount()));
        }
        if (const CRoleManager* roles = GetRoleManager()) add("roles", static_cast<double>(roles->GetRoles().size()));
        return line;
    }

private:
    static size_t CountNodes(const Ogre::Node* node)
    {
        // Starts at 1 for the node itself, so a bare root reports 1; a root with two children, one
        // of them with a child of its own, gives 4. Nodes detached from the root are not reached.
        size_t count = 1;
        for (const Ogre::Node* child : node->getChildren()) count += CountNodes(child);
        return count;
    }
    static size_t CountMovables(Ogre::SceneManager& scene, const char* kind)
    {
        try {
            return scene.getMovableObjects(kind).size();
        } catch (const Ogre::Exception&) {
            // A kind for which OGRE throws counts as none, so that it cannot cost the rest of the
            // line.
            return 0;
        }
    }
};

} // namespace BenchSupport
