#include "game/flow/records/SaveManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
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

// The identity of a file as it was found: the same file (device and node),
// of the same size, not written or changed since. Zero when unknown.
struct FileStamp {
    uint64_t device = 0, node = 0, size = 0;
    int64_t modified = 0, changed = 0;   // nanoseconds

    explicit FileStamp(const struct stat* status = nullptr)
    {
        if (!status) return;
        device = uint64_t(status->st_dev);
        node = uint64_t(status->st_ino);
        size = uint64_t(status->st_size);
        modified = int64_t(status->st_mtim.tv_sec) * 1000000000 + status->st_mtim.tv_nsec;
        changed = int64_t(status->st_ctim.tv_sec) * 1000000000 + status->st_ctim.tv_nsec;
    }
    bool IsKnown() const { return node != 0; }
    bool operator==(const FileStamp& other) const
    {
        return device == other.device && node == other.node && size == other.size && modified == other.modified &&
               changed == other.changed;
    }
};

FileStamp StampOfPath(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? FileStamp(&status) : FileStamp();
}

// Up to `limit` bytes of the slot file from its start, and the file's size;
// with `stamp`, the file's identity as it was read. `path` is resolved
// already: a name that is not there is missing, and is never looked for in
// the folder under another case.
SlotRead ReadSlotBytes(const std::string& path, size_t limit, std::string& bytes, uint64_t& fileSize,
                       FileStamp* stamp = nullptr)
{
    bytes.clear();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error))) return SlotRead::Missing;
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
    struct stat status {};
    if (stamp) *stamp = ::fstat(fileno(file), &status) == 0 ? FileStamp(&status) : FileStamp();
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

// The names of every slot's file and of its kept old file, in slot order.
std::vector<std::string> SlotFileNames()
{
    std::vector<std::string> names;
    for (int32_t slot = 0; slot < SaveFormat::kSlotCount; ++slot) {
        names.push_back(SaveSlotBaseName(slot));
        names.push_back(SaveSlotBaseName(slot) + kBackupSuffix);
    }
    return names;
}

// A version the game does not know: it reads one below the oldest as the
// oldest and one above the current as the current, unsure of the layout.
bool UnknownVersion(int32_t version) { return version < SaveFormat::kOldestVersion || version > SaveFormat::kVersion; }
// The version an unknown one is read as.
int32_t VersionReadAs(int32_t version)
{
    return version < SaveFormat::kOldestVersion ? SaveFormat::kOldestVersion : std::min(version, SaveFormat::kVersion);
}
} // namespace

struct CSaveManager::SlotFile {
    // Up to `limit` bytes of the file at `where` (resolved).
    SlotFile(std::string where, size_t limit) : path(std::move(where))
    {
        read = ReadSlotBytes(path, limit, bytes, size, &stamp);
    }

    std::string path;
    SlotRead read = SlotRead::Missing;
    std::string bytes;
    uint64_t size = 0;
    FileStamp stamp;
};

struct CSaveManager::CheckedSlot {
    int32_t slot = -1;
    FileStamp stamp;
    int32_t version = 0;
    SaveGameBlock block;
    SaveArrays arrays;
};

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
        // What this or an earlier failed write may have left goes; no other
        // write of a slot is under way while this one runs.
        const std::string slashed = Sys::ToSlashes(path);
        const size_t slash = slashed.find_last_of('/');
        const Sys::StaleTemporaries stale = Sys::RemoveStaleTemporaries(
            slash == std::string::npos ? "." : slashed.substr(0, slash == 0 ? 1 : slash), SlotFileNames());
        if (stale.removed) why += "; " + std::to_string(stale.removed) + " temporary files of saves that did not end removed";
        if (stale.left) why += "; " + std::to_string(stale.left) + " names of such files are no plain files and stay";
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
      m_slotNames(size_t(kSlotCount)), m_writer(std::make_unique<CSaveSlotWriter>(std::move(write)))
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        m_thumbnailSurface = graphics->CreateSurface(kThumbnailSurfaceName, SaveFormat::kThumbnailSide,
                                                     SaveFormat::kThumbnailSide, kThumbnailSurfaceKind);
    }
    CleanUpSaveFolder();
}

// The program ends: what is queued is written (the write under way, the
// player's saves and the one autosave that waits) and each failure logged,
// when the game configuration did not end the writes itself.
CSaveManager::~CSaveManager()
{
    try {
        if (!m_ending) EndSlotWrites();
    } catch (const std::exception& error) {
        // The writer, destroyed next, still writes what is queued.
        LogLine("The saves still on their way were not followed to the disk (%s)", error.what());
    }
}

std::vector<SlotWriteResult> CSaveManager::EndSlotWrites()
{
    m_ending = true;
    SettleSlotWrites(true);
    return TakeSlotWrites();
}

