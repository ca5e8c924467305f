// CGameMiniMap: the top-right corner of a running game. A bar names the
// current map; expanded, a scaled picture of the map shows an icon per
// visible role (by side), an icon per connection that leads somewhere now
// and the destination's name under the mouse. Collapsed, pointing at the
// bar peeks at the picture until the mouse leaves. Four buttons: expand,
// hide, zoom in (the map fills the area, at most 10 map pixels per minimap
// pixel) and zoom out (the whole map fits).
//
// The window's own rectangle is empty: it places its pieces in screen
// coordinates and hears every mouse move. It reads the game only through
// its host; the game window tells it each new map (LoadMapSprite). It owns
// its buttons, the frame painter and its sprite handle. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"
#include "game/windows/minimap/MiniMapHost.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CImageFrame;
class CSpriteAnim;
struct ImageRecord;

class CGameMiniMap : public CVyWindow {
public:
    static constexpr int32_t kBarPosition = 250, kExpandPosition = 251, kHidePosition = 252;
    static constexpr int32_t kAreaSizePosition = 253, kAreaOffsetPosition = 254;
    static constexpr int32_t kFrameMarginXPosition = 257, kFrameMarginYPosition = 258, kZoomPosition = 259;
    static constexpr float kMaxZoomedInScale = 10.0f;
    static constexpr int32_t kHoverAlpha = 96;
    static constexpr int32_t kNameStyle = 230, kHoverNameStyle = 231;

    explicit CGameMiniMap(CMiniMapHost* host);
    ~CGameMiniMap() override;

    void OnScreenResize(int32_t width, int32_t height) override;
    void OnUpdate(uint32_t time) override;

    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    // The host's current map becomes the one shown.
    void LoadMapSprite();
    const void* GetBoundMap() const { return m_boundMap.key; }

    bool IsShown() const { return m_shown; }
    bool IsZoomedOut() const { return m_zoomedOut; }
    float GetMapScale() const { return m_mapScale; }
    const VyLib::IntRect& GetMapArea() const { return m_mapArea; }
    const VyLib::IntRect& GetMapRect() const { return m_mapRect; }
    int32_t GetHoverAlpha() const { return m_hoverAlpha; }
    const std::string& GetHoverText() const { return m_hoverText; }
    const VyLib::IntPos& GetHoverPoint() const { return m_hoverPoint; }
    CButtonSubWindow* GetExpandButton() const { return m_expandButton; }
    CButtonSubWindow* GetHideButton() const { return m_hideButton; }
    CButtonSubWindow* GetZoomInButton() const { return m_zoomInButton; }
    CButtonSubWindow* GetZoomOutButton() const { return m_zoomOutButton; }
    // The screen point lies on what it draws, which stands over the game
    // beneath: the name bar, the picture with its frame while it shows, and
    // its shown buttons.
    bool Covers(int32_t x, int32_t y) const;
    // Where a map point lies on the screen in the picture shown now.
    VyLib::IntPos MapToMiniMap(const VyLib::IntPos& point) const;

    void UpdateLayout();
    void ApplyZoom();
    void UpdatePlacement();

private:
    void OnPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnButtonPress(VyEventArg* arg);
    void OnExpandClick(VyEventArg* arg);
    void OnHideClick(VyEventArg* arg);
    void OnZoomInClick(VyEventArg* arg);
    void OnZoomOutClick(VyEventArg* arg);
    void DrawConnections() const;
    void DrawRoleIcons() const;
    bool BoundIsCurrent() const;

    CMiniMapHost* m_host;
    CButtonSubWindow* m_zoomInButton = nullptr;
    CButtonSubWindow* m_zoomOutButton = nullptr;
    CButtonSubWindow* m_expandButton = nullptr;
    CButtonSubWindow* m_hideButton = nullptr;
    std::unique_ptr<CImageFrame> m_frame;
    MiniMapInfo m_boundMap;   // key null until the first map
    std::shared_ptr<CSpriteAnim> m_mapSprite;
    VyLib::IntRect m_mapArea;
    VyLib::IntPos m_sparePoint;
    VyLib::IntRect m_mapRect;
    const ImageRecord* m_roleIcons[3] = {};   // by side: neutral, the hero's, hostile
    const ImageRecord* m_connectionIcon = nullptr;
    float m_mapScale = kMaxZoomedInScale;
    std::string m_hoverText;
    VyLib::IntPos m_hoverPoint;
    bool m_zoomedOut = false;
    bool m_shown = false;
    bool m_expanded = false;
    int32_t m_hoverAlpha = 255;
};
