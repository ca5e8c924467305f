/*
 * Draws a scaled picture of the current map with icons for roles and open connections, under a bar
 * with the map's name, and lets the player expand, hide and zoom it. LoadMapSprite binds the map;
 * until then layout, painting and hover have no map to work on. UpdateLayout sets the area on the
 * screen and, through ApplyZoom, the scale; UpdatePlacement needs both to compute the picture's
 * rectangle, so it runs after them and again on updates while the picture is shown. Painting and
 * the mouse handler convert between map and screen with that same scale and rectangle.
 */
#include "game/windows/minimap/GameMiniMap.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/windows/WindowSound.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ImageFrame.h"
#include "gui/ScreenPlacement.h"

namespace {

constexpr int32_t kExpandSound = 3068, kHideSound = 3069, kZoomInSound = 3070, kZoomOutSound = 3071;
// Indexed by a role's side, so the order must match the values 0 to 2 that DrawRoleIcons accepts.
constexpr const char* kRoleIconNames[3] = {"MinimapRoleIconNPC", "MinimapRoleIconMain", "MinimapRoleIconEnemy"};
constexpr int32_t kDrawLayer = 4;

// Touching edges count.
bool RectsOverlap(const VyLib::IntRect& a, const VyLib::IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Half-open: left and top inclusive.
bool InHalfOpen(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// The hover and pressed images follow from the base name: MinimapZoomInBtn also needs
// MinimapZoomInBtnHover and MinimapZoomInBtnDown. The destructor deletes the buttons made here.
CButtonSubWindow* MakeButton(const char* name, const std::string& image)
{
    return new CButtonSubWindow(name, image, image + "Hover", image + "Down", 0, 0, false, "Default");
}

} // namespace

CGameMiniMap::CGameMiniMap(CMiniMapHost* host) : m_host(host)
{
    SetAcceptFocus(false);
    // OnScreenResize gives the window an empty rectangle, so the mouse is outside it and has to be
    // asked for; the hover tests depend on that.
    SetCaptureMouseOutside(true);
    m_zoomInButton = MakeButton("MinimapZoomIn", "MinimapZoomInBtn");
    m_zoomOutButton = MakeButton("MinimapZoomOut", "MinimapZoomOutBtn");
    m_expandButton = new CButtonSubWindow("MinimapResize", "AddSkillPointBtn", "AddSkillPointBtnHover",
                                          "AddSkillPointBtnDown", 0, 0, true, "Default");
    m_hideButton = MakeButton("MinimapHide", "MiniMapHideBtn");
    m_frame = std::make_unique<CImageFrame>("MinimapFrame", 1);
    for (CButtonSubWindow* button : {m_zoomInButton, m_zoomOutButton, m_expandButton, m_hideButton}) {
        AddChild(button, false);
        // The button's own press list: it hears presses anywhere, being
        // the one that tests whether the pointer is on it.
        AddEventHandler(button->buttonPressEvent, this, &CGameMiniMap::OnButtonPress);
    }
    AddEventHandler(m_expandButton->buttonClickEvent, this, &CGameMiniMap::OnExpandClick);
    AddEventHandler(m_hideButton->buttonClickEvent, this, &CGameMiniMap::OnHideClick);
    AddEventHandler(m_zoomInButton->buttonClickEvent, this, &CGameMiniMap::OnZoomInClick);
    AddEventHandler(m_zoomOutButton->buttonClickEvent, this, &CGameMiniMap::OnZoomOutClick);
    if (const CGraphicsManager* graphics = GetGraphicsManager()) {
        for (int32_t side = 0; side < 3; ++side) m_roleIcons[side] = graphics->FindImage(kRoleIconNames[side]);
        m_connectionIcon = graphics->FindImage("MinimapCnn");
    }
    AddEventHandler(paintEvent, this, &CGameMiniMap::OnPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameMiniMap::OnMouseMove);
    const VyLib::IntPos size = ScreenSize();
    // Comes last because the layout moves the buttons, which must exist by now. With no map bound
    // yet, ApplyZoom returns without touching the scale.
    OnScreenResize(size.x, size.y);
}

// Each button leaves the child list before it is deleted, so the list never holds a dangling
// pointer. The sprite is also taken out of the graphics manager, if that still exists.
CGameMiniMap::~CGameMiniMap()
{
    for (CButtonSubWindow* button : {m_zoomInButton, m_zoomOutButton, m_expandButton, m_hideButton}) {
        RemoveChild(button);
        delete button;
    }
    if (m_mapSprite)
        if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->RemoveSprite(m_mapSprite);
}

// The expand button's x is added to the screen width, so it counts from the right edge and follows
// it when the resolution changes.
void CGameMiniMap::OnScreenResize(int32_t width, int32_t height)
{
    CVyWindow::OnScreenResize(width, height);
    SetRect(VyLib::IntRect());
    const VyLib::IntPos expand = UIPosition(kExpandPosition);
    m_expandButton->MoveTo(width + expand.x, expand.y);
    UpdateLayout();
}

// While the picture is not shown, the area keeps its last value and the buttons are placed by
// that. Both zoom buttons get the same spot, as one replaces the other. ApplyZoom comes last
// because it reads the area's size.
void CGameMiniMap::UpdateLayout()
{
    if (m_shown) {
        const VyLib::IntPos bar = UIPosition(kBarPosition), size = UIPosition(kAreaSizePosition),
                            offset = UIPosition(kAreaOffsetPosition);
        const int32_t left = bar.x + ScreenSize().x + offset.x, top = bar.y + offset.y;
        m_mapArea = VyLib::IntRect(left, top, left + size.x, top + size.y);
    }
    const VyLib::IntPos hide = UIPosition(kHidePosition), zoom = UIPosition(kZoomPosition);
    m_hideButton->MoveTo(hide.x + m_mapArea.right, hide.y + m_mapArea.bottom);
    m_zoomInButton->MoveTo(zoom.x + m_mapArea.right, zoom.y + m_mapArea.bottom);
    m_zoomOutButton->MoveTo(zoom.x + m_mapArea.right, zoom.y + m_mapArea.bottom);
    ApplyZoom();
}

// m_mapScale is the number of map pixels per minimap pixel. Zoomed out takes the larger ratio, so
// the whole map fits; zoomed in takes the smaller one, up to kMaxZoomedInScale, so the picture
// covers the area. A 4000x2000 map in a 200x200 area has ratios 20 and 10: scale 20 gives 200x100,
// and scale 10, if the cap allows it, 400x200.
void CGameMiniMap::ApplyZoom()
{
    if (!m_boundMap.key) return;
    const float w = static_cast<float>(m_mapArea.Width()), h = static_cast<float>(m_mapArea.Height());
    if (w <= 0.0f || h <= 0.0f) return;
    const float rx = static_cast<float>(m_boundMap.width) / w, ry = static_cast<float>(m_boundMap.height) / h;
    if (m_zoomedOut) {
        m_mapScale = std::max(rx, ry);
        // The buttons are swapped only while expanded, since collapsing hides both; SetExpanded
        // picks the right one again from m_zoomedOut.
        if (m_expanded) {
            m_zoomOutButton->Show(false, 0);
            m_zoomInButton->Show(true, 0);
        }
    } else {
        m_mapScale = std::min(std::min(rx, ry), kMaxZoomedInScale);
        if (m_expanded) {
            m_zoomInButton->Show(false, 0);
            m_zoomOutButton->Show(true, 0);
        }
    }
    // A map smaller than a pixel per pixel would divide by nothing below.
    if (!(m_mapScale > 0.0f)) m_mapScale = 1.0f;
}

// Each axis is handled alone. A picture smaller than the area is centred in it; a larger one
// scrolls with the view centre and stops flush at the map's edges, so no empty strip appears.
void CGameMiniMap::UpdatePlacement()
{
    if (!m_boundMap.key || !m_host) return;
    const int32_t w = m_mapArea.Width(), h = m_mapArea.Height();
    const int32_t n = static_cast<int32_t>(static_cast<float>(m_boundMap.width) / m_mapScale);
    const int32_t m = static_cast<int32_t>(static_cast<float>(m_boundMap.height) / m_mapScale);
    const VyLib::IntPos centre = m_host->MapToScreen(m_host->GetViewCentre());
    int32_t left, top;
    if (n > w) {
        // h2 is half the area in map pixels, and low and high are the map positions at its two
        // ends. If screen and map differ by a plain shift, a 4000 wide map at scale 10 (n = 400)
        // in a 200 wide area has h2 = 1000; a view centre at 1500 gives low 500 and moves the
        // picture left by 500 * 400 / 4000 = 50. The centre then lies at 150 - 50 = 100, the
        // middle. The product is taken in 64 bits against overflow.
        const int32_t h2 = static_cast<int32_t>((w / 2) * m_mapScale);
        const int32_t low = m_host->ScreenToMap(VyLib::IntPos(centre.x - h2, 0)).x;
        const int32_t high = m_host->ScreenToMap(VyLib::IntPos(centre.x + h2, 0)).x;
        if (low < 0)
            left = m_mapArea.left;
        else if (high > m_boundMap.width)
            left = m_mapArea.right - n;
        else
            left = m_mapArea.left - static_cast<int32_t>(static_cast<int64_t>(low) * n / m_boundMap.width);
    } else {
        left = (w - n) / 2 + m_mapArea.left;
    }
    if (m > h) {
        const int32_t h2 = static_cast<int32_t>((h / 2) * m_mapScale);
        const int32_t low = m_host->ScreenToMap(VyLib::IntPos(0, centre.y - h2)).y;
        const int32_t high = m_host->ScreenToMap(VyLib::IntPos(0, centre.y + h2)).y;
        if (low < 0)
            top = m_mapArea.top;
        else if (high > m_boundMap.height)
            top = m_mapArea.bottom - m;
        else
            top = m_mapArea.top - static_cast<int32_t>(static_cast<int64_t>(low) * m / m_boundMap.height);
    } else {
        top = (h - m) / 2 + m_mapArea.top;
    }
    m_mapRect = VyLib::IntRect(left, top, left + n, top + m);
}

// The reverse of the pointer conversion in OnMouseMove. At scale 10, map x = 1500 lies 150 pixels
// right of the picture's left edge, which itself may be outside the area.
VyLib::IntPos CGameMiniMap::MapToMiniMap(const VyLib::IntPos& point) const
{
    return VyLib::IntPos(static_cast<int32_t>(point.x / m_mapScale) + m_mapRect.left,
                         static_cast<int32_t>(point.y / m_mapScale) + m_mapRect.top);
}

bool CGameMiniMap::BoundIsCurrent() const
{
    MiniMapInfo current;
    return m_host && m_boundMap.key && m_host->GetCurrentMap(current) && current.key == m_boundMap.key;
}

// Repeated calls do nothing. m_expanded and m_shown are set before UpdateLayout, which reads
// m_shown and whose ApplyZoom reads m_expanded. Collapsing leaves m_shown alone: the picture stays
// until a mouse move outside the bar's strip clears it.
void CGameMiniMap::SetExpanded(bool expanded)
{
    if (expanded) {
        if (m_expanded) return;
        m_expanded = true;
        m_shown = true;
        if (BoundIsCurrent()) {
            UpdateLayout();
            UpdatePlacement();
        }
        m_hideButton->Show(true, 0);
        (m_zoomedOut ? m_zoomInButton : m_zoomOutButton)->Show(true, 0);
        return;
    }
    if (!m_expanded) return;
    m_expanded = false;
    for (CButtonSubWindow* button : {m_hideButton, m_zoomInButton, m_zoomOutButton}) button->Show(false, 0);
}

// Releases the old sprite first, even if no new map follows; the binding is then emptied, which
// stops placement and drawing. Otherwise the binding must be set before UpdateLayout, because
// ApplyZoom and UpdatePlacement do nothing without a key.
void CGameMiniMap::LoadMapSprite()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (m_mapSprite && graphics) graphics->RemoveSprite(m_mapSprite);
    m_mapSprite.reset();
    MiniMapInfo map;
    if (!m_host || !m_host->GetCurrentMap(map)) {
        m_boundMap = MiniMapInfo();
        return;
    }
    if (graphics) m_mapSprite = graphics->CreateSprite(map.mapName + "miniMap.Sprite", false, 0);
    m_boundMap = map;
    UpdateLayout();
    UpdatePlacement();
}

void CGameMiniMap::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (m_shown && m_mapSprite && m_boundMap.key) UpdatePlacement();
}

