#include "engine/files/PackFileSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/files/LogSystem.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/ZipArchive.h"

namespace {

CPackFileSystem* g_packFileSystem = nullptr;

// Finds the entry in the archives in list order: the archive and index, or
// null when none holds it.
CPackArchive* FindEntry(const std::vector<std::unique_ptr<CPackArchive>>& archives, const std::string& entry,
                        uint16_t& index)
{
    if (entry.empty()) return nullptr;
    for (const auto& archive : archives) {
        index = archive->GetZip().FindFile(entry);
        if (index != CZipArchive::kFileNotFound) return archive.get();
    }
    return nullptr;
}

// Extracts a whole entry into a buffer. False (with a log line) when the
// entry does not open or its data cannot be read: a wrong password or damaged
// data.
bool ExtractEntry(CPackArchive& archive, uint16_t index, const std::string& password, const std::string& entry,
                  std::unique_ptr<uint8_t[]>& data, uint32_t& size)
{
    CZipArchive& zip = archive.GetZip();
    CZipFileHeader header;
    if (!zip.GetFileInfo(index, header)) {
        LogLine("Pack: no header for %s in %s", entry.c_str(), archive.GetPath().c_str());
        return false;
    }
    if (header.IsEncrypted()) zip.SetPassword(password);
    if (!zip.OpenFile(index)) {
        LogLine("Pack: cannot open %s in %s", entry.c_str(), archive.GetPath().c_str());
        return false;
    }
    try {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[header.uncompressedSize > 0 ? header.uncompressedSize : 1]);
        uint32_t done = 0;
        while (done < header.uncompressedSize) {
            uint32_t got = zip.ReadFile(buffer.get() + done, header.uncompressedSize - done);
            if (got == 0) break;
            done += got;
        }
        // Reading to the end lets the kit check the data against its CRC.
        uint8_t extra = 0;
        const uint32_t past = zip.ReadFile(&extra, 1);
        zip.CloseFile();
        if (done != header.uncompressedSize || past != 0) {
            LogLine("Pack: %s in %s holds %u bytes, its header says %u", entry.c_str(), archive.GetPath().c_str(),
                    done + past, header.uncompressedSize);
            return false;
        }
        data = std::move(buffer);
        size = header.uncompressedSize;
        return true;
    } catch (const CZipException& e) {
        zip.CloseFile();
        LogLine("Pack: cannot read %s in %s: %s", entry.c_str(), archive.GetPath().c_str(), e.what());
        return false;
    }
}

std::string CurrentDirectoryBackslashed()
{
    std::string dir = CPackFileSystem::ToBackslashes(Sys::CurrentDirectory());
    while (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    return dir;
}

} // namespace

CPackFileSystem* GetPackFileSystem()
{
    return g_packFileSystem;
}

CPackArchive::CPackArchive(const std::string& absolutePath) : m_path(absolutePath), m_zip(new CZipArchive)
{
    try {
        m_zip->Open(Sys::ResolvePath(absolutePath));
        m_opened = true;
    } catch (const CZipException& e) {
        std::string message = e.GetErrorMessage();
        if (message.size() > 200) message.resize(200);
        LogLine("Pack: archive %s does not open: %s", absolutePath.c_str(), message.c_str());
        Sys::ShowMessageBox(message);
    }
}

CPackArchive::~CPackArchive()
{
    m_zip->Close();
}

CPackFileSystem::CPackFileSystem()
{
    if (!g_packFileSystem) g_packFileSystem = this;
}

