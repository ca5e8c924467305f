// CMapAutoDataListWindow: a map-editing panel that lists the automatic data
// rows of a map (the spawn rows that place roles and map objects), sorts
// them by a column head, narrows them by three typed search conditions, and
// lets the user select, activate (double-click) and delete a row.
//
// It reads no table itself: its owner adds, updates and removes rows, calls
// Refresh to show them, and hears the window's four events, each with the
// auto id in the argument's param (sender: the window). A row holds four
// values: auto id (column 0), a value the owner keeps with it (column 1,
// neither shown nor searched), a flag id (column 2) and a data id (column
// 3). The window is 250 by 375 pixels and built in code. Texts are GBK.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CEditBoxSubWindow;
class CImageFrame;
class CListBoxSubWindow;

struct AutoDataRow {
    int32_t autoId = 0;
    int32_t value = 0;
    int32_t flagId = 0;
    int32_t dataId = 0;

    int32_t Column(int32_t column) const;
};

using AutoDataRows = std::map<int32_t, AutoDataRow>;

// One search condition: rows whose value in the column equals the filter's
// value; off while the column is -1.
struct AutoDataFilter {
    const AutoDataRows* rows = nullptr;
    int32_t column = -1;
    int32_t value = 0;

    bool IsActive() const { return column != -1; }
    bool Accepts(const AutoDataRow& row) const { return row.Column(column) == value; }
    // An empty text, or one with a character other than "-0123456789",
    // turns the filter off; otherwise the column and the text's leading
    // number (a lone "-" counts as 0).
    void SetFromText(int32_t textColumn, const std::string& text);
};

// The text of an edit result: the count followed by " roles/objects added."
// when above 0, "Edit done. It cannot be undone." at 0, nothing below.
std::string AutoDataResultText(int32_t count);

class CMapAutoDataListWindow : public CVyWindow {
public:
    CMapAutoDataListWindow();
    ~CMapAutoDataListWindow() override;

    // Once a frame: both buttons enabled with a selection; without one both
    // disabled, and SelectionClearedEvents fires once as they become so.
    void OnUpdate(uint32_t time) override;

    // False when the id exists (or, for the other two, is absent); the list
    // changes only at the next Refresh.
    bool AddRow(int32_t autoId, int32_t value, int32_t flagId, int32_t dataId);
    bool UpdateRow(int32_t autoId, int32_t value, int32_t flagId, int32_t dataId);
    bool RemoveRow(int32_t autoId);
    void ClearRows();
    // Filters, sorts and lists the rows again; the selected row stays
    // selected while it is still listed.
    void Refresh();
    // -1 without a selection.
    int32_t GetSelectedId() const;

    const AutoDataRows& GetRows() const { return m_rows; }
    const std::vector<int32_t>& GetVisibleIds() const { return m_visibleIds; }
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    int32_t GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    const AutoDataFilter& GetFilter(int32_t column) const { return m_filters[static_cast<size_t>(column)]; }
    CListBoxSubWindow* GetList() const { return m_list; }
    CButtonSubWindow* GetAddButton() const { return m_addButton; }
    CButtonSubWindow* GetDeleteButton() const { return m_deleteButton; }
    // The auto-id, flag-id and data-id boxes.
    CEditBoxSubWindow* GetSearchBox(int32_t index) const { return m_searchBoxes[static_cast<size_t>(index)]; }
    // The list line of a row.
    static std::string FormatLine(const AutoDataRow& row);

    EventHandlerList<VyEventArg> RowSelectedEvents;
    EventHandlerList<VyEventArg> RowActivatedEvents;
    EventHandlerList<VyEventArg> RowDeletedEvents;
    EventHandlerList<VyEventArg> SelectionClearedEvents;

    static constexpr int32_t kWidth = 250;
    static constexpr int32_t kHeight = 375;
    static constexpr int32_t kRowHeight = 16;
    static constexpr uint8_t kEnterKey = 28;
    static constexpr uint8_t kPadEnterKey = 156;
    // The column heads' hit boxes, window-relative, for columns 0, 2 and 3.
    static const VyLib::IntRect kHeadBoxes[3];
    static constexpr int32_t kHeadColumns[3] = {0, 2, 3};

private:
    void Draw(VyEventArg* arg);
    void OnLeftButtonPress(VyMouseEventArg* arg);
    void OnListSelect(VyEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnButtonClick(VyEventArg* arg);
    void OnEditKey(VyKeyEventArg* arg);
    void OnKeepMouse(VyMouseEventArg* arg);
    void OnIgnoreMouse(VyMouseEventArg* arg);

    void Sort();
    void FillList();
    // Selects the auto id again after the visible ids changed; -1 when it is
    // no longer listed.
    void Reselect(int32_t autoId);
    void Fire(EventHandlerList<VyEventArg>& list, int32_t autoId);
    // Takes the list box's selection when it differs from the window's, and
    // tells the owner.
    void TakeListSelection();

    AutoDataRows m_rows;
    std::vector<int32_t> m_visibleIds;
    int32_t m_selectedIndex = -1;
    int32_t m_sortColumn = 0;
    bool m_ascending = true;
    std::array<AutoDataFilter, 4> m_filters;
    std::unique_ptr<CImageFrame> m_board;
    CListBoxSubWindow* m_list = nullptr;
    CButtonSubWindow* m_addButton = nullptr;
    CButtonSubWindow* m_deleteButton = nullptr;
    std::array<CEditBoxSubWindow*, 3> m_searchBoxes{};
};
