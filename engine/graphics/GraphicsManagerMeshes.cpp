// The graphics facade's caches of 3-D meshes and character views.
#include <map>
#include <memory>
#include <string>

#include "engine/graphics/Character.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"

// Caches meshes by file name and character views by name, so that repeated requests share one
// object. GetMeshes creates the store on first use, and SetMeshFactory supplies the functions that
// load and clone meshes. UpdateMeshesAndCharacters advances the views still held elsewhere and
// drops entries whose last holder is the cache, so a caller keeps an object cached by keeping its
// pointer.
struct CGraphicsManager::Meshes {
    MeshLoader load;
    MeshCloner clone;
    std::map<std::string, std::shared_ptr<VyLib::CVyMesh>> meshes;
    std::map<std::string, std::shared_ptr<VyLib::CCharacter>> characters;
};

CGraphicsManager::Meshes& CGraphicsManager::GetMeshes() const
{
    if (!m_meshes) m_meshes = std::make_shared<Meshes>();
    return *m_meshes;
}

void CGraphicsManager::SetMeshFactory(MeshLoader load, MeshCloner clone)
{
    GetMeshes().load = std::move(load);
    GetMeshes().clone = std::move(clone);
}

std::shared_ptr<VyLib::CVyMesh> CGraphicsManager::GetMesh(const std::string& file, bool clone)
{
    Meshes& m = GetMeshes();
    auto found = m.meshes.find(file);
    if (found != m.meshes.end()) {
        if (!clone) return found->second;
        return m.clone ? m.clone(found->second) : nullptr;
    }
    // Without a loader a file that is not cached gives null, so SetMeshFactory has to run before
    // the first load.
    if (!m.load) return nullptr;
    std::shared_ptr<VyLib::CVyMesh> mesh = m.load(file);
    // A failed load is not stored, so the next request for the file tries the loader again.
    if (mesh) m.meshes[file] = mesh;
    return mesh;
}

size_t CGraphicsManager::GetMeshCount() const { return GetMeshes().meshes.size(); }

std::shared_ptr<VyLib::CCharacter> CGraphicsManager::GetCharacter(const std::string& name, int32_t a, int32_t b,
                                                                  int32_t c, int32_t d)
{
    Meshes& m = GetMeshes();
    auto found = m.characters.find(name);
    // The four numbers matter when the view is created; a later request with other numbers gets
    // the existing view.
    if (found != m.characters.end()) return found->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CCharacter* view = display ? display->CreateCharacter(name.c_str(), a, b, c, d) : nullptr;
    if (!view) return nullptr;
    std::shared_ptr<VyLib::CCharacter> shared(view);
    m.characters[name] = shared;
    return shared;
}

size_t CGraphicsManager::GetCharacterCount() const { return GetMeshes().characters.size(); }

void CGraphicsManager::ReleaseMeshesAndCharacters()
{
    if (!m_meshes) return;
    m_meshes->meshes.clear();
    m_meshes->characters.clear();
}

void CGraphicsManager::UpdateMeshesAndCharacters()
{
    if (!m_meshes) return;
    const uint32_t game = static_cast<uint32_t>(GetGameTime());
    for (auto it = m_meshes->characters.begin(); it != m_meshes->characters.end();) {
        // A count of 1 means that the map holds the last reference. erase returns the next
        // iterator, which keeps the loop valid.
        if (it->second.use_count() == 1) {
            it = m_meshes->characters.erase(it);
            continue;
        }
        it->second->Update(game);
        ++it;
    }
    for (auto it = m_meshes->meshes.begin(); it != m_meshes->meshes.end();)
        it = it->second.use_count() == 1 ? m_meshes->meshes.erase(it) : std::next(it);
}
