// CGameCompoundWindow: crafts items by prescription. It lists the
// prescriptions the hero knows (8 x 4 cells, scrolled by rows of eight),
// holds up to four material cells (taken out of the hero's bag while they
// lie here; they go back as the window starts to hide), shows the product of the
// matching prescription and the number of crafts, and crafts.
//
// A craft is one transaction: the product is made and handed to the hero
// before a single material is destroyed. When nothing could be made, or the
// hero cannot take what was made, every material goes back into the bag
// and nothing is lost. An equipment product is made once; sets of
// materials taken for more crafts go back into the bag.
//
// Placement comes from interface positions 100 to 112. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CMainRole;
class CScrollBarSubWindow;

class CGameCompoundWindow : public CVyWindow {
public:
    static constexpr int32_t kCellCount = 4;
    static constexpr int32_t kListColumns = 8;
    static constexpr int32_t kListRows = 4;
    static constexpr int32_t kProductCell = 4;
    static constexpr uint32_t kFirstRepeat = 400;
    static constexpr uint32_t kRepeatStep = 150;

    struct MaterialCell {
        int32_t baseCode = -1;
        std::vector<int32_t> items;
        bool Empty() const { return items.empty(); }
    };

    CGameCompoundWindow();
    ~CGameCompoundWindow() override;

    // {item record (null), item id or -1, prescription code, icon id}.
    EventHandlerList<VyEventArg> obtainedEvent;
    // {product base code, prescription code, bonus total}.
    EventHandlerList<VyEventArg> bonusEvent;
    EventHandlerList<VyEventArg> refusedEvent;

    void OnUpdate(uint32_t time) override;

    void Refresh();
    bool SelectPrescription(int32_t code);
    bool HasMaterials(int32_t code) const;
    bool TakeMaterials(int32_t code);
    int32_t MaxCount(int32_t code) const;
    void ReturnCell(int32_t cell);
    void ReturnAllCells();
    bool AddMaterial(int32_t itemId, int32_t cell);
    int32_t FindPrescriptionFromMaterials() const;
    // Makes the product and hands everything over (the compound button).
    // The new item id, -1 when nothing was made.
    int32_t CompoundNow();
    void StepCount(bool up);

    // The codes of the prescriptions the hero knows, ascending.
    std::vector<int32_t> KnownPrescriptions() const;

    const std::array<MaterialCell, kCellCount>& GetCells() const { return m_cells; }
    int32_t GetSelectedPrescription() const { return m_selected; }
    int32_t GetProduct() const { return m_product; }
    int32_t GetCount() const { return m_count; }
    CButtonSubWindow* GetCompoundButton() const { return m_compoundButton; }
    CButtonSubWindow* GetAddButton() const { return m_addButton; }
    CButtonSubWindow* GetReduceButton() const { return m_reduceButton; }
    CScrollBarSubWindow* GetScrollBar() const { return m_scroll; }
    const CGridLayout& GetPrescriptionGrid() const { return m_listGrid; }
    const CGridLayout& GetMaterialGrid() const { return m_cellGrid; }

private:
    // (new item id or -1, prescription code); destroys nothing.
    std::pair<int32_t, int32_t> Craft(const std::vector<int32_t>& inputs);
    void GiveResult(int32_t itemId, int32_t code);
    int32_t CurrentCode() const;
    void DropOnCell(int32_t cell);
    void HoverAt(int32_t x, int32_t y);
    int32_t DragSourceValue(int32_t itemId);

    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnClick(VyEventArg* arg);

    CButtonSubWindow* m_compoundButton = nullptr;   // children, owned by the tree
    CScrollBarSubWindow* m_scroll = nullptr;
    CButtonSubWindow* m_addButton = nullptr;
    CButtonSubWindow* m_reduceButton = nullptr;
    CGridLayout m_listGrid;
    CGridLayout m_cellGrid;
    std::array<MaterialCell, kCellCount> m_cells;
    int32_t m_hoveredListCell = -1;
    int32_t m_hoveredPrescription = -1;
    int32_t m_selected = -1;
    int32_t m_hoveredCell = -1;
    int32_t m_product = -1;
    int32_t m_count = 0;
    uint32_t m_repeatTime = 0;
};