// While expanded, the picture changes its alpha when the pointer comes within 20 pixels, and an
// open connection under it shows its destination. While collapsed, hovering the strip around the
// bar shows the picture for as long as the pointer stays there. Paths that find no name reach the
// clear at the end.
void CGameMiniMap::OnMouseMove(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t x = arg->x, y = arg->y;
    if (m_shown && m_expanded) {
        const VyLib::IntRect& a = m_mapArea;
        m_hoverAlpha = InHalfOpen(x, y, a.left - 20, a.top - 20, a.right + 20, a.bottom + 20) ? kHoverAlpha : 255;
        MiniMapInfo current;
        const bool locked = !m_host || !m_host->GetCurrentMap(current) || current.locked;
        if (InHalfOpen(x, y, a.left, a.top, a.right, a.bottom) && !locked && m_boundMap.key) {
            m_hoverPoint = VyLib::IntPos(x, y);
            // The pointer becomes a square of one minimap pixel in map units: 100 pixels from the
            // picture's left at scale 10 gives 1000 to 1010. A single point could miss narrow
            // triggers.
            const int32_t mx = static_cast<int32_t>((x - m_mapRect.left) * m_mapScale);
            const int32_t my = static_cast<int32_t>((y - m_mapRect.top) * m_mapScale);
            const int32_t side = static_cast<int32_t>(m_mapScale);
            const VyLib::IntRect square(mx, my, mx + side, my + side);
            for (const MiniMapConnection& connection : m_host->GetConnections()) {
                if (!RectsOverlap(connection.trigger, square)) continue;
                // A closed connection ends the search, so no name is shown even if an open one
                // further on overlaps too.
                if (!connection.open) break;
                m_hoverText = connection.destination;
                if (m_hoverText.empty()) return;
                const CGraphicsManager* graphics = GetGraphicsManager();
                const int32_t half = graphics ? graphics->MeasureText(m_hoverText.c_str()) / 2 : 0;
                const int32_t width = ScreenSize().x;
                // Keeps half the text's width free to the right: on a 1024 wide screen a 100 pixel
                // name is drawn at x = 974 at most.
                if (m_hoverPoint.x >= width - half) m_hoverPoint.x = width - half;
                return;
            }
        }
    } else {
        if (!m_expanded) {
            const VyLib::IntPos p = UIPosition(kBarPosition);
            const int32_t width = ScreenSize().x;
            if (InHalfOpen(x, y, p.x + width - 15, p.y - 10, width + 10, p.y + 45)) {
                if (!m_shown) {
                    m_shown = true;
                    UpdateLayout();
                    UpdatePlacement();
                }
            } else {
                m_shown = false;
            }
        }
        m_hoverAlpha = 255;
    }
    m_hoverText.clear();
}

