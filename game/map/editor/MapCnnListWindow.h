// CMapCnnListWindow: a map-editing panel that lists the connections of the
// map-connection table by id and owning map, narrows the list with five
// typed search conditions (Enter in any box applies them all), sorts it by
// a click on a column head (again on the same head flips the order), and
// tells its owner which connection is chosen: onSelect when the
// selected row changes, onActivate on a double-click on a row (both with
// the connection id in param), onAdd when the add button is clicked (the
// button's own click argument).
//
// It keeps no copy of the table and never changes it: the owner hands the
// table with Refresh (the window starts without one, and lists nothing
// until it gets one) and edits it through the map manager. 200 by 425
// pixels, built in code. Texts are GBK. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/editor/CnnFilter.h"
#include "game/map/editor/CnnSorter.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CEditBoxSubWindow;
class CImageFrame;
class CListBoxSubWindow;

class CMapCnnListWindow : public CVyWindow {
public:
    enum SorterIndex : int32_t { kById = 0, kByIdDescending, kByMap, kByMapDescending, kSorterCount };
    enum FilterIndex : int32_t { kIdMatch = 0, kWithinMap, kShareSource, kShareTarget, kEventFlag, kFilterCount };

    CMapCnnListWindow();
    ~CMapCnnListWindow() override;

    void OnUpdate(uint32_t time) override;

    // Lists the table's connections that pass every active condition, in
    // the current order; the selected connection stays selected while it is
    // listed. Null lists nothing.
    void Refresh(const MapConnectionTableMap* table);
    // The id's row becomes the selected one; -1 when it is not listed.
    void SelectId(int32_t id);
    int32_t GetSelectedId() const;

    const MapConnectionTableMap* GetTable() const { return m_table; }
    const std::vector<int32_t>& GetIds() const { return m_ids; }
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    int32_t GetCurrentSorter() const { return m_currentSorter; }
    const CnnFilter& GetFilter(int32_t index) const { return *m_filters[static_cast<size_t>(index)]; }
    CListBoxSubWindow* GetList() const { return m_list; }
    CEditBoxSubWindow* GetConditionBox(int32_t index) const { return m_conditionBoxes[static_cast<size_t>(index)]; }
    CButtonSubWindow* GetAddButton() const { return m_addButton; }
    // The list line of a connection.
    static std::string FormatLine(int32_t id, int32_t ownerMap);

    EventHandlerList<VyEventArg> onSelect;
    EventHandlerList<VyEventArg> onActivate;
    EventHandlerList<VyEventArg> onAdd;

    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 425;
    static constexpr int32_t kRowHeight = 16;
    static constexpr uint8_t kEnterKey = 28;
    static constexpr uint8_t kPadEnterKey = 156;
    // The heads' hit boxes, window-relative.
    static const VyLib::IntRect kIdHeadBox;
    static const VyLib::IntRect kMapHeadBox;

private:
    void OnPaint(VyEventArg* arg);
    void OnLeftButtonPress(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnListSelect(VyEventArg* arg);
    void OnAddClick(VyEventArg* arg);
    void OnConditionKey(VyKeyEventArg* arg);
    void OnKeepMouse(VyMouseEventArg* arg);
    void OnIgnoreMouse(VyMouseEventArg* arg);

    void SortIds();
    void FillList();
    void UseSorter(int32_t index);
    // Takes the list box's selection when it differs; true when it did.
    bool TakeListSelection();
    void Fire(EventHandlerList<VyEventArg>& list);

    const MapConnectionTableMap* m_table = nullptr;
    std::vector<int32_t> m_ids;
    int32_t m_selectedIndex = -1;
    std::array<std::unique_ptr<CnnSorter>, kSorterCount> m_sorters;
    int32_t m_currentSorter = kById;
    std::array<std::unique_ptr<CnnFilter>, kFilterCount> m_filters;
    std::unique_ptr<CImageFrame> m_background;
    CListBoxSubWindow* m_list = nullptr;
    std::array<CEditBoxSubWindow*, kFilterCount> m_conditionBoxes{};
    CButtonSubWindow* m_addButton = nullptr;
};
