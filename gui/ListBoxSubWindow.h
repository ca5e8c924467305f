// CListBoxSubWindow: text rows with one selected row and a scroll bar that
// shows when the rows do not fit.
//
// Every change of the rows and every resize lays the box out again and
// scrolls back to the top. A left press on a row other than the selected
// one selects it and fires the selection list (param = the row); a press
// below the last row does nothing. It owns its board and deletes its scroll
// bar.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/VyWindow.h"

class CImageFrame;
class CScrollBarSubWindow;

class CListBoxSubWindow : public CVyWindow {
public:
    CListBoxSubWindow();
    ~CListBoxSubWindow() override;

    void AddItem(const std::string& text, int32_t data);
    void RemoveItem(int32_t index);
    void Clear();
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    // An index outside the rows clears the selection; no event fires.
    void SetSelectedIndex(int32_t index);
    // Empty text and 0 without a selection.
    std::string GetSelectedText() const;
    int32_t GetSelectedData() const;
    void SetRowHeight(int32_t height);
    void SetItem(const std::string& text, int32_t data, int32_t index);
    std::string GetItemText(int32_t index) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    CScrollBarSubWindow* GetScrollBar() const { return m_scrollBar; }

    EventHandlerList<VyEventArg> selectionEvent;

private:
    struct Item {
        std::string text;
        int32_t data = 0;
    };

    void Layout();
    void OnResize(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnPaint(VyEventArg* arg);
    bool ScrollBarShown() const;

    CImageFrame* m_frame = nullptr;   // owned
    CScrollBarSubWindow* m_scrollBar = nullptr;
    int32_t m_rowHeight = 20;
    int32_t m_selectedIndex = -1;
    std::vector<Item> m_items;
};
