#include "game/flow/records/SaveManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/files/LogSystem.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"
#include "script/LuaScriptManager.h"

namespace {
const char* const kThumbnailSurfaceName = "saveScreenSur";
constexpr int32_t kThumbnailSurfaceKind = 0;
const char* const kBackupSuffix = ".bak";

enum class SlotRead { Missing, Whole, TooLarge, Failed };

// Up to `limit` bytes of the slot file from its start, and the file's size.
SlotRead ReadSlotBytes(const std::string& path, size_t limit, std::string& bytes, uint64_t& fileSize)
{
    bytes.clear();
    std::FILE* file = Sys::OpenFile(path, "rb");
    if (!file) return SlotRead::Missing;
    SlotRead result = SlotRead::Failed;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        fileSize = uint64_t(size);
        if (fileSize > SaveFormat::kMaxFileBytes) {
            result = SlotRead::TooLarge;
        } else {
            bytes.resize(size_t(std::min<uint64_t>(fileSize, limit)));
            const size_t read = std::fread(&bytes[0], 1, bytes.size(), file);
            bytes.resize(read);
            result = SlotRead::Whole;
        }
    }
    std::fclose(file);
    return result;
}

// Keeps the slot's old file under `backup` (a stale one there is replaced):
// a second name for the same bytes where the file system allows it, so the
// kept save costs no writing, else a copy written safely. False when there
// was no old file or it could not be kept (`why` tells then).
bool KeepBeside(const std::string& path, const std::string& backup, std::string& why)
{
    const std::string old = Sys::ResolvePath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, error))) return false;
    std::filesystem::remove(backup, error);
    std::filesystem::create_hard_link(old, backup, error);
    if (!error) return true;
    std::string bytes;
    uint64_t size = 0;
    std::string failure;
    if (ReadSlotBytes(path, SaveFormat::kMaxFileBytes, bytes, size) == SlotRead::Whole && bytes.size() == size &&
        Sys::WriteFileSafely(backup, bytes, &failure))
        return true;
    why = "the old file could not be kept aside (" + (failure.empty() ? error.message() : failure) + ")";
    return false;
}

const uint8_t* Bytes(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }
} // namespace

SaveFailure SaveFailureOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return SaveFailure::NoRoom;
    case EROFS:
    case EACCES:
    case EPERM: return SaveFailure::ReadOnly;
    default: return SaveFailure::Other;
    }
}

bool CSaveManager::WriteSlotFile(const std::string& path, const std::string& bytes, std::string& why)
{
    // The old save stays beside the new one until the new one is whole.
    const std::string backup = Sys::ResolvePath(path) + kBackupSuffix;
    std::string kept;
    const bool hadOld = KeepBeside(path, backup, kept);
    if (!Sys::WriteFileSafely(path, bytes, &why)) {
        const int cause = errno;
        if (!kept.empty()) why += "; " + kept;
        errno = cause;
        return false;
    }
    why = kept;   // a note beside a write that worked
    if (hadOld) {
        std::error_code ignored;
        std::filesystem::remove(backup, ignored);
    }
    return true;
}

CSaveManager::CSaveManager(CSaveSlotWriter::WriteFunction write)
    : m_headers(size_t(kSlotCount)), m_slotStates(size_t(kSlotCount), SaveSlotState::Empty),
      m_writer(std::make_unique<CSaveSlotWriter>(std::move(write)))
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        m_thumbnailSurface = graphics->CreateSurface(kThumbnailSurfaceName, SaveFormat::kThumbnailSide,
                                                     SaveFormat::kThumbnailSide, kThumbnailSurfaceKind);
    }
}

CSaveManager::~CSaveManager()
{
    // The game ends: it waits for the write under way and the player's
    // saves, not for an autosave that has not begun.
    if (m_writer->DropWaiting(SaveFormat::kAutoSaveSlot) > 0)
        LogLine("The autosave that waited to be written is left: the game ends");
}

void CSaveManager::RemoveStaleSlotTemporaries(int32_t slot)
{
    const std::string file = SaveSlotFileName(slot);
    for (const std::string& name : Sys::RemoveStaleTemporaries(file))
        LogLine("Removed the temporary file %s of a save that did not end", name.c_str());
    for (const std::string& name : Sys::RemoveStaleTemporaries(file + kBackupSuffix))
        LogLine("Removed the temporary file %s of a save that did not end", name.c_str());
}