bool CGameMiniMap::Covers(int32_t x, int32_t y) const
{
    for (const CVyWindow* button : GetChildren())
        if (button->IsVisible() && PointInRect(x, y, button->GetAbsRect())) return true;
    // The bar and the picture, as the paint handler draws them.
    MiniMapInfo current;
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_host || !m_boundMap.key || !m_host->GetCurrentMap(current)) return false;
    if (const ImageRecord* bar = graphics->FindImage("MiniMapSiteDescBar")) {
        const VyLib::IntPos at = UIPosition(kBarPosition).Offset(ScreenSize().x + bar->offsetX, bar->offsetY);
        if (InHalfOpen(x, y, at.x, at.y, at.x + bar->GetWidth(), at.y + bar->GetHeight())) return true;
    }
    if (!m_shown || !m_mapSprite) return false;
    // These positions are pairs of margins, not points: mx holds left and right, my top and
    // bottom. OnPaint builds the frame from the same values, so the two must change together.
    const VyLib::IntPos mx = UIPosition(kFrameMarginXPosition), my = UIPosition(kFrameMarginYPosition);
    return InHalfOpen(x, y, m_mapArea.left - mx.x, m_mapArea.top - my.x, m_mapArea.right + mx.y,
                      m_mapArea.bottom + my.y);
}