CPackFileSystem::~CPackFileSystem()
{
    {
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
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return path;

    std::string dir = CurrentDirectoryBackslashed();
    if (path.find("..") == std::string::npos) return dir + "\\" + path;

    std::string rest = path;
    size_t dots;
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
    std::unique_ptr<CPackArchive> archive(new CPackArchive(MakeAbsolutePath(path)));
    if (!archive->IsOpened()) return false;
    m_archives.push_back(std::move(archive));
    return true;
}

bool CPackFileSystem::RemoveArchive(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    for (auto it = m_archives.begin(); it != m_archives.end(); ++it) {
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
    const int32_t id = m_nextHandle++;
    m_handles.emplace(id, std::move(handle));
    return id;
}

int32_t CPackFileSystem::Open(const std::string& path, const char* mode)
{
    const std::string backslashed = ToBackslashes(path);
    const std::string entry = EntryNameOf(backslashed);

    uint16_t index = 0;
    if (CPackArchive* archive = FindEntry(m_archives, entry, index)) {
        PackHandle handle;
        handle.source = archive->GetPath();
        handle.kind = PackHandle::Memory;
        uint32_t size = 0;
        // An entry that is found but cannot be read gives an empty handle:
        // the first archive holding a name decides it.
        if (ExtractEntry(*archive, index, m_password, entry, handle.data, size))
            handle.size = static_cast<int32_t>(size);
        return AddHandle(std::move(handle));
    }

    std::FILE* file = Sys::OpenFile(MakeAbsolutePath(backslashed), mode ? mode : "rb");
    if (!file) return -1;
    PackHandle handle;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    handle.size = length > 0 ? static_cast<int32_t>(std::min<long>(length, INT32_MAX)) : 0;
    handle.source = "-1";
    handle.kind = PackHandle::Disk;
    handle.file = file;
    return AddHandle(std::move(handle));
}

int32_t CPackFileSystem::Read(int32_t id, void* buffer, int32_t count)
{
    std::lock_guard<std::recursive_mutex> lock(m_handleLock);
    auto it = m_handles.find(id);
    if (it == m_handles.end()) return -1;
    PackHandle& handle = it->second;
    if (count < 0) count = 0;
    if (handle.kind == PackHandle::Memory) {
        int32_t copy = 0;
        if (handle.data && handle.position >= 0 && handle.position < handle.size)
            copy = std::min(count, handle.size - handle.position);
        if (copy > 0) std::memcpy(buffer, handle.data.get() + handle.position, static_cast<size_t>(copy));
        handle.position += copy;
        return copy;
    }
    if (handle.kind == PackHandle::Disk) {
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), handle.file);
        handle.position += count;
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
    return it == m_handles.end() ? 0 : it->second.size;
}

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
    return FindEntry(m_archives, EntryNameOf(ToBackslashes(path)), index) != nullptr;
}

int32_t CPackFileSystem::GetFileSize(const std::string& path)
{
    const std::string backslashed = ToBackslashes(path);
    uint16_t index = 0;
    if (CPackArchive* archive = FindEntry(m_archives, EntryNameOf(backslashed), index)) {
        CZipFileHeader header;
        if (archive->GetZip().GetFileInfo(index, header)) return static_cast<int32_t>(header.uncompressedSize);
        return 0;
    }
    std::FILE* file = Sys::OpenFile(MakeAbsolutePath(backslashed), "rb");
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fclose(file);
    return length > 0 ? static_cast<int32_t>(std::min<long>(length, INT32_MAX)) : 0;
}

bool CPackFileSystem::ReadFile(const std::string& path, void* buffer, int32_t count)
{
    const std::string backslashed = ToBackslashes(path);
    const std::string entry = EntryNameOf(backslashed);
    uint16_t index = 0;
    if (CPackArchive* archive = FindEntry(m_archives, entry, index)) {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;
        if (!ExtractEntry(*archive, index, m_password, entry, data, size)) return false;
        std::memcpy(buffer, data.get(), std::min<size_t>(size, static_cast<size_t>(std::max(count, 0))));
        return true;
    }
    std::FILE* file = Sys::OpenFile(MakeAbsolutePath(backslashed), "rb");
    if (!file) return false;
    std::fread(buffer, 1, static_cast<size_t>(std::max(count, 0)), file);
    std::fclose(file);
    return true;
}

bool CPackFileSystem::ReadWholeFile(const std::string& path, std::string& out)
{
    const int32_t handle = Open(path, "rb");
    if (handle < 0) return false;
    const int32_t size = GetSize(handle);
    out.assign(static_cast<size_t>(size), '\0');
    const int32_t got = size > 0 ? Read(handle, &out[0], size) : 0;
    out.resize(static_cast<size_t>(std::max(got, 0)));
    Close(handle);
    return true;
}
