/*
 * Packs equal-sized tiles into square page surfaces and registers each as an image on its page.
 * Add takes a free slot, opening a page when none is left, has Frame build the bordered copy,
 * uploads it and names the inner rectangle as the image. Release gives the slot back by image
 * name, and m_slots remembers page and slot in between.
 */
#include "game/map/MapTilePages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"

CMapTilePages::CMapTilePages(std::string pageName, int32_t tileWidth, int32_t tileHeight, int32_t tilesWanted)
    : m_pageName(std::move(pageName)), m_tileWidth(tileWidth), m_tileHeight(tileHeight)
{
    if (tileWidth <= 0 || tileHeight <= 0 || tilesWanted <= 0) return;
    // The 2 is the border, one pixel on each side. For 256 x 256 tiles 2048 / 258 gives 7 a side;
    // with 30 tiles wanted the root rounds up to 6, so a page has 36 slots. A tile side above 2046
    // gives 0, and Add then refuses everything.
    const int32_t fit = kMaxPageSide / (std::max(tileWidth, tileHeight) + 2);
    const auto wanted = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(tilesWanted))));
    m_across = std::min(fit, wanted);
}

bool CMapTilePages::AddPage()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || m_across <= 0 || m_refused) return false;
    const int32_t width = m_across * (m_tileWidth + 2), height = m_across * (m_tileHeight + 2);
    Page page;
    page.surface = graphics->CreateSurface(m_pageName + ".page" + std::to_string(m_pages.size()), width, height, 0);
    if (!page.surface) return false;
    // Slots are handed out from the back: the first page's slot 0 first.
    for (int32_t slot = m_across * m_across - 1; slot >= 0; --slot) page.freeSlots.push_back(slot);
    m_pages.push_back(std::move(page));
    return true;
}

void CMapTilePages::Frame(const uint8_t* colour)
{
    const size_t w = static_cast<size_t>(m_tileWidth), h = static_cast<size_t>(m_tileHeight);
    const size_t row = (w + 2) * 3;
    m_framed.resize(row * (h + 2));
    // The first and last rows are repeated: for a tile 2 pixels high the four framed rows come
    // from source rows 0, 0, 1, 1.
    for (size_t y = 0; y < h + 2; ++y) {
        const uint8_t* from = colour + std::min(h - 1, y == 0 ? 0 : y - 1) * w * 3;
        uint8_t* to = m_framed.data() + y * row;
        std::memcpy(to, from, 3);
        std::memcpy(to + 3, from, w * 3);
        std::memcpy(to + 3 + w * 3, from + (w - 1) * 3, 3);
    }
}

bool CMapTilePages::Add(const uint8_t* colour, const std::string& name, const std::string& set)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !colour || m_across <= 0 || m_refused) return false;
    // A name added again gives up its old slot first, or that slot would never be freed.
    Release(name);
    auto page = std::find_if(m_pages.begin(), m_pages.end(), [](const Page& p) { return !p.freeSlots.empty(); });
    if (page == m_pages.end()) {
        if (!AddPage()) return false;
        page = std::prev(m_pages.end());
    }
    const int32_t slot = page->freeSlots.back();
    // With 6 slots a side and 256 x 256 tiles, slot 8 is column 2, row 1, so its frame starts at
    // (516, 258) and the image at (517, 259).
    const int32_t left = (slot % m_across) * (m_tileWidth + 2), top = (slot / m_across) * (m_tileHeight + 2);
    Frame(colour);
    if (!page->surface->LoadPixelsAt(left, top, m_tileWidth + 2, m_tileHeight + 2, m_framed.data())) {
        // Every page is written the same way: none will take a tile.
        m_refused = true;
        return false;
    }
    const VyLib::IntRect source(left + 1, top + 1, left + 1 + m_tileWidth, top + 1 + m_tileHeight);
    if (!graphics->AddImageOnSurface(page->surface, source, name, set)) return false;
    // The slot is taken only after both steps succeeded; after a failure it is still free for the
    // next tile.
    page->freeSlots.pop_back();
    // The page is kept as an index because m_pages may move its elements when it grows.
    m_slots[name] = {static_cast<size_t>(page - m_pages.begin()), slot};
    return true;
}

bool CMapTilePages::Release(const std::string& name)
{
    const auto found = m_slots.find(name);
    if (found == m_slots.end()) return false;
    m_pages[found->second.first].freeSlots.push_back(found->second.second);
    m_slots.erase(found);
    return true;
}

// A refusal stays in force after this; otherwise the next Add starts again with page 0.
void CMapTilePages::Clear()
{
    m_slots.clear();
    m_pages.clear();
}