void CGameMiniMap::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    MiniMapInfo current;
    if (!graphics || !m_host || !m_host->GetCurrentMap(current)) return;
    graphics->SetDrawLayer(kDrawLayer);
    if (!m_boundMap.key) return;
    const VyLib::IntPos bar = UIPosition(kBarPosition).Offset(ScreenSize().x, 0);
    graphics->DrawImageByName("MiniMapSiteDescBar", bar.x, bar.y, 0xffffffff);
    graphics->DrawStyledText(kNameStyle, bar.x - 10, bar.y - 7, m_boundMap.displayName.c_str());
    if (m_shown && m_mapSprite) {
        const VyLib::IntPos mx = UIPosition(kFrameMarginXPosition), my = UIPosition(kFrameMarginYPosition);
        const VyLib::IntRect frame(m_mapArea.left - mx.x, m_mapArea.top - my.x, m_mapArea.right + mx.y,
                                   m_mapArea.bottom + my.y);
        // The hover alpha is pushed only while the window itself is not fading. The result is kept
        // so that the pop below matches the push.
        const bool pushed = m_fadeDuration <= 0;
        if (pushed) graphics->PushAlpha(static_cast<float>(m_hoverAlpha) / 255.0f);
        m_frame->Draw(frame, 0xffffffff, 100, 4);
        // A zoomed-in picture is larger than the area, so it and its icons are cut here. The clip
        // is lifted again before the hover name, which may reach beyond the area.
        graphics->SetClipRect(&m_mapArea);
        graphics->DrawSpriteInRect(m_mapSprite.get(), m_mapRect, 0xffffffff);
        if (!current.locked) DrawConnections();
        DrawRoleIcons();
        graphics->SetClipRect(nullptr);
        if (pushed) graphics->PopAlpha();
    }
    if (!m_hoverText.empty())
        graphics->DrawStyledText(kHoverNameStyle, m_hoverPoint.x, m_hoverPoint.y, m_hoverText.c_str());
}

