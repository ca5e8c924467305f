// CScrollBarSubWindow: a vertical scroll bar of an up button, a down button
// and a thumb between them.
//
// It owns its three parts (children it deletes itself) and keeps the
// position within [min, max] for every step it takes (SetPosition alone
// does not clamp). It fires no event: its users read the position every
// frame. A bar never laid out (track length 0) ignores thumb drags.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CImageFrame;

class CScrollBarSubWindow : public CVyWindow {
public:
    CScrollBarSubWindow();
    // Default, hover and down image names of the up button, the down button
    // and the thumb; the frame's image prefix; the parts' image set.
    CScrollBarSubWindow(const std::string upImages[3], const std::string downImages[3],
                        const std::string thumbImages[3], const std::string& framePrefix,
                        const std::string& imageSet);
    ~CScrollBarSubWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetRange(int32_t minValue, int32_t maxValue)
    {
        m_minValue = minValue;
        m_maxValue = maxValue;
    }
    void SetPosition(int32_t value) { m_position = value; }
    int32_t GetPosition() const { return m_position; }
    void SetPageStep(int32_t step) { m_pageStep = step; }
    int32_t GetPageStep() const { return m_pageStep; }
    void SetLineStep(int32_t step) { m_lineStep = step; }
    void SetWheelRect(const VyLib::IntRect& rect) { m_wheelRect = rect; }
    int32_t GetTrackLength() const { return m_trackLength; }
    bool IsDragging() const { return m_dragging; }

    bool LineUp();
    bool LineDown();
    bool PageUp();
    bool PageDown();

    CButtonSubWindow* GetUpButton() const { return m_upButton; }
    CButtonSubWindow* GetDownButton() const { return m_downButton; }
    CButtonSubWindow* GetThumb() const { return m_thumb; }

    // The position a thumb drag gives: the pointer's travel scaled from the
    // track to the range, clamped; the start position when there is no track.
    static int32_t DragPosition(int32_t pointerY, int32_t dragStartY, int32_t dragStartPosition, int32_t minValue,
                                int32_t maxValue, int32_t trackLength);
    // The thumb's top relative to the bar.
    static int32_t ThumbTop(int32_t upHeight, int32_t position, int32_t minValue, int32_t maxValue,
                            int32_t trackLength);

private:
    void Build(const std::string upImages[3], const std::string downImages[3], const std::string thumbImages[3],
               const std::string& imageSet);
    void OnLayout(VyEventArg* arg);
    void OnFramePaint(VyEventArg* arg);
    void OnDrag(VyMouseEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnDragEnd(VyMouseEventArg* arg);
    void OnWheel(VyMouseEventArg* arg);
    void OnPartClick(VyEventArg* arg);
    int32_t PartWidth(const CButtonSubWindow* part) const;
    int32_t PartHeight(const CButtonSubWindow* part) const;

    CButtonSubWindow* m_upButton = nullptr;
    CButtonSubWindow* m_downButton = nullptr;
    CButtonSubWindow* m_thumb = nullptr;
    int32_t m_minValue = 0;
    int32_t m_maxValue = 100;
    int32_t m_pageStep = 10;
    int32_t m_lineStep = 1;
    int32_t m_position = 0;
    int32_t m_trackLength = 0;
    bool m_dragging = false;
    int32_t m_dragStartY = 0;
    int32_t m_dragStartPosition = 0;
    CImageFrame* m_frame = nullptr;   // owned
    VyLib::IntRect m_wheelRect{0, 0, 2048, 2048};
};
