#include "game/map/ZOLTMap.h"

#include <cmath>

CZOLTMap::CZOLTMap() : m_walkGrid(std::make_unique<CWalkGrid>(0, 0, 0, 0)) {}

CZOLTMap::~CZOLTMap() = default;

VyLib::IntPos CZOLTMap::MapToScreen(int32_t x, int32_t y) const
{
    return VyLib::IntPos(MapXToScreenX(x), MapYToScreenY(y));
}

VyLib::IntPos CZOLTMap::ScreenToMap(int32_t x, int32_t y) const
{
    return VyLib::IntPos(ScreenXToMapX(x), ScreenYToMapY(y));
}

void CZOLTMap::LoadMapData(const std::string&) {}

void CZOLTMap::RebuildVisibleTiles(int32_t, int32_t) {}

void CZOLTMap::Open(const std::string& name, bool withWalkGrid)
{
    LoadMapData(name);
    if (withWalkGrid)
        m_walkGrid = std::make_unique<CWalkGrid>(name + ".wgm", m_pixelWidth, m_pixelHeight);
    m_opened = true;
}

void CZOLTMap::SetWalkGrid(std::unique_ptr<CWalkGrid> grid)
{
    m_walkGrid = grid ? std::move(grid) : std::make_unique<CWalkGrid>(0, 0, 0, 0);
}

void CZOLTMap::SetPictureSize(int32_t pixelWidth, int32_t pixelHeight)
{
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
}

VyLib::IntRect CZOLTMap::MapRectToScreen(const VyLib::IntRect& r) const
{
    const VyLib::IntPos a = MapToScreen(r.left, r.top);
    const VyLib::IntPos b = MapToScreen(r.right, r.bottom);
    return VyLib::IntRect(a.x, a.y, b.x, b.y);
}

VyLib::IntRect CZOLTMap::ScreenRectToMap(const VyLib::IntRect& r) const
{
    const VyLib::IntPos a = ScreenToMap(r.left, r.top);
    const VyLib::IntPos b = ScreenToMap(r.right, r.bottom);
    return VyLib::IntRect(a.x, a.y, b.x, b.y);
}

void CZOLTMap::SetViewCentre(int32_t x, int32_t y, bool clamp)
{
    const int32_t viewWidth = m_viewport.right - m_viewport.left;
    const int32_t viewHeight = m_viewport.bottom - m_viewport.top;
    const int32_t halfW = viewWidth / 2;
    const int32_t halfH = viewHeight / 2;
    if (clamp) {
        if (viewWidth > m_pixelWidth)
            x = m_pixelWidth / 2;
        else if (x - halfW < 0)
            x = halfW;
        else if (x + halfW > m_pixelWidth)
            x = m_pixelWidth - halfW;
        if (viewHeight > m_pixelHeight)
            y = m_pixelHeight / 2;
        else if (y - halfH < 0)
            y = halfH;
        else if (y + halfH > m_pixelHeight)
            y = m_pixelHeight - halfH;
    }
    m_viewCentre = VyLib::IntPos(x, y);
    m_visible = VyLib::IntRect(x - halfW, y - halfH, x + halfW, y + halfH);
    RebuildVisibleTiles(x, y);
}

void CZOLTMap::SetViewAngle(float degrees)
{
    // The literal below (not a full-precision pi) is what the maps' angles were tuned with.
    m_sinAngle = std::sin(degrees * 3.1415926536f / 180.0f);
    m_invSinAngle = 1.0f / m_sinAngle;
    m_invSinAngleSquared = m_invSinAngle * m_invSinAngle;
}

int32_t CZOLTMap::DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b) const
{
    const int32_t dx = a.x - b.x;
    const int32_t dy = a.y - b.y;
    return dx * dx + static_cast<int32_t>(static_cast<float>(dy) * m_invSinAngleSquared * static_cast<float>(dy));
}

float CZOLTMap::DirectionAngle(const VyLib::IntPos& a, const VyLib::IntPos& b) const
{
    return std::atan2(static_cast<float>(b.y - a.y) * m_invSinAngle, static_cast<float>(a.x - b.x));
}

float CZOLTMap::ScreenToGroundAngle(int direction) const
{
    const float t = static_cast<float>(direction - 2) * 0.7853982f;
    return std::atan2(std::sin(t) * m_invSinAngle, std::cos(t));
}

float CZOLTMap::GroundToScreenAngle(float angle) const
{
    return std::atan2(std::sin(angle) * m_sinAngle, std::cos(angle));
}
