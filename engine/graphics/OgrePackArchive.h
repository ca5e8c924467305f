// COgrePackArchive: the 3-D engine's view of one of the game's resource
// archives. OGRE reads the models, skeletons, textures and materials of
// the archives that "resources.cfg" lists through this class, so every file
// it reads passes the pack file system's limits (its size limit and the
// archive password): an entry whose header claims more than the limit is
// refused before a byte is inflated, and one that inflates to more than its
// header says is refused too. A refused entry raises an OGRE exception that
// names the entry, the archive and the cause (and is logged).
//
// Entries are found without regard to case, with "/" and "\" alike; OGRE
// sees "/" separators. Directories are not listed. Read only.
//
// The engine adapter registers the factory (RegisterPackArchives) and
// opens every "Zip" location of "resources.cfg" as kType. Main thread only.
#pragma once
#include <OGRE/OgreArchive.h>
#include <OGRE/OgreArchiveFactory.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPackArchive;

namespace VyLib {

class COgrePackArchive : public Ogre::Archive {
public:
    COgrePackArchive(const Ogre::String& name, const Ogre::String& type);
    ~COgrePackArchive() override;

    bool isCaseSensitive() const override { return false; }
    // Opens the archive file; an OGRE exception when it does not open.
    void load() override;
    void unload() override;
    // The whole entry in memory; null when the archive holds no such entry.
    Ogre::DataStreamPtr open(const Ogre::String& filename, bool readOnly = true) const override;
    Ogre::StringVectorPtr list(bool recursive = true, bool dirs = false) const override;
    Ogre::FileInfoListPtr listFileInfo(bool recursive = true, bool dirs = false) const override;
    Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive = true, bool dirs = false) const override;
    Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive = true,
                                       bool dirs = false) const override;
    bool exists(const Ogre::String& filename) const override;
    time_t getModifiedTime(const Ogre::String& filename) const override;

private:
    struct Entry {
        std::string name;   // "/" separators
        uint16_t index = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
    };
    // The entries a listing holds: top-level ones only unless recursive.
    std::vector<const Entry*> Listed(const Ogre::String* pattern, bool recursive, bool dirs) const;
    Ogre::FileInfo InfoOf(const Entry& entry) const;

    std::unique_ptr<CPackArchive> m_archive;
    std::vector<Entry> m_entries;
};

class COgrePackArchiveFactory : public Ogre::ArchiveFactory {
public:
    static constexpr const char* kType = "ZoltPack";
    const Ogre::String& getType() const override;
    Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override;
    void destroyInstance(Ogre::Archive* archive) override;
};

// Registers the factory with the archive manager of the running OGRE root
// (once per root; the factory outlives every root).
void RegisterPackArchives();

// The archive type OGRE is to open a location of "resources.cfg" with: the
// game's archives ("Zip") as kType, anything else as given.
std::string PackArchiveTypeFor(const std::string& configuredType);

} // namespace VyLib