bool CSaveManager::ReadSlotHeaders()
{
    // Nothing waits for the writes under way: a slot being written shows the
    // save on its way (or, once a write fails, what its file holds).
    SettleSlotWrites(false);
    std::string bytes;
    SaveGameBlock scratchBlock;
    SaveArrays scratchArrays;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_writer->IsWriting(slot)) continue;
        // What killed saves of the slot left goes.
        RemoveStaleSlotTemporaries(slot);
        SaveSlotHeader& header = m_headers[size_t(slot)];
        SaveSlotState& state = m_slotStates[size_t(slot)];
        header = SaveSlotHeader();
        state = SaveSlotState::Empty;
        const std::string path = SaveSlotFileName(slot);
        uint64_t fileSize = 0;
        const SlotRead read = ReadSlotBytes(path, SaveFormat::kMaxFileBytes, bytes, fileSize);
        if (read == SlotRead::Missing) continue;
        std::string why = "it cannot be read";
        // The whole file is read, not only its header: a slot the screen
        // offers must load.
        if (read == SlotRead::Whole && bytes.size() == fileSize &&
            ReadSaveFile(Bytes(bytes), bytes.size(), scratchBlock, scratchArrays, &why) &&
            ReadSaveHeader(Bytes(bytes), bytes.size(), header)) {
            state = header.IsEmpty() ? SaveSlotState::Empty : SaveSlotState::Saved;
            continue;
        }
        if (read == SlotRead::TooLarge) why = "it has " + std::to_string(fileSize) + " bytes, more than any save";
        header = SaveSlotHeader();
        state = SaveSlotState::Damaged;
        LogLine("The save slot file %s is damaged (%s); the slot shows as damaged", path.c_str(), why.c_str());
    }
    return true;
}

bool CSaveManager::WriteSlot(int32_t slot, const SaveGameBlock& block, SlotWriting writing,
                             std::unique_ptr<SaveSlotHeader> previous)
{
    return QueueSlot(slot, block, writing, std::move(previous), false);
}

bool CSaveManager::QueueSlot(int32_t slot, const SaveGameBlock& block, SlotWriting writing,
                             std::unique_ptr<SaveSlotHeader> previous, bool ofTheGame)
{
    if (slot < 0 || slot >= kSlotCount) return false;
    SaveSlotHeader& header = m_headers[size_t(slot)];
    std::string why;
    std::string bytes = WriteSaveFile(header, block, m_arrays, &why);
    if (bytes.empty()) {
        LogLine("The save slot %d was not written: %s; the old save is kept", slot, why.c_str());
        if (previous) header = *previous;
        return false;
    }
    Sys::MakeDirectory(kSaveFolder);
    // What a killed save of this slot left behind goes, unless this
    // process is writing the slot now.
    if (!m_writer->IsWriting(slot)) RemoveStaleSlotTemporaries(slot);
    SaveSlotState& state = m_slotStates[size_t(slot)];
    const SaveSlotState before = state;
    state = header.IsEmpty() ? SaveSlotState::Empty : SaveSlotState::Saved;
    // A whole path: the writer's thread never depends on the current folder.
    std::error_code ignored;
    std::string path = std::filesystem::absolute(Sys::ResolvePath(SaveSlotFileName(slot)), ignored).string();
    // At most one autosave waits: a newer one takes its place, and the
    // waiting write's record (what the slot showed before it) stays.
    const bool replacing = slot == SaveFormat::kAutoSaveSlot && writing == SlotWriting::Background;
    if (m_writer->Queue(slot, std::move(path), std::move(bytes), replacing)) {
        for (auto it = m_queuedWrites.rbegin(); it != m_queuedWrites.rend(); ++it)
            if (it->slot == slot) {
                it->ofTheGame = it->ofTheGame || ofTheGame;
                break;
            }
        return true;
    }
    m_queuedWrites.push_back(
        QueuedWrite{slot, std::move(previous), before, writing == SlotWriting::Background, ofTheGame});
    if (writing == SlotWriting::Background) return true;
    SettleSlotWrites(true);
    return m_lastWriteDone;
}

void CSaveManager::SettleSlotWrites(bool wait)
{
    if (wait) m_writer->WaitUntilIdle();
    for (CSaveSlotWriter::Finished& done : m_writer->TakeFinished()) {
        if (m_queuedWrites.empty()) break;
        QueuedWrite job = std::move(m_queuedWrites.front());
        m_queuedWrites.pop_front();
        m_lastWriteDone = done.written;
        if (job.reported)
            m_slotWrites.push_back(SlotWriteResult{
                job.slot, done.written, done.written ? SaveFailure::None : SaveFailureOf(done.errorNumber)});
        if (done.written) {
            if (!done.why.empty()) LogLine("The save slot file %s: %s", done.path.c_str(), done.why.c_str());
            // A saved game the title's script counts.
            if (job.ofTheGame)
                if (CLuaScriptManager* scripts = GetLuaScriptManager())
                    scripts->CallFunction(kTitleScriptSlot, "SaveGame");
            continue;
        }
        LogLine("The save slot file %s was not written (%s); the old save is kept", done.path.c_str(),
                done.why.c_str());
        // The slot shows what its file holds: what it showed before this
        // write, or, while a later write of it is under way, what that one
        // puts back if it fails too.
        auto later = std::find_if(m_queuedWrites.begin(), m_queuedWrites.end(),
                                  [&](const QueuedWrite& next) { return next.slot == job.slot; });
        if (later != m_queuedWrites.end()) {
            if (job.previous) {
                later->previous = std::move(job.previous);
                later->previousState = job.previousState;
            }
            continue;
        }
        if (job.previous) m_headers[size_t(job.slot)] = *job.previous;
        m_slotStates[size_t(job.slot)] = job.previousState;
    }
}

