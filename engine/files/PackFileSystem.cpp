/*
 * Turns a game path into bytes. The entry name cut from the path is sought in the archive list,
 * and only when no archive has it does DiskPathOf build a real path to open. ExtractEntry inflates
 * an archive entry whole into a buffer the handle owns, while a disk file stays an open stream;
 * Read and Seek branch on that kind. A failed Open, ReadFile or ReadWholeFile leaves its cause in
 * the shared last error. The password and size limit are used at each extraction, so set them
 * before opening entries that need them.
 */
#include "engine/files/PackFileSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/files/LogSystem.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/ZipArchive.h"

namespace {

// Not an owner: the constructor of the first instance sets it, and the destructor of that same
// instance clears it.
CPackFileSystem* g_packFileSystem = nullptr;

// Separate from the handle table's lock, because the name outlives the pack file system and must
// be readable without one.
std::mutex g_lastOpenedLock;
std::string g_lastOpened;

void NoteOpened(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_lastOpenedLock);
    g_lastOpened = path;
}

// Finds the entry in the archives in list order: the archive and index, or
// null when none holds it.
CPackArchive* FindEntry(const std::vector<std::unique_ptr<CPackArchive>>& archives, const std::string& entry,
                        uint16_t& index)
{
    // A path that ends in ".." means no entry, so the archives are not asked and the caller goes
    // on to the disk.
    if (entry.empty()) return nullptr;
    for (const auto& archive : archives) {
        // The index is only meaningful together with a non-null result; after a miss it holds the
        // kit's not-found value. The returned archive still belongs to the list and is valid until
        // it is removed.
        index = archive->GetZip().FindFile(entry);
        if (index != CZipArchive::kFileNotFound) return archive.get();
    }
    return nullptr;
}

// Extracts a whole entry into data. False, with the cause in why, when the
// entry does not open, its data cannot be read (a wrong password, damaged
// data), it holds other than the size its header gives, or that size is over
// the limit. The buffer grows with the bytes really inflated, so a header
// that lies costs no memory.
bool ExtractEntry(CPackArchive& archive, uint16_t index, const std::string& password, uint32_t limit,
                  std::vector<uint8_t>& data, std::string& why)
{
    CZipArchive& zip = archive.GetZip();
    CZipFileHeader header;
    if (!zip.GetFileInfo(index, header)) {
        why = "its header cannot be read";
        return false;
    }
    // Checked before anything is opened or inflated, so an oversized entry costs only the header
    // read.
    if (header.uncompressedSize > limit) {
        why = "its header gives " + std::to_string(header.uncompressedSize) + " bytes, more than the " +
              std::to_string(limit) + " a data file may hold";
        return false;
    }
    // The kit needs the password before OpenFile, and it is set anew for each encrypted entry, so
    // a changed password takes effect at the next extraction.
    if (header.IsEncrypted()) zip.SetPassword(password);
    if (!zip.OpenFile(index)) {
        why = "it does not open: " + zip.GetLastError();
        return false;
    }
    constexpr uint32_t kChunk = 1u << 16;
    std::vector<uint8_t> buffer;
    try {
        uint32_t done = 0;
        while (done < header.uncompressedSize) {
            // An entry of 150000 bytes is read as 65536, 65536 and 18928 bytes, the buffer growing
            // before each read. A read of 0 ends the loop early, and the size check below then
            // reports the shortfall.
            const uint32_t want = std::min(kChunk, header.uncompressedSize - done);
            buffer.resize(static_cast<size_t>(done) + want);
            const uint32_t got = zip.ReadFile(buffer.data() + done, want);
            if (got == 0) break;
            done += got;
        }
        buffer.resize(done);
        // Reading to the end lets the kit check the data against its CRC.
        uint8_t extra = 0;
        // One byte is asked for beyond the stated size. Anything returned means the entry is
        // longer than its header says. This also runs for an entry of size 0, where the loop above
        // reads nothing.
        const uint32_t past = zip.ReadFile(&extra, 1);
        zip.CloseFile();
        if (done != header.uncompressedSize || past != 0) {
            why = "it holds " + std::string(past != 0 ? "more than " : "") + std::to_string(done) +
                  " bytes, its header says " + std::to_string(header.uncompressedSize);
            if (header.IsEncrypted()) why += " (it is encrypted: is the archive password right?)";
            return false;
        }
    } catch (const CZipException& e) {
        zip.CloseFile();
        why = std::string("its data cannot be read: ") + e.what();
        // One wrong password in 256 passes the kit's check and shows here
        // as damaged data.
        if (header.IsEncrypted()) why += " (it is encrypted: is the archive password right?)";
        return false;
    }
    // The caller's data is replaced only here, after every check has passed, so a failure leaves
    // it as it was.
    data = std::move(buffer);
    return true;
}

