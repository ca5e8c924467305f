// CZOLTMap: one level of the game. This class so far owns the map's view onto
// its picture, the conversions between map pixels and screen pixels, the view
// angle that turns picture distances into ground distances, and the walk
// grid; regions, map objects, dropped items and connections join it later.
//
// Map pixels: x to the right, y downward, (0, 0) at the picture's top-left.
// The walk-grid forwarders need a grid: before one is attached every cell is
// blocked and cells are 10x10 pixels. Subclasses read their picture in
// LoadMapData and report its size through SetPictureSize.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"
#include "game/map/WalkGrid.h"

class CZOLTMap {
public:
    CZOLTMap();
    virtual ~CZOLTMap();
    CZOLTMap(const CZOLTMap&) = delete;
    CZOLTMap& operator=(const CZOLTMap&) = delete;

    // 0 here; the streamed map answers 1, the whole map 3.
    virtual int GetKind() const { return 0; }
    virtual VyLib::IntPos MapToScreen(int32_t x, int32_t y) const;
    virtual VyLib::IntPos ScreenToMap(int32_t x, int32_t y) const;
    virtual void LoadMapData(const std::string& name);
    virtual void RebuildVisibleTiles(int32_t centreX, int32_t centreY);

    // Reads the picture (LoadMapData), then with withWalkGrid the walk grid
    // name + ".wgm" for a picture of the size LoadMapData found.
    void Open(const std::string& name, bool withWalkGrid);
    bool IsOpened() const { return m_opened; }
    // Replaces the walk grid by one made elsewhere (the tools and the tests).
    void SetWalkGrid(std::unique_ptr<CWalkGrid> grid);
    const CWalkGrid* GetWalkGrid() const { return m_walkGrid.get(); }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

    // View and coordinates.
    void SetViewRect(const VyLib::IntRect& viewport) { m_viewport = viewport; }
    const VyLib::IntRect& GetViewRect() const { return m_viewport; }
    const VyLib::IntRect& GetVisibleRect() const { return m_visible; }
    void SetViewCentre(int32_t x, int32_t y, bool clamp);
    VyLib::IntPos GetMapPoint() const { return m_viewCentre; }
    void SetPictureSize(int32_t pixelWidth, int32_t pixelHeight);
    int32_t GetPixelWidth() const { return m_pixelWidth; }
    int32_t GetPixelHeight() const { return m_pixelHeight; }
    int32_t MapXToScreenX(int32_t x) const { return x + m_viewport.left - m_visible.left; }
    int32_t MapYToScreenY(int32_t y) const { return y + m_viewport.top - m_visible.top; }
    int32_t ScreenXToMapX(int32_t x) const { return x + m_visible.left - m_viewport.left; }
    int32_t ScreenYToMapY(int32_t y) const { return y + m_visible.top - m_viewport.top; }
    VyLib::IntRect MapRectToScreen(const VyLib::IntRect& r) const;
    VyLib::IntRect ScreenRectToMap(const VyLib::IntRect& r) const;

    // View angle in degrees (90 looks straight down).
    void SetViewAngle(float degrees);
    // sin of the view angle: vertical picture distances are ground distances times this.
    float GetScaleValue() const { return m_sinAngle; }
    // Squared ground distance; the vertical term is truncated toward zero.
    int32_t DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b) const;
    // Ground direction of the vector from b to a, radians counter-clockwise
    // from +x with y up.
    float DirectionAngle(const VyLib::IntPos& a, const VyLib::IntPos& b) const;
    float ScreenToGroundAngle(int direction) const;
    float GroundToScreenAngle(float angle) const;

    // Walk grid.
    bool IsWalkablePixel(int32_t x, int32_t y) const { return IsWalkableCell(PixelXToCell(x), PixelYToCell(y)); }
    bool IsWalkableCell(int32_t cx, int32_t cy) const { return m_walkGrid->IsWalkable(cx, cy); }
    int32_t PixelXToCell(int32_t x) const { return m_walkGrid->PixelXToCell(x); }
    int32_t PixelYToCell(int32_t y) const { return m_walkGrid->PixelYToCell(y); }
    int32_t GetGridWidth() const { return m_walkGrid->GetWidth(); }
    int32_t GetGridHeight() const { return m_walkGrid->GetHeight(); }
    VyLib::IntPos GetWalkCellSize() const { return m_walkGrid->GetCellSize(); }
    VyLib::IntRect GetCellRect(int32_t cx, int32_t cy) const { return m_walkGrid->CellRect(cx, cy); }

private:
    int m_id = -1;
    VyLib::IntRect m_viewport;
    VyLib::IntRect m_visible;
    int32_t m_pixelWidth = 0;
    int32_t m_pixelHeight = 0;
    VyLib::IntPos m_viewCentre;
    // Never null: an empty grid until one is loaded or attached, so the
    // forwarders need no test.
    std::unique_ptr<CWalkGrid> m_walkGrid;
    bool m_opened = false;
    float m_sinAngle = 1.0f;
    float m_invSinAngle = 1.0f;
    float m_invSinAngleSquared = 1.0f;
};
