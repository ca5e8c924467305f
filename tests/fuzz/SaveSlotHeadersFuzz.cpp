// Slot headers read from the save folder: whatever a slot file holds, the
// slot is empty, saved or damaged by its header; a damaged slot offers
// nothing to load. Read whole, a slot either loads (it stays saved or empty)
// or is damaged; a slot the list showed as damaged never loads.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "tests/fuzz/SaveFileFuzzInput.h"

namespace {

constexpr int32_t kSlot = 7;

// A data root of this process with its "Save" folder. The game runs from
// its bin/ folder only while an input is read: the fuzzer's own paths are
// relative to where it started.
struct SaveRoot {
    SaveRoot()
    {
        root = "/tmp/zolt-fuzz-saves-" + std::to_string(getpid());
        ::mkdir(root.c_str(), 0700);
        ::mkdir((root + "/bin").c_str(), 0700);
        ::mkdir((root + "/Save").c_str(), 0700);
        char here[4096];
        if (!::getcwd(here, sizeof here)) std::abort();
        started = here;
        saves = std::make_unique<CSaveManager>();
    }
    void Enter() const
    {
        if (::chdir((root + "/bin").c_str()) != 0) std::abort();
    }
    void Leave() const
    {
        if (::chdir(started.c_str()) != 0) std::abort();
    }
    ~SaveRoot()
    {
        saves.reset();
        std::remove((root + "/Save/ZOLT" + std::to_string(kSlot) + ".sav").c_str());
        ::rmdir((root + "/Save").c_str());
        ::rmdir((root + "/bin").c_str());
        ::rmdir(root.c_str());
    }
    std::string root;
    std::string started;
    std::unique_ptr<CSaveManager> saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SaveRoot root;
    const std::string file = ExpandSaveInput(data, size);
    root.Enter();
    std::FILE* out = std::fopen(SaveSlotFileName(kSlot).c_str(), "wb");
    if (!out) std::abort();
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    CSaveManager& saves = *root.saves;
    saves.ReadSlotHeaders();
    const SaveSlotState state = saves.GetSlotState(kSlot);
    if (saves.GetSlotState(kSlot - 1) != SaveSlotState::Empty) std::abort();
    if (state == SaveSlotState::Damaged && !saves.GetSlotHeader(kSlot).IsEmpty()) std::abort();
    if (state == SaveSlotState::Saved && saves.GetSlotHeader(kSlot).IsEmpty()) std::abort();
    const bool loaded = saves.ReadSlot(kSlot) != nullptr;
    if (state == SaveSlotState::Damaged && loaded) std::abort();
    if (loaded && saves.GetSlotState(kSlot) != state) std::abort();
    if (!loaded && saves.GetSlotState(kSlot) != SaveSlotState::Damaged) std::abort();
    // What the load check says agrees.
    const LoadRefusal refusal = saves.CheckLoad(kSlot);
    if (refusal == LoadRefusal::None && (!loaded || state != SaveSlotState::Saved)) std::abort();
    const int32_t version = saves.GetReadVersion();
    if (refusal == LoadRefusal::UnknownVersion && version >= SaveFormat::kOldestVersion &&
        version <= SaveFormat::kVersion)
        std::abort();
    root.Leave();
    return 0;
}
