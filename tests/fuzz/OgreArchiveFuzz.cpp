// Feeds arbitrary bytes, as an archive file, to the 3-D engine's reader of
// the game's archives: it must open or refuse the archive, list it and read
// every entry it lists or refuse it with the engine's exception, and never
// hand out more than the pack file system's size limit.
#include <OGRE/OgreDataStream.h>
#include <OGRE/OgreException.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/OgrePackArchive.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {

constexpr uint32_t kLimit = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPackFileSystem files;
    files.SetSizeLimit(kLimit);
    files.SetArchivePassword("sesame");
    const std::string path = WriteScratchFile(".pak", data, size);
    VyLib::COgrePackArchive archive(path, VyLib::COgrePackArchiveFactory::kType);
    try {
        archive.load();
    } catch (const Ogre::Exception&) {
        FuzzCheck(archive.list()->empty());
        return 0;
    }
    const Ogre::FileInfoListPtr entries = archive.listFileInfo(true);
    FuzzCheck(archive.find("*", true)->size() == entries->size());
    for (const Ogre::FileInfo& info : *entries) {
        FuzzCheck(archive.exists(info.filename));
        try {
            Ogre::DataStreamPtr stream = archive.open(info.filename);
            FuzzCheck(stream != nullptr);
            FuzzCheck(stream->size() <= kLimit);
            std::string bytes = stream->getAsString();
            FuzzCheck(bytes.size() == stream->size());
        } catch (const Ogre::Exception&) {
            // Refused: over the limit, damaged or a wrong password.
        }
    }
    // An entry the archive does not hold opens to nothing (the fuzzer may
    // well name one so).
    if (!archive.exists("no such entry")) FuzzCheck(!archive.open("no such entry"));
    archive.unload();
    return 0;
}
