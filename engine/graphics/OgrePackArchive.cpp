/*
 * Presents one pack file to OGRE as an archive. load() opens the file and builds a table of its
 * entries, and the four listing calls all filter that table through Listed(). open() and exists()
 * instead ask the zip directly by name, turning OGRE's "/" into the backslashes used for the
 * lookup. Until load() succeeds, and again after unload(), listings are empty and lookups find
 * nothing. The factory at the end creates and destroys these archives for OGRE.
 */
#include "engine/graphics/OgrePackArchive.h"

#include <OGRE/OgreArchiveManager.h>
#include <OGRE/OgreDataStream.h>
#include <OGRE/OgreException.h>
#include <OGRE/OgreStringVector.h>

#include <algorithm>
#include <memory>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"

namespace VyLib {

namespace {

// A memory stream over bytes it owns; the bytes are handed over, not copied.
struct OwnedBytes {
    std::vector<uint8_t> bytes;
};

// The base order matters: OwnedBytes comes first, so the vector is filled before MemoryDataStream
// takes its address, and it is destroyed after the stream that points into it.
class CEntryStream : private OwnedBytes, public Ogre::MemoryDataStream {
public:
    // The stream is told bytes.size() - 1, which hides the extra byte: a 10-byte entry is held in
    // 11 bytes and reads as 10, an empty one in 1 and reads as 0. The "false" keeps OGRE from
    // freeing memory that the vector owns.
    CEntryStream(const Ogre::String& name, std::vector<uint8_t>&& data)
        : OwnedBytes{Reserved(std::move(data))},
          Ogre::MemoryDataStream(name, bytes.data(), bytes.size() - 1, false, true)
    {
    }

private:
    // One byte more than the entry, so that an empty entry has memory too.
    static std::vector<uint8_t> Reserved(std::vector<uint8_t>&& data)
    {
        data.push_back(0);
        // A named rvalue reference is an lvalue, so std::move is what makes this a move rather
        // than a copy of the entry.
        return std::move(data);
    }
};

std::string ForwardSlashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

COgrePackArchive::COgrePackArchive(const Ogre::String& name, const Ogre::String& type) : Ogre::Archive(name, type) {}

// Defined here because the header only forward-declares CPackArchive, and unique_ptr needs the
// complete type to delete it.
COgrePackArchive::~COgrePackArchive() = default;

void COgrePackArchive::load()
{
    // A repeated load() keeps the open archive; without this the entries would be appended a
    // second time.
    if (m_archive) return;
    auto archive = std::make_unique<CPackArchive>(
        CPackFileSystem::MakeAbsolutePath(CPackFileSystem::ToBackslashes(getName())));
    if (!archive->IsOpened())
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND,
                    "the archive " + getName() + " does not open: " + archive->GetError(), "COgrePackArchive::load");
    CZipArchive& zip = archive->GetZip();
    // The cap keeps each index below the marker that FindFile returns for a missing name, so no
    // listed entry can be mistaken for "not found".
    const uint32_t count = std::min<uint32_t>(zip.GetCount(), CZipArchive::kFileNotFound);
    for (uint32_t i = 0; i < count; ++i) {
        CZipFileHeader header;
        if (!zip.GetFileInfo(static_cast<uint16_t>(i), header)) continue;
        Entry entry;
        entry.name = ForwardSlashes(header.name);
        // The empty test must come first, as back() on an empty string is undefined.
        if (entry.name.empty() || entry.name.back() == '/') continue;   // a directory
        // The first of two entries of one name is the one found by name.
        if (zip.FindFile(header.name) != i) continue;
        entry.index = static_cast<uint16_t>(i);
        entry.compressedSize = header.compressedSize;
        entry.size = header.uncompressedSize;
        m_entries.push_back(std::move(entry));
    }
    // Set last, so an archive that does not open leaves m_archive null and a later load() tries
    // again.
    m_archive = std::move(archive);
}

// Also invalidates the Entry pointers that Listed() hands out, so they must not be kept beyond one
// listing call.
void COgrePackArchive::unload()
{
    m_entries.clear();
    m_archive.reset();
}

// Two kinds of failure are kept apart: an archive that is not loaded or a name that is not found
// gives a null stream, while an entry that is found but cannot be read is logged and raised as an
// exception.
Ogre::DataStreamPtr COgrePackArchive::open(const Ogre::String& filename, bool) const
{
    if (!m_archive) return Ogre::DataStreamPtr();
    const uint16_t index = m_archive->GetZip().FindFile(CPackFileSystem::ToBackslashes(filename));
    if (index == CZipArchive::kFileNotFound) return Ogre::DataStreamPtr();
    std::vector<uint8_t> data;
    // This text stands when there is no pack file system; otherwise ReadArchiveEntry gets it to
    // fill with its own cause.
    std::string why = "no pack file system reads it";
    if (const CPackFileSystem* files = GetPackFileSystem())
        if (files->ReadArchiveEntry(*m_archive, index, data, why))
            return Ogre::DataStreamPtr(OGRE_NEW CEntryStream(filename, std::move(data)));
    const std::string text = filename + " in " + getName() + ": " + why;
    LogLine("Pack: the 3-D engine cannot read %s", text.c_str());
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, text, "COgrePackArchive::open");
}