std::string CurrentDirectoryBackslashed()
{
    // Trailing separators go because MakeAbsolutePath adds its own and counts folders by the last
    // "\". A bare root "\" is kept, since the loop stops at one character.
    std::string dir = CPackFileSystem::ToBackslashes(Sys::CurrentDirectory());
    while (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    return dir;
}

} // namespace

// Callers must test for null, as CTextTableReader::Open does.
CPackFileSystem* GetPackFileSystem()
{
    return g_packFileSystem;
}

std::string LastFileOpened()
{
    // Returns a copy made under the lock, so a later open cannot change the text the caller holds.
    std::lock_guard<std::mutex> lock(g_lastOpenedLock);
    return g_lastOpened;
}

std::string MemoryFailureMessage()
{
    const std::string file = LastFileOpened();
    return file.empty() ? std::string("The program ran out of memory")
                        : "The program ran out of memory while reading \"" + file + "\"";
}

// A failure to open is caught here, so construction always yields an object when the kit throws
// its own exception; AddArchive tests IsOpened() and drops it.
CPackArchive::CPackArchive(const std::string& absolutePath) : m_path(absolutePath), m_zip(new CZipArchive)
{
    try {
        m_zip->Open(Sys::ResolvePath(absolutePath));
        m_opened = true;
    } catch (const CZipException& e) {
        std::string message = e.GetErrorMessage();
        // Keeps the text short for the log line, the message box and GetError() alike.
        if (message.size() > 200) message.resize(200);
        LogLine("Pack: archive %s does not open: %s", absolutePath.c_str(), message.c_str());
        m_error = message;
        Sys::ShowMessageBox(message);
    }
}

// Defined here and not in the header, where CZipArchive is only declared: the unique_ptr needs the
// full type to delete it.
CPackArchive::~CPackArchive()
{
    m_zip->Close();
}

CPackFileSystem::CPackFileSystem()
{
    // A second instance works on its own but does not take over the global pointer.
    if (!g_packFileSystem) g_packFileSystem = this;
}

CPackFileSystem::~CPackFileSystem()
{
    {
        // Disk streams are closed by hand because PackHandle has no destructor that does it.
        // Memory handles free their buffers when the table is cleared.
        std::lock_guard<std::recursive_mutex> lock(m_handleLock);
        for (auto& entry : m_handles)
            if (entry.second.file) std::fclose(entry.second.file);
        m_handles.clear();
    }
    m_archives.clear();
    if (g_packFileSystem == this) g_packFileSystem = nullptr;
}