void CSaveManager::CleanUpSaveFolder()
{
    const std::vector<std::string> names = SlotFileNames();
    std::vector<std::string> present;
    const Sys::StaleTemporaries stale = Sys::RemoveStaleTemporaries(kSaveFolder, names, &present);
    if (stale.removed)
        LogLine("Removed %zu temporary files of saves that did not end from %s", stale.removed, kSaveFolder);
    if (stale.left)
        LogLine("%zu names of temporary files of saves that did not end are no plain files in %s; they stay",
                stale.left, kSaveFolder);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const std::string& found = present[size_t(slot) * 2];
        m_slotNames[size_t(slot)] = found.empty() ? names[size_t(slot) * 2] : found;
    }
}

std::string CSaveManager::SlotPath(int32_t slot, const std::string& folder) const
{
    return folder + "/" + m_slotNames[size_t(slot)];
}

std::string CSaveManager::SlotPath(int32_t slot) const { return SlotPath(slot, Sys::ResolvePath(kSaveFolder)); }

bool CSaveManager::ReadSlotHeaders()
{
    // Nothing waits for the writes under way: a slot being written shows the
    // save on its way (or, once a write fails, what its file holds).
    SettleSlotWrites(false);
    const std::string folder = Sys::ResolvePath(kSaveFolder);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (!m_writer->IsWriting(slot)) ReadSlotHeader(slot, folder);
    return true;
}

void CSaveManager::ReadSlotHeader(int32_t slot, const std::string& folder)
{
    // The header only: the rest of the file is read and checked when the
    // slot is read whole.
    TakeSlotHeader(slot, SlotFile(SlotPath(slot, folder), SaveFormat::kHeaderSize));
}

bool CSaveManager::TakeSlotHeader(int32_t slot, const SlotFile& file)
{
    SaveSlotHeader& header = m_headers[size_t(slot)];
    SaveSlotState& state = m_slotStates[size_t(slot)];
    // A slot that showed as damaged was told of already.
    const bool told = state == SaveSlotState::Damaged;
    header = SaveSlotHeader();
    state = SaveSlotState::Empty;
    if (file.read == SlotRead::Missing) return false;
    std::string why;
    if (file.read == SlotRead::TooLarge) {
        why = "it has " + std::to_string(file.size) + " bytes, more than any save";
    } else if (file.read == SlotRead::Failed) {
        why = "it cannot be read";
    } else if (file.size < SaveFormat::kArraysOffset) {
        why = "it has " + std::to_string(file.size) + " bytes, fewer than a save's header and block (" +
              std::to_string(SaveFormat::kArraysOffset) + ")";
    } else if (!ReadSaveHeader(Bytes(file.bytes), file.bytes.size(), header)) {
        why = "its header cannot be read";
    } else {
        state = header.IsEmpty() ? SaveSlotState::Empty : SaveSlotState::Saved;
        return state == SaveSlotState::Saved;
    }
    header = SaveSlotHeader();
    state = SaveSlotState::Damaged;
    if (!told)
        LogLine("The save slot file %s is damaged (%s); the slot shows as damaged", file.path.c_str(), why.c_str());
    return false;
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
    // The room of bytes written before: fresh memory of megabytes costs the
    // frame more than filling it.
    std::string bytes = std::move(m_spareBytes);
    if (!WriteSaveFileInto(header, block, m_arrays, bytes, &why)) {
        LogLine("The save slot %d was not written: %s; the old save is kept", slot, why.c_str());
        if (previous) header = *previous;
        m_spareBytes = std::move(bytes);
        return false;
    }
    // What the check before a load read of the slot is no longer what it
    // holds.
    if (m_checked && m_checked->slot == slot) m_checked.reset();
    Sys::MakeDirectory(kSaveFolder);
    SaveSlotState& state = m_slotStates[size_t(slot)];
    const SaveSlotState before = state;
    state = header.IsEmpty() ? SaveSlotState::Empty : SaveSlotState::Saved;
    // A whole path: the writer's thread never depends on the current folder.
    std::error_code ignored;
    std::string path = std::filesystem::absolute(SlotPath(slot), ignored).string();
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
        if (done.bytes.capacity() > m_spareBytes.capacity()) m_spareBytes = std::move(done.bytes);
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
            if (job.ofTheGame && !m_ending)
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
    return ParseSlotFile(slot, SlotFile(SlotPath(slot), SaveFormat::kMaxFileBytes), m_block, m_arrays) ? &m_block
                                                                                                        : nullptr;
}

bool CSaveManager::ParseSlotFile(int32_t slot, const SlotFile& file, SaveGameBlock& block, SaveArrays& arrays)
{
    m_readVersion = 0;
    if (file.read == SlotRead::Missing) return false;
    ReadSaveVersion(Bytes(file.bytes), file.bytes.size(), m_readVersion);
    std::string why = "it cannot be read";
    if (file.read == SlotRead::TooLarge) why = "it has " + std::to_string(file.size) + " bytes, more than any save";
    if (file.read == SlotRead::Whole && file.bytes.size() == file.size &&
        ReadSaveFile(Bytes(file.bytes), file.bytes.size(), block, arrays, &why))
        return true;
    m_slotStates[size_t(slot)] = SaveSlotState::Damaged;
    if (UnknownVersion(m_readVersion))
        LogLine("The save slot file %s was saved in version %d, which the game does not know, and does not read as "
                "version %d (%s); nothing is loaded from it",
                file.path.c_str(), static_cast<int>(m_readVersion), static_cast<int>(VersionReadAs(m_readVersion)),
                why.c_str());
    else
        LogLine("The save slot file %s is damaged (%s); nothing is loaded from it", file.path.c_str(), why.c_str());
    return false;
}