std::vector<const COgrePackArchive::Entry*> COgrePackArchive::Listed(const Ogre::String* pattern, bool recursive,
                                                                     bool dirs) const
{
    std::vector<const Entry*> out;
    // The table holds no directories, so a request for them is answered with an empty list.
    if (dirs) return out;
    for (const Entry& entry : m_entries) {
        const bool nested = entry.name.find('/') != std::string::npos;
        if (nested && !recursive) continue;
        if (pattern) {
            // A pattern without a folder matches the file's own name.
            const bool full = pattern->find('/') != Ogre::String::npos;
            const std::string name = full || !nested ? entry.name : entry.name.substr(entry.name.rfind('/') + 1);
            // The last argument turns case sensitivity off, in line with isCaseSensitive().
            if (!Ogre::StringUtil::match(name, *pattern, false)) continue;
        }
        out.push_back(&entry);
    }
    return out;
}

// Splits the name after its last slash: "models/orc/orc.mesh" gives the path "models/orc/" and the
// basename "orc.mesh". A top-level file has an empty path. filename stays whole, so it can be
// passed back to open().
Ogre::FileInfo COgrePackArchive::InfoOf(const Entry& entry) const
{
    Ogre::FileInfo info;
    info.archive = this;
    info.filename = entry.name;
    const size_t slash = entry.name.rfind('/');
    info.path = slash == std::string::npos ? std::string() : entry.name.substr(0, slash + 1);
    info.basename = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
    info.compressedSize = entry.compressedSize;
    info.uncompressedSize = entry.size;
    return info;
}

Ogre::StringVectorPtr COgrePackArchive::list(bool recursive, bool dirs) const
{
    Ogre::StringVectorPtr out(std::make_shared<Ogre::StringVector>());
    for (const Entry* entry : Listed(nullptr, recursive, dirs)) out->push_back(entry->name);
    return out;
}

Ogre::FileInfoListPtr COgrePackArchive::listFileInfo(bool recursive, bool dirs) const
{
    Ogre::FileInfoListPtr out(std::make_shared<Ogre::FileInfoList>());
    for (const Entry* entry : Listed(nullptr, recursive, dirs)) out->push_back(InfoOf(*entry));
    return out;
}

Ogre::StringVectorPtr COgrePackArchive::find(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    Ogre::StringVectorPtr out(std::make_shared<Ogre::StringVector>());
    for (const Entry* entry : Listed(&pattern, recursive, dirs)) out->push_back(entry->name);
    return out;
}

Ogre::FileInfoListPtr COgrePackArchive::findFileInfo(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    Ogre::FileInfoListPtr out(std::make_shared<Ogre::FileInfoList>());
    for (const Entry* entry : Listed(&pattern, recursive, dirs)) out->push_back(InfoOf(*entry));
    return out;
}

bool COgrePackArchive::exists(const Ogre::String& filename) const
{
    return m_archive &&
           m_archive->GetZip().FindFile(CPackFileSystem::ToBackslashes(filename)) != CZipArchive::kFileNotFound;
}

// The table keeps no times, so every name gets the same 0, whether it exists or not.
time_t COgrePackArchive::getModifiedTime(const Ogre::String&) const
{
    return 0;
}

const Ogre::String& COgrePackArchiveFactory::getType() const
{
    // Static because the caller receives a reference that has to outlive the call.
    static const Ogre::String type = kType;
    return type;
}

Ogre::Archive* COgrePackArchiveFactory::createInstance(const Ogre::String& name, bool)
{
    return OGRE_NEW COgrePackArchive(name, getType());
}

void COgrePackArchiveFactory::destroyInstance(Ogre::Archive* archive)
{
    // Pairs with the OGRE_NEW in createInstance(); the two must use the same allocator.
    OGRE_DELETE archive;
}

void RegisterPackArchives()
{
    // The manager keeps only the pointer, hence a static object. Without a running manager nothing
    // is registered, so the call belongs after the OGRE root is created.
    static COgrePackArchiveFactory factory;
    if (Ogre::ArchiveManager* archives = Ogre::ArchiveManager::getSingletonPtr())
        archives->addArchiveFactory(&factory);
}

std::string PackArchiveTypeFor(const std::string& configuredType)
{
    // The comparison is exact: "Zip" is replaced, "zip" or "FileSystem" passes through unchanged.
    return configuredType == "Zip" ? std::string(COgrePackArchiveFactory::kType) : configuredType;
}

} // namespace VyLib
