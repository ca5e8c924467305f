// CGameMissionWindow: the quest log, page 6 of the main menu. Two lists side
// by side: the missions not yet paid (solved ones included), newest taken
// first, and the paid ones, most recently paid first. Each list
// (CMissionChildWindow) has three tabs (story, side story, all), a scroll
// bar and entries of rich text behind an icon; missions of type 2 and 4
// never show. The lists are rebuilt from the mission manager each time the
// window is shown; each keeps its tab between showings.
//
// The window owns its two lists; a list owns its tabs and scroll bar.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/RichTextBoard.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CScrollBarSubWindow;

// The entry texts of the two lists.
namespace CMissionWindow {
// "[big]" title "[/big] [br]" (with a title), the description, "[br]" and
// the objective line (with one); empty for a code that is not taken.
std::string FullMissionText(int32_t code);
// The title and "[br]" (with a title), then the description.
std::string ShortMissionText(int32_t code);
} // namespace CMissionWindow

class CMissionChildWindow : public CVyWindow {
public:
    enum Tab : int32_t { kStoryTab = 0, kSideStoryTab = 1, kAllTab = 2, kTabCount = 3 };
    static constexpr int32_t kTabSound = 3055;
    static constexpr int32_t kEntryGap = 4;
    static constexpr size_t kReserved = 100;
    using TextFunction = std::function<std::string(int32_t code)>;
    using ColourFunction = std::function<uint32_t(int32_t code)>;
    using Order = std::function<bool(int32_t a, int32_t b)>;

    CMissionChildWindow(const std::string& name, TextFunction text, ColourFunction colour);
    ~CMissionChildWindow() override;

    // Gives the list's screen rectangle to the scroll bar for its wheel.
    void OnUpdate(uint32_t time) override;

    void Clear();
    void AddMission(int32_t code);
    // Sorts the codes, rebuilds texts and colours in that order, applies the tab.
    void Rebuild(const Order& order);
    // A tab click: the tab becomes current, the list is filtered again.
    void SetTab(int32_t index);
    void ApplyTab();
    void UpdateScrollRange();

    int32_t GetCurrentTab() const { return m_tab; }
    const std::vector<int32_t>& GetCodes() const { return m_codes; }
    const std::vector<int32_t>& GetVisible() const { return m_visible; }
    const std::vector<std::string>& GetTexts() const { return m_texts; }
    CButtonSubWindow* GetTabButton(int32_t index) const
    {
        return index >= 0 && index < kTabCount ? m_tabs[index] : nullptr;
    }
    CScrollBarSubWindow* GetScrollBar() const { return m_scrollBar; }
    const VyLib::IntRect& GetListRect() const { return m_listRect; }

private:
    void OnPaint(VyEventArg* arg);
    void OnTabClick(VyEventArg* arg);
    // The wheel over the list (the bar takes it over itself): a negative
    // value scrolls one entry down, any other one up.
    void OnWheel(VyMouseEventArg* arg);
    // Height of an entry's text laid into the list's width.
    int32_t EntryHeight(size_t entry);

    CButtonSubWindow* m_tabs[kTabCount] = {};
    CScrollBarSubWindow* m_scrollBar = nullptr;
    CRichTextBoard m_board;
    std::string m_name;
    VyLib::IntRect m_listRect;
    int32_t m_tab = kAllTab;
    std::vector<int32_t> m_visible;
    std::vector<int32_t> m_codes;
    std::vector<std::string> m_texts;
    std::vector<uint32_t> m_colours;
    TextFunction m_text;
    ColourFunction m_colour;
};

class CGameMissionWindow : public CVyWindow {
public:
    CGameMissionWindow();
    ~CGameMissionWindow() override;

    void OnUpdate(uint32_t) override {}

    // Both lists filled again from the taken missions.
    void Refresh();
    CMissionChildWindow* GetIncompleteList() const { return m_incomplete; }
    CMissionChildWindow* GetCompletedList() const { return m_completed; }

private:
    void OnPaint(VyEventArg* arg);
    void OnShowWindow(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);

    CMissionChildWindow* m_incomplete = nullptr;
    CMissionChildWindow* m_completed = nullptr;
};
