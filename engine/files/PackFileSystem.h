// Every data file of the game is read through CPackFileSystem: a path is
// looked up first in the resource archives, in the order they were added,
// and only then on the disk. The caller gets an integer handle through which
// it reads, seeks, asks the size and closes.
//
// Paths use "\" or "/" and are relative to the working directory; the
// archive entry a path means is the path after its last ".." and separator
// ("../Data/gui/Main.xml" means the entry "Data\gui\Main.xml"), compared
// without regard to case. Archive entries are extracted whole at open.
//
// Threads: opens and archive work happen on the main thread; the audio
// worker reads and seeks its own handles concurrently, so the handle table is
// guarded by a lock.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CZipArchive;

class CPackArchive {
public:
    // Asks the kit to open the archive read-only. On failure the kit's error
    // text is shown in a message box and IsOpened() is false.
    explicit CPackArchive(const std::string& absolutePath);
    ~CPackArchive();

    const std::string& GetPath() const { return m_path; }
    bool IsOpened() const { return m_opened; }
    // The kit's error text when the archive did not open.
    const std::string& GetError() const { return m_error; }
    CZipArchive& GetZip() { return *m_zip; }

private:
    std::string m_path;
    bool m_opened = false;
    std::string m_error;
    std::unique_ptr<CZipArchive> m_zip;
};

struct PackHandle {
    enum Kind : int32_t { Memory = 0, Disk = 1 };

    std::vector<uint8_t> data;         // memory handles: the whole entry
    int32_t position = 0;
    int32_t size = 0;
    std::string source;                // archive path, or "-1" for the disk
    int32_t kind = Memory;
    std::FILE* file = nullptr;         // disk handles
};

class CPackFileSystem {
public:
    CPackFileSystem();
    ~CPackFileSystem();
    CPackFileSystem(const CPackFileSystem&) = delete;
    CPackFileSystem& operator=(const CPackFileSystem&) = delete;

    bool AddArchive(const std::string& path);
    bool RemoveArchive(const std::string& path);

    // The password given to the kit before an encrypted entry is opened. It
    // comes from the data root's settings, never from the code.
    void SetArchivePassword(const std::string& password);

    // The largest file read whole (an archive entry, or a disk file through
    // ReadWholeFile); anything larger is refused. Far above any game data.
    static constexpr uint32_t kDefaultSizeLimit = 512u << 20;
    void SetSizeLimit(uint32_t bytes);
    uint32_t GetSizeLimit() const { return m_sizeLimit; }

    // Files on the disk are read and written only inside this folder (see
    // Sys::ConfinePath): a path that leaves it, through ".." or a link, is
    // refused with a log line. Empty (the default): no confinement. The game
    // confines to its data root before it reads any data; archives, which
    // the player's installation lists, are opened wherever they are.
    void SetDataRoot(const std::string& root);
    const std::string& GetDataRoot() const { return m_dataRoot; }
    // The path to open on the disk for a path of the game's form, or false
    // (with the cause in why, and the log line written) when it leaves the
    // data root.
    bool DiskPathOf(const std::string& path, std::string& disk, std::string* why = nullptr) const;

    // Handle id, or -1 when the path is found neither in an archive nor on
    // the disk, when it names something other than a regular file, or when
    // the archive entry that holds it cannot be read whole (a wrong password,
    // damaged data, a size that does not match its header or is over the
    // limit). GetLastError() then says why.
    int32_t Open(const std::string& path, const char* mode);
    // The cause of the last failed Open, ReadFile or ReadWholeFile, naming
    // the file (and the archive that holds it).
    std::string GetLastError();
    // Bytes read, or -1 for an unknown handle.
    int32_t Read(int32_t handle, void* buffer, int32_t count);
    bool Seek(int32_t handle, int32_t offset, int32_t origin);
    int32_t GetSize(int32_t handle);
    std::FILE* GetFile(int32_t handle);
    bool Close(int32_t handle);

    // One entry of an archive read whole with this file system's password
    // and size limit, as Open reads it; false with the cause in why. For
    // readers that keep an archive of their own (the 3-D engine's).
    bool ReadArchiveEntry(CPackArchive& archive, uint16_t index, std::vector<uint8_t>& data, std::string& why) const;

    bool FileExists(const std::string& path);
    int32_t GetFileSize(const std::string& path);
    bool ReadFile(const std::string& path, void* buffer, int32_t count);

    // Reads a whole file into out; false (with the cause in GetLastError())
    // when it does not open or is over the size limit.
    bool ReadWholeFile(const std::string& path, std::string& out);

    size_t GetArchiveCount() const { return m_archives.size(); }
    size_t GetOpenHandleCount();

    // "/" becomes "\".
    static std::string ToBackslashes(const std::string& path);
    // The archive entry a (backslashed) path means.
    static std::string EntryNameOf(const std::string& path);
    // The path made absolute against the working directory as the game's
    // rules say ("..\" climbs from it); paths with ":" or "\\" stay as they are.
    static std::string MakeAbsolutePath(const std::string& path);

private:
    int32_t AddHandle(PackHandle&& handle);
    void SetLastError(const std::string& text);

    std::vector<std::unique_ptr<CPackArchive>> m_archives;
    std::string m_password;
    uint32_t m_sizeLimit = kDefaultSizeLimit;
    std::string m_lastError;
    std::string m_dataRoot;
    std::recursive_mutex m_handleLock;
    std::map<int32_t, PackHandle> m_handles;
    int32_t m_nextHandle = 0;
};

// The one instance; null before it is created and after it is deleted.
CPackFileSystem* GetPackFileSystem();

// The path of the last file the main thread opened through a pack file
// system (empty before the first): what a memory failure while data is read
// names. Kept after the pack file system is gone.
std::string LastFileOpened();
// The text of the message box of a memory failure: it names the file read
// last, where damaged data most likely lies.
std::string MemoryFailureMessage();

// The settings key that holds the archive password.
constexpr const char* kArchivePasswordKey = "ArchivePassword";

// Reads the archive list (a text table: the first column of every non-empty
// row names an archive) and registers the archives in file order, after
// taking the archive password from the settings file. Both files are read
// before any archive is registered, so they come from the disk. A settings
// file that does not open or is too large to read is not logged here: the
// settings' own read tells why, once. Returns the
// number of archives registered. problems, when given, receives a line for
// the list that cannot be read and for each archive that does not open.
int RegisterArchiveList(CPackFileSystem& fs, const std::string& listPath, const std::string& settingsPath,
                        std::vector<std::string>* problems = nullptr);