std::string CPackFileSystem::ToBackslashes(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// The last ".." decides: in "..\..\Data\a.txt" it is at 3, so the name starts at 6 and is
// "Data\a.txt". A path without ".." is the entry name as it stands. Expects one separator after
// the dots.
std::string CPackFileSystem::EntryNameOf(const std::string& path)
{
    const size_t dots = path.rfind("..");
    if (dots == std::string::npos) return path;
    const size_t start = dots + 3;   // the ".." and the separator after it
    return start < path.size() ? path.substr(start) : std::string();
}

std::string CPackFileSystem::MakeAbsolutePath(const std::string& path)
{
    // A drive, a share or (here) a root-relative path is already absolute.
    if (path.find(':') != std::string::npos || path.find("\\\\") != std::string::npos) return path;
    // Both separators are tested because DiskPathOf has already turned "/" into "\" while
    // AddArchive passes its path unchanged.
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return path;

    std::string dir = CurrentDirectoryBackslashed();
    if (path.find("..") == std::string::npos) return dir + "\\" + path;

    std::string rest = path;
    size_t dots;
    // Each ".." takes one folder off dir. From "\home\game\bin", "..\Data\a.txt" leaves
    // "\home\game" and the rest "\Data\a.txt". The rest keeps its leading separator, so the two
    // are joined without adding one.
    while ((dots = rest.find("..")) != std::string::npos) {
        const size_t cut = dir.rfind('\\');
        dir = cut == std::string::npos ? std::string() : dir.substr(0, cut);
        rest = rest.substr(dots + 2);
    }
    return dir + rest;
}

void CPackFileSystem::SetArchivePassword(const std::string& password)
{
    m_password = password;
}

bool CPackFileSystem::AddArchive(const std::string& path)
{
    // The absolute path is stored, so a later change of the working directory does not alter which
    // archive this is. An archive that fails to open is destroyed on return and never enters the
    // list.
    std::unique_ptr<CPackArchive> archive(new CPackArchive(MakeAbsolutePath(path)));
    if (!archive->IsOpened()) {
        SetLastError("the archive " + path + " does not open: " + archive->GetError());
        return false;
    }
    // Order matters: an earlier archive hides entries of the same name in later ones.
    m_archives.push_back(std::move(archive));
    return true;
}

bool CPackFileSystem::RemoveArchive(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    for (auto it = m_archives.begin(); it != m_archives.end(); ++it) {
        // The match is exact, including case and separators, so pass the text given to AddArchive
        // under the same working directory. Open handles survive the removal, since their data was
        // copied out.
        if ((*it)->GetPath() == absolute) {
            m_archives.erase(it);
            return true;
        }
    }
    return false;
}

int32_t CPackFileSystem::AddHandle(PackHandle&& handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    // Ids start at 0, so 0 is a valid handle and callers test for a negative value. Closing does
    // not give an id back, so an old id does not reach a newer file.
    const int32_t id = m_nextHandle++;
    m_handles.emplace(id, std::move(handle));
    return id;
}

void CPackFileSystem::SetDataRoot(const std::string& root) { m_dataRoot = root; }

// Does not touch the last error: callers that want it set pass why and store the cause themselves.
// The log names the path as the caller gave it.
bool CPackFileSystem::DiskPathOf(const std::string& path, std::string& disk, std::string* why) const
{
    const std::string absolute = MakeAbsolutePath(ToBackslashes(path));
    if (m_dataRoot.empty()) {
        disk = absolute;
        return true;
    }
    std::string cause;
    if (Sys::ConfinePath(absolute, m_dataRoot, disk, &cause)) return true;
    LogLine("Pack: %s is refused: %s", path.c_str(), cause.c_str());
    if (why) *why = cause;
    return false;
}

int32_t CPackFileSystem::Open(const std::string& path, const char* mode)
{
    // Noted before any work, so that a memory failure during the extraction below names this file.
    NoteOpened(path);
    const std::string backslashed = ToBackslashes(path);
    const std::string entry = EntryNameOf(backslashed);

    uint16_t index = 0;
    // From here on mode is ignored: an entry found in an archive gives a read-only memory copy
    // whatever mode was asked for.
    if (CPackArchive* archive = FindEntry(m_archives, entry, index)) {
        // The first archive holding a name decides it: an entry that cannot
        // be read is a failure, not a fall-back to the disk.
        PackHandle handle;
        std::string why;
        if (!ExtractEntry(*archive, index, m_password, m_sizeLimit, handle.data, why)) {
            SetLastError(entry + " in " + archive->GetPath() + ": " + why);
            LogLine("Pack: cannot read %s", GetLastError().c_str());
            return -1;
        }
        handle.source = archive->GetPath();
        handle.kind = PackHandle::Memory;
        handle.size = static_cast<int32_t>(handle.data.size());   // at most the limit
        return AddHandle(std::move(handle));
    }

    std::string absolute;
    std::string why;
    if (!DiskPathOf(path, absolute, &why)) {
        SetLastError(path + ": " + why);
        return -1;
    }
    // A null mode means "rb".
    std::FILE* file = Sys::OpenFile(absolute, mode ? mode : "rb", &why);
    if (!file) {
        SetLastError(path + ": " + why);
        return -1;
    }
    PackHandle handle;
    long length = -1;
    // The length is measured once, and GetSize keeps returning it even if the file changes later.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0 || length > INT32_MAX) {
        std::fclose(file);
        SetLastError(path + ": " + (length < 0 ? "its size cannot be measured" : "larger than 2 GiB"));
        return -1;
    }
    // Fits, because lengths above INT32_MAX were refused just before.
    handle.size = static_cast<int32_t>(length);
    handle.source = "-1";
    handle.kind = PackHandle::Disk;
    handle.file = file;
    return AddHandle(std::move(handle));
}

