// CMapTilePages: the streamed map's tiles, all of one size, packed into a
// few shared page surfaces, so that the tiles of a view share draw calls.
// Each tile is written with a one-pixel border repeating its edge pixels:
// a scaled, filtered draw of a tile samples its own colours at its edges,
// never those of the tile beside it on the page. A freed slot is taken by
// the next tile; pages stay until Clear. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VyLib {
class CSurface;
}

class CMapTilePages {
public:
    // A page's side is at most this many pixels.
    static constexpr int32_t kMaxPageSide = 2048;

    // Pages named `pageName` and a number, each with room for up to
    // `tilesWanted` tiles (fewer when kMaxPageSide bounds them).
    CMapTilePages(std::string pageName, int32_t tileWidth, int32_t tileHeight, int32_t tilesWanted);

    // The tile's pixels (3 bytes each, rows of the tile's width) as the
    // image `name` of `set`. False when no page can take it: there is no
    // graphics manager, the tile is too large for a page, or the display's
    // surfaces cannot be written in part (the caller gives the tile a
    // surface of its own).
    bool Add(const uint8_t* colour, const std::string& name, const std::string& set);
    // Frees the slot of a tile added here; its image is removed by the
    // caller. False for a name not added here.
    bool Release(const std::string& name);
    // Lets the pages go (their images were removed first).
    void Clear();

    size_t GetPageCount() const { return m_pages.size(); }
    int32_t GetSlotsPerPage() const { return m_across * m_across; }
    size_t GetTileCount() const { return m_slots.size(); }

private:
    struct Page {
        std::shared_ptr<VyLib::CSurface> surface;
        std::vector<int32_t> freeSlots;
    };
    bool AddPage();
    void Frame(const uint8_t* colour);

    std::string m_pageName;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_across = 0;      // slots a page side
    bool m_refused = false;    // the display cannot write part of a surface
    std::vector<Page> m_pages;
    std::unordered_map<std::string, std::pair<size_t, int32_t>> m_slots;   // page and slot by image name
    std::vector<uint8_t> m_framed;   // one tile with its border
};