void CSaveManager::SetLoadSlot(int32_t slot)
{
    m_loadSlot = slot;
    if (m_checked && m_checked->slot != slot) m_checked.reset();
}

const CSaveManager::CheckedSlot* CSaveManager::StillChecked(int32_t slot) const
{
    if (!m_checked || m_checked->slot != slot) return nullptr;
    const FileStamp now = StampOfPath(SlotPath(slot));
    return now.IsKnown() && now == m_checked->stamp ? m_checked.get() : nullptr;
}

const SaveGameBlock* CSaveManager::TakeCheckedOrReadSlot(int32_t slot)
{
    if (!StillChecked(slot)) {
        m_checked.reset();
        return ReadSlot(slot);
    }
    const std::unique_ptr<CheckedSlot> checked = std::move(m_checked);
    m_block = checked->block;
    m_arrays = std::move(checked->arrays);
    m_readVersion = checked->version;
    return &m_block;
}

namespace {
CSaveManager::RebuildCheck g_rebuildCheck = nullptr;
} // namespace

void CSaveManager::SetRebuildCheck(RebuildCheck check) { g_rebuildCheck = check; }

LoadRefusal CSaveManager::CheckLoad(int32_t slot) { return CheckLoad(slot, g_rebuildCheck); }

LoadRefusal CSaveManager::CheckLoad(int32_t slot, RebuildCheck rebuild, bool reuse)
{
    if (slot < 0 || slot >= kSlotCount) return LoadRefusal::Unreadable;
    // That slot's header and file, and no other: its writes end first.
    m_writer->WaitUntilIdle(slot);
    SettleSlotWrites(false);
    const auto rebuilds = [&](const SaveGameBlock& block, const SaveArrays& arrays) {
        if (!rebuild) return LoadRefusal::None;
        std::string why;
        const LoadRefusal refusal = rebuild(GetSlotHeader(slot), block, arrays, &why);
        return refusal == LoadRefusal::None ? refusal : TellRefusal(slot, refusal, why);
    };
    if (const CheckedSlot* checked = reuse ? StillChecked(slot) : nullptr) {
        m_readVersion = checked->version;
        if (GetSlotState(slot) != SaveSlotState::Saved || GetSlotHeader(slot).IsEmpty())
            return LoadRefusal::Unreadable;
        return rebuilds(checked->block, checked->arrays);
    }
    m_checked.reset();
    // One read of the file gives the header and the game.
    const SlotFile file(SlotPath(slot), SaveFormat::kMaxFileBytes);
    if (!TakeSlotHeader(slot, file) || GetSlotHeader(slot).IsEmpty()) return LoadRefusal::Unreadable;
    auto checked = std::make_unique<CheckedSlot>();
    // A file that does not read whole was told of by the read.
    if (!ParseSlotFile(slot, file, checked->block, checked->arrays))
        return UnknownVersion(m_readVersion) ? LoadRefusal::UnknownVersion : LoadRefusal::Unreadable;
    // The block and the arrays hold the slot's game, as a ReadSlot leaves them.
    m_block = checked->block;
    m_arrays = checked->arrays;
    const LoadRefusal refusal = rebuilds(checked->block, checked->arrays);
    if (refusal != LoadRefusal::None || !file.stamp.IsKnown()) return refusal;
    checked->slot = slot;
    checked->stamp = file.stamp;
    checked->version = m_readVersion;
    m_checked = std::move(checked);
    return refusal;
}

LoadRefusal CSaveManager::TellRefusal(int32_t slot, LoadRefusal refusal, const std::string& why)
{
    // Read as the nearest version it knows, a file of a version the game
    // does not know that does not load was most likely misread: what the
    // misread bytes seemed to hold says nothing, its version does.
    if (UnknownVersion(m_readVersion)) {
        LogLine("The save slot %d was saved in version %d, which the game does not know; read as version %d, it "
                "holds no game it can load, and nothing is loaded from it",
                static_cast<int>(slot), static_cast<int>(m_readVersion),
                static_cast<int>(VersionReadAs(m_readVersion)));
        return LoadRefusal::UnknownVersion;
    }
    if (refusal == LoadRefusal::Unreadable) {
        m_slotStates[size_t(slot)] = SaveSlotState::Damaged;
        LogLine("The save slot %d is damaged (%s); nothing is loaded from it", static_cast<int>(slot), why.c_str());
        return refusal;
    }
    LogLine("The save slot %d does not load: %s", static_cast<int>(slot), why.c_str());
    return refusal;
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