void CGameMiniMap::DrawConnections() const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!m_connectionIcon || !graphics) return;
    for (const MiniMapConnection& connection : m_host->GetConnections()) {
        if (!connection.open) continue;
        const VyLib::IntRect& t = connection.trigger;
        // The icon marks the middle of the trigger: 1000 to 1200 gives 1100, at scale 10 110
        // pixels into the picture.
        const VyLib::IntPos at = MapToMiniMap(VyLib::IntPos((t.left + t.right) / 2, (t.top + t.bottom) / 2));
        graphics->DrawImage(m_connectionIcon, at.x - m_connectionIcon->GetWidth() / 2,
                            at.y - m_connectionIcon->GetHeight() / 2, 0xffffffff);
    }
}

void CGameMiniMap::DrawRoleIcons() const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    for (const MiniMapRole& role : m_host->GetVisibleRoles()) {
        // Guards the index into the three icons; an icon that was not found is skipped as well.
        if (role.side < 0 || role.side > 2) continue;
        const ImageRecord* icon = m_roleIcons[role.side];
        if (!icon) continue;
        const VyLib::IntPos at = MapToMiniMap(role.position);
        // Clamped so that a value outside 0 to 1 cannot spill into the colour bits: 0.5 gives 127
        // and the colour 0x7fffffff.
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(role.alpha * 255.0f), 0, 255));
        graphics->DrawImage(icon, at.x - icon->GetWidth() / 2, at.y - icon->GetHeight() / 2,
                            (alpha << 24) | 0x00ffffffu);
    }
}

// Shared by all four buttons: a press drops any drag under way and is not passed on.
void CGameMiniMap::OnButtonPress(VyEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (arg) arg->continueFlag = false;
}

void CGameMiniMap::OnExpandClick(VyEventArg*)
{
    SetExpanded(true);
    PlayWindowSound(kExpandSound);
}

void CGameMiniMap::OnHideClick(VyEventArg*)
{
    SetExpanded(false);
    PlayWindowSound(kHideSound);
}

// ApplyZoom changes the scale and swaps the buttons; the picture's rectangle follows in the next
// OnUpdate.
void CGameMiniMap::OnZoomInClick(VyEventArg*)
{
    m_zoomedOut = false;
    ApplyZoom();
    PlayWindowSound(kZoomInSound);
}

void CGameMiniMap::OnZoomOutClick(VyEventArg*)
{
    m_zoomedOut = true;
    ApplyZoom();
    PlayWindowSound(kZoomOutSound);
}