std::vector<SlotWriteResult> CSaveManager::TakeSlotWrites()
{
    SettleSlotWrites(false);
    std::vector<SlotWriteResult> taken;
    taken.swap(m_slotWrites);
    return taken;
}

const SaveGameBlock* CSaveManager::ReadSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    // The slot's own writes end first; those of other slots go on.
    m_writer->WaitUntilIdle(slot);
    SettleSlotWrites(false);
    const std::string path = SaveSlotFileName(slot);
    std::string bytes;
    uint64_t fileSize = 0;
    const SlotRead read = ReadSlotBytes(path, SaveFormat::kMaxFileBytes, bytes, fileSize);
    if (read == SlotRead::Missing) return nullptr;
    std::string why = "it cannot be read";
    if (read == SlotRead::TooLarge) why = "it has " + std::to_string(fileSize) + " bytes, more than any save";
    if (read == SlotRead::Whole && bytes.size() == fileSize &&
        ReadSaveFile(Bytes(bytes), bytes.size(), m_block, m_arrays, &why))
        return &m_block;
    m_slotStates[size_t(slot)] = SaveSlotState::Damaged;
    LogLine("The save slot file %s is damaged (%s); nothing is loaded from it", path.c_str(), why.c_str());
    return nullptr;
}

namespace {
CSaveManager::RebuildCheck g_rebuildCheck = nullptr;
} // namespace

void CSaveManager::SetRebuildCheck(RebuildCheck check) { g_rebuildCheck = check; }

LoadRefusal CSaveManager::CheckLoad(int32_t slot) { return CheckLoad(slot, g_rebuildCheck); }

LoadRefusal CSaveManager::CheckLoad(int32_t slot, RebuildCheck rebuild)
{
    if (slot < 0 || slot >= kSlotCount) return LoadRefusal::Unreadable;
    ReadSlotHeaders();
    if (GetSlotState(slot) != SaveSlotState::Saved || GetSlotHeader(slot).IsEmpty()) return LoadRefusal::Unreadable;
    const SaveGameBlock* block = ReadSlot(slot);
    if (!block) return LoadRefusal::Unreadable;
    return rebuild ? rebuild(GetSlotHeader(slot), *block, GetArrays()) : LoadRefusal::None;
}

SaveSlotHeader& CSaveManager::GetSlotHeader(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        m_outsideHeader = SaveSlotHeader();
        return m_outsideHeader;
    }
    return m_headers[size_t(slot)];
}

SaveSlotState CSaveManager::GetSlotState(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount) return SaveSlotState::Empty;
    return m_slotStates[size_t(slot)];
}

std::shared_ptr<VyLib::CSurface> CSaveManager::LoadThumbnail(int32_t slot)
{
    if (!m_thumbnailSurface) {
        CGraphicsManager* graphics = GetGraphicsManager();
        if (!graphics) return nullptr;
        m_thumbnailSurface = graphics->CreateSurface(kThumbnailSurfaceName, SaveFormat::kThumbnailSide,
                                                     SaveFormat::kThumbnailSide, kThumbnailSurfaceKind);
        if (!m_thumbnailSurface) return nullptr;
    }
    const SaveSlotHeader& header = GetSlotHeader(slot);
    auto* pixels = static_cast<uint8_t*>(m_thumbnailSurface->Lock());
    if (!pixels) return m_thumbnailSurface;
    // Row by row: the surface's rows may be longer than the picture's.
    const size_t rowBytes = size_t(SaveFormat::kThumbnailSide) * 4;
    const int32_t pitch = m_thumbnailSurface->GetPitch();
    if (pitch >= int32_t(rowBytes) && m_thumbnailSurface->GetHeight() >= SaveFormat::kThumbnailSide) {
        for (size_t row = 0; row < size_t(SaveFormat::kThumbnailSide); ++row)
            std::memcpy(pixels + row * size_t(pitch), header.thumbnail.data() + row * rowBytes, rowBytes);
    }
    m_thumbnailSurface->Unlock();
    return m_thumbnailSurface;
}

int32_t CSaveManager::GetPlaySeconds(uint32_t now) const
{
    // Unsigned difference: the real-time counter may have wrapped since the
    // start. The sum stays at the largest count instead of running past it.
    const int64_t seconds = int64_t((now - m_playStart) / 1000) + int64_t(m_playedSecondsBefore);
    return int32_t(std::min<int64_t>(seconds, std::numeric_limits<int32_t>::max()));
}

void CSaveManager::SetPlayedSecondsBefore(int32_t seconds) { m_playedSecondsBefore = std::max<int32_t>(seconds, 0); }

int32_t CSaveManager::GetPlaySeconds() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return GetPlaySeconds(graphics ? uint32_t(graphics->GetRealTime()) : m_playStart);
}


CSaveManager* GetSaveManager() { return CSaveManager::GetSingletonPtr(); }
