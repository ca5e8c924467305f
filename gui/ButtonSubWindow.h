// CButtonSubWindow: an image button with four states (0 normal, 1 hover,
// 2 down, 3 disabled) and an optional centred black text.
//
// It owns the four handlers it subscribes to its own lists (paint, press,
// move, release) and removes exactly those in its destructor. It tests the
// pointer itself (it captures mouse events outside its rectangle), so a
// release inside is a click wherever the press was. Nothing reacts in
// state 3. Images are looked up by name in the image set when the button is
// created; a missing one draws nothing.
#pragma once
#include <cstdint>
#include <string>

#include "gui/VyWindow.h"

struct ImageRecord;

class CButtonSubWindow : public CVyWindow {
public:
    enum State : int32_t { kNormal = 0, kHover = 1, kDown = 2, kDisabled = 3 };

    CButtonSubWindow() = default;
    CButtonSubWindow(const std::string& name, const std::string& defaultImage, const std::string& hoverImage,
                     const std::string& downImage, int32_t x, int32_t y, bool visible,
                     const std::string& imageSet = "Default");
    CButtonSubWindow(const std::string& name, const std::string& defaultImage, const std::string& hoverImage,
                     const std::string& downImage, const VyLib::IntRect& rect, bool visible,
                     const std::string& imageSet = "Default");
    ~CButtonSubWindow() override;

    void OnUpdate(uint32_t time) override;
    bool SetProperty(const std::string& name, const std::string& value) override;
    bool BindEvent(const std::string& eventName, VyEventHandlerBase<VyEventArg>* handler) override;
    void OnCreate() override;

    void SetStateImage(int32_t state, const std::string& imageName, const std::string& imageSet);
    void SetEnabled(bool enabled);
    void SetState(int32_t state) { m_state = state; }
    int32_t GetState() const { return m_state; }
    const ImageRecord* GetDefaultImage() const { return m_defaultImage; }
    // The names the images were looked up by (the layout editor writes them back).
    const std::string& GetDefaultImageName() const { return m_defaultImageName; }
    const std::string& GetHoverImageName() const { return m_hoverImageName; }
    const std::string& GetDownImageName() const { return m_downImageName; }
    const std::string& GetImageSetName() const { return m_imageSetName; }
    const ImageRecord* GetStateImage() const;
    // The tint the state draws with (grey for a disabled button without its own image).
    uint32_t GetDrawColor() const;
    void SetColor(uint32_t colour) { m_color = colour; }
    void SetWindowText(const std::string& text) { m_windowText = text; }
    const std::string& GetWindowText() const { return m_windowText; }

    EventHandlerList<VyEventArg> buttonClickEvent;
    EventHandlerList<VyEventArg> buttonPressEvent;
    EventHandlerList<VyEventArg> buttonHoverEvent;
    EventHandlerList<VyEventArg> buttonLeaveEvent;
    EventHandlerList<VyEventArg> buttonHoverForAWhileEvent;

    static constexpr uint32_t kHoverForAWhileTime = 1000;

private:
    void Setup(const std::string& name, const std::string& defaultImage, const std::string& hoverImage,
               const std::string& downImage, bool visible, const std::string& imageSet);
    void OnPaint(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnMove(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    bool IsInside() const;

    std::string m_windowText;
    std::string m_defaultImageName;
    std::string m_hoverImageName;
    std::string m_downImageName;
    std::string m_disableImageName;
    std::string m_imageSetName = "Default";
    const ImageRecord* m_defaultImage = nullptr;
    const ImageRecord* m_hoverImage = nullptr;
    const ImageRecord* m_downImage = nullptr;
    const ImageRecord* m_disableImage = nullptr;
    int32_t m_state = kNormal;
    uint32_t m_color = 0xffffffff;
    uint32_t m_hoverStart = 0;   // game time; 0 = none or already reported
    bool m_subscribed = false;
};
