// Feeds arbitrary bytes to the XML readers: the nesting measure against the
// tree TinyXML builds, window layouts, key-frame animations and the shop
// file. The first byte chooses the reader; the rest is the file.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/XmlText.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataTableLoader.h"
#include "gui/VyWindow.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"
#include "tests/support/XmlTreeDepth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: {
        // The measure is never below the depth TinyXML reaches.
        TiXmlDocument document;
        std::string refusal;
        const int measured = XmlNestingDepth(text);
        if (ParseXmlText(document, text, refusal)) {
            FuzzCheck(measured <= kMaxXmlNesting);
            FuzzCheck(TestSupport::BuiltXmlDepth(document) <= measured);
        } else {
            FuzzCheck(measured > kMaxXmlNesting && !refusal.empty());
        }
        break;
    }
    case 1: {
        const std::string path = WriteScratchFile(".xml", data + 1, size - 1);
        CPackFileSystem fs;
        CVyWindow window;
        window.LoadLayout(path);
        break;
    }
    case 2: {
        const std::string path = WriteScratchFile(".xml", data + 1, size - 1);
        CPackFileSystem fs;
        CKeyFrameAnim anim(path);
        for (const auto& track : anim.GetTracks()) {
            for (double f : {0.0, 1.5, 30.0, 1e9}) {
                track->Update(f);
                track->GetDestination();
            }
        }
        anim.Play();
        anim.Update(1000);
        break;
    }
    case 3: {
        CConfigFile registry;
        CGameDataManager manager;
        CGameDataTableLoader loader(manager, registry);
        loader.ReadShopXml(text, "Shop.xml");
        break;
    }
    }
    return 0;
}