bool CPackFileSystem::ReadArchiveEntry(CPackArchive& archive, uint16_t index, std::vector<uint8_t>& data,
                                       std::string& why) const
{
    // Leaves the last error and the last-opened name alone; the cause goes to the caller through
    // why alone.
    return ExtractEntry(archive, index, m_password, m_sizeLimit, data, why);
}

void CPackFileSystem::SetLastError(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    // A later success does not clear it, so read it only after a call that failed.
    m_lastError = text;
}

std::string CPackFileSystem::GetLastError()
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    return m_lastError;
}

void CPackFileSystem::SetSizeLimit(uint32_t bytes)
{
    // Capped so that the size of an extracted entry fits the handle's int32_t: a limit of
    // 3000000000 becomes 2147483647.
    m_sizeLimit = std::min<uint32_t>(bytes, INT32_MAX);
}

int32_t CPackFileSystem::Read(int32_t id, void* buffer, int32_t count)
{
    // Held through the whole read, so another thread cannot close the handle and free its buffer
    // or stream meanwhile.
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    if (it == m_handles.end()) return -1;
    PackHandle& handle = it->second;
    if (count < 0) count = 0;
    if (handle.kind == PackHandle::Memory) {
        int32_t copy = 0;
        // With size 100, position 90 and count 20, 10 bytes are copied and the position becomes
        // 100; the next read returns 0, the end of the data.
        if (handle.position >= 0 && handle.position < handle.size)
            copy = std::min(count, handle.size - handle.position);
        if (copy > 0) std::memcpy(buffer, handle.data.data() + handle.position, static_cast<size_t>(copy));
        handle.position += copy;
        return copy;
    }
    if (handle.kind == PackHandle::Disk) {
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), handle.file);
        handle.position = static_cast<int32_t>(std::min<int64_t>(int64_t{handle.position} + count, INT32_MAX));
        return static_cast<int32_t>(got);
    }
    return -1;
}

bool CPackFileSystem::Seek(int32_t id, int32_t offset, int32_t origin)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    if (it == m_handles.end()) return false;
    PackHandle& handle = it->second;
    if (handle.kind == PackHandle::Memory) {
        // Computed in 64 bits so that adding the offset cannot overflow. At position 10, origin 1
        // with offset -20 gives -10, which is then held at 0.
        int64_t position = handle.position;
        switch (origin) {
        case 0: position = offset; break;
        case 1: position += offset; break;
        case 2: position = static_cast<int64_t>(handle.size) - offset; break;
        default: return true;
        }
        // Positions outside the entry are kept inside it, so reads stay in bounds.
        handle.position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, handle.size));
        return true;
    }
    if (handle.kind == PackHandle::Disk) {
        handle.position = offset;
        const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
        if (whence < 0) return false;
        return std::fseek(handle.file, offset, whence) == 0;
    }
    return false;
}

int32_t CPackFileSystem::GetSize(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    // An unknown handle and an empty file both give 0.
    return it == m_handles.end() ? 0 : it->second.size;
}

// For callers that need the stream itself. Null for a memory handle. The stream still belongs to
// the handle: release it with Close, not with fclose, or it would be closed twice.
std::FILE* CPackFileSystem::GetFile(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    if (it == m_handles.end() || it->second.kind != PackHandle::Disk) return nullptr;
    return it->second.file;
}

bool CPackFileSystem::Close(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    if (it == m_handles.end()) return false;
    if (it->second.file) std::fclose(it->second.file);
    // Frees the buffer of a memory handle too. A second Close of the same id finds nothing and
    // returns false.
    m_handles.erase(it);
    return true;
}

size_t CPackFileSystem::GetOpenHandleCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    return m_handles.size();
}

bool CPackFileSystem::FileExists(const std::string& path)
{
    uint16_t index = 0;
    // Asks the archives only: a file that is just on the disk gives false.
    return FindEntry(m_archives, EntryNameOf(ToBackslashes(path)), index) != nullptr;
}

int32_t CPackFileSystem::GetFileSize(const std::string& path)
{
    const std::string backslashed = ToBackslashes(path);
    uint16_t index = 0;
    if (CPackArchive* archive = FindEntry(m_archives, EntryNameOf(backslashed), index)) {
        CZipFileHeader header;
        // Taken from the header without extracting, so the data itself is not checked. 0 stands
        // for a failure as well as for an empty file.
        if (archive->GetZip().GetFileInfo(index, header))
            return static_cast<int32_t>(std::min<uint32_t>(header.uncompressedSize, INT32_MAX));
        return 0;
    }
    std::string disk;
    if (!DiskPathOf(path, disk)) return 0;
    std::FILE* file = Sys::OpenFile(disk, "rb");
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fclose(file);
    return length > 0 ? static_cast<int32_t>(std::min<long>(length, INT32_MAX)) : 0;
}

// Works without a handle and does not change the last-opened name. An archive entry is extracted
// and checked whole even when count is small.
bool CPackFileSystem::ReadFile(const std::string& path, void* buffer, int32_t count)
{
    const std::string backslashed = ToBackslashes(path);
    const std::string entry = EntryNameOf(backslashed);
    uint16_t index = 0;
    if (CPackArchive* archive = FindEntry(m_archives, entry, index)) {
        std::vector<uint8_t> data;
        std::string why;
        if (!ExtractEntry(*archive, index, m_password, m_sizeLimit, data, why)) {
            SetLastError(entry + " in " + archive->GetPath() + ": " + why);
            return false;
        }
        // Copies the smaller of the entry's size and count; a negative count copies nothing.
        std::memcpy(buffer, data.data(), std::min<size_t>(data.size(), static_cast<size_t>(std::max(count, 0))));
        return true;
    }
    std::string disk;
    std::string why;
    if (!DiskPathOf(path, disk, &why)) {
        SetLastError(path + ": " + why);
        return false;
    }
    std::FILE* file = Sys::OpenFile(disk, "rb", &why);
    if (!file) {
        SetLastError(path + ": " + why);
        return false;
    }
    std::fread(buffer, 1, static_cast<size_t>(std::max(count, 0)), file);
    std::fclose(file);
    return true;
}

bool CPackFileSystem::ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    const int32_t handle = Open(path, "rb");
    if (handle < 0) return false;
    const int32_t size = GetSize(handle);
    // Matters for disk files, which Open accepts up to INT32_MAX; an archive entry has already
    // passed this limit.
    if (static_cast<uint32_t>(size) > m_sizeLimit) {
        // Each path after a successful Open must close the handle, or it stays in the table until
        // the file system is destroyed.
        Close(handle);
        SetLastError(path + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(m_sizeLimit) +
                     " a data file may hold");
        return false;
    }
    out.assign(static_cast<size_t>(size), '\0');
    const int32_t got = size > 0 ? Read(handle, &out[0], size) : 0;
    // Cut to the bytes really read, so a short read leaves no zero padding at the end.
    out.resize(static_cast<size_t>(std::max(got, 0)));
    Close(handle);
    return true;
}
