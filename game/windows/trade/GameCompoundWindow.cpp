/*
 * Runs the crafting window where the hero turns materials into an item by a known recipe. The
 * cells hold real items taken away from the hero, so each way out must either give them back or
 * use them up. A recipe comes from a click in the list, which fills the cells by itself, or is
 * looked up from whatever the player dragged in; a list choice wins over the lookup. Refresh
 * derives the product and the buttons from that state and has to follow each change to it.
 * CompoundNow crafts the item, hands it over, destroys the inputs and lets GiveResult add extra
 * runs, bonus and recipe practice.
 */
#include "game/windows/trade/GameCompoundWindow.h"

#include <algorithm>
#include <map>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"
#include "engine/math/GameMath.h"
#include "script/LuaScriptManager.h"
#include "game/windows/trade/TradeSupport.h"

namespace {

using Trade::Hero;
using Trade::Data;
using Trade::Base;
using Trade::Item;
using Trade::Icon;

// Keys for UIPosition, not pixels: the table behind them supplies both places and sizes as x/y
// pairs, relative to the window.
constexpr int32_t kButtonAt = 100, kScrollTopLeft = 101, kScrollBottomRight = 102, kCellOrigin = 103,
                  kCellSize = 104, kListOrigin = 105, kListCellSize = 106, kListIconSize = 107, kIconSize = 108,
                  kCoverAt = 109, kProductAt = 110, kAddAt = 111, kReduceAt = 112;
constexpr int32_t kDropSound = 3031, kSelectSound = 3035, kRefuseSound = 3036, kEquipSound = 3037,
                  kItemSound = 3038, kRefusedDropSound = 3079;
constexpr int32_t kCountStyle = 141, kRunsStyle = 145;
constexpr int32_t kNameTitleSlot = 400;
constexpr int32_t kRingKind = 11;
constexpr uint32_t kHalfTransparent = 0x7fffffff;

// Null for a negative code as well as for a missing data manager, so callers can pass the -1 of
// "no recipe" straight in.
const ItemComponentData* Component(int32_t code)
{
    const CGameDataManager* data = Data();
    return data && code >= 0 ? data->FindItemComponentData(code) : nullptr;
}

// Tells the script which item was gained and how many; without a script manager nothing happens
// and crafting goes on.
void CallNameTitle(int32_t baseCode, int32_t count)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid2A(kNameTitleSlot, "CompoundGetItem", baseCode, count);
}

VyLib::IntRect SizedAt(int32_t x, int32_t y, VyLib::IntPos size) { return VyLib::IntRect(x, y, x + size.x, y + size.y); }

// The position is a UIPosition key. The caller has to add the returned button to the window, as
// the destructor deletes nothing itself.
CButtonSubWindow* MakeButton(const char* name, const std::string& normal, const std::string& hover,
                             const std::string& down, int32_t position)
{
    const VyLib::IntPos at = UIPosition(position);
    return new CButtonSubWindow(name, normal, hover, down, at.x, at.y, true, "Default");
}

} // namespace

// Builds the child controls first, then the two grids and the handlers. Refresh comes last because
// it uses the scroll bar and all three buttons without checking them for null.
CGameCompoundWindow::CGameCompoundWindow()
{
    SetAcceptFocus(false);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("CompoundItemBack") : nullptr;
    // Without the background image the window gets an empty rectangle instead of failing.
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);

    m_compoundButton = MakeButton("Compound", "CompoundBtn", "CompoundBtnHover", "CompoundBtnDown", kButtonAt);
    // One image for each of the three button states, so the scroll bar looks the same whether
    // hovered or pressed.
    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scroll = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    const VyLib::IntPos a = UIPosition(kScrollTopLeft), b = UIPosition(kScrollBottomRight);
    m_scroll->SetRect(a.x, a.y, b.x, b.y);
    m_scroll->SetRange(0, 0);
    m_addButton = MakeButton("CompoundAdd", "SmalUpArrowBtn", "SmalUpArrowBtn", "SmalUpArrowBtnDown", kAddAt);
    m_reduceButton =
        MakeButton("CompoundReduce", "SmalDownArrowBtn", "SmalDownArrowBtn", "SmalDownArrowBtnDown", kReduceAt);
    AddChild(m_compoundButton, true);
    AddChild(m_scroll, true);
    AddChild(m_addButton, true);
    AddChild(m_reduceButton, true);
    for (CButtonSubWindow* button : {m_compoundButton, m_addButton, m_reduceButton})
        AddEventHandler(button->buttonClickEvent, this, &CGameCompoundWindow::OnClick);

    const VyLib::IntPos listAt = UIPosition(kListOrigin), listCell = UIPosition(kListCellSize);
    // Both grids are laid out relative to the window, which is why every hit test first subtracts
    // m_absRect's corner and every drawing adds it.
    m_listGrid.Init(listAt.x, listAt.y, kListColumns, kListRows, listCell.x, listCell.y, true);
    const VyLib::IntPos cellAt = UIPosition(kCellOrigin), cell = UIPosition(kCellSize);
    m_cellGrid.Init(cellAt.x, cellAt.y, kCellCount, 1, cell.x, cell.y, true);

    AddEventHandler(showEvent, this, &CGameCompoundWindow::OnShow);
    // Both hide events lead to the same handler. A second run does no harm: the cells are empty by
    // then and the selection is already cleared.
    AddEventHandler(hideEvent, this, &CGameCompoundWindow::OnHide);
    AddEventHandler(hidingEvent, this, &CGameCompoundWindow::OnHide);
    AddEventHandler(paintEvent, this, &CGameCompoundWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameCompoundWindow::OnAfterPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameCompoundWindow::OnMouseMove);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameCompoundWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameCompoundWindow::OnRelease);
    Refresh();
}

CGameCompoundWindow::~CGameCompoundWindow() = default;

// Lists the recipes with a level above 0 in the order of the hero's table. OnPaint and OnRelease
// both index this list, so its order is what ties a clicked cell to the icon drawn there.
std::vector<int32_t> CGameCompoundWindow::KnownPrescriptions() const
{
    std::vector<int32_t> codes;
    if (const CMainRole* hero = Hero())
        for (const auto& [code, record] : hero->GetPrescriptionTable())
            if (record.level > 0) codes.push_back(code);
    return codes;
}

// True when the hero holds at least one full set. An unknown recipe or a missing hero gives false,
// so callers that got true may use Component(code) and Hero() without another check.
bool CGameCompoundWindow::HasMaterials(int32_t code) const
{
    const ItemComponentData* component = Component(code);
    const CMainRole* hero = Hero();
    if (!component || !hero) return false;
    for (const auto& [baseCode, n] : component->materials)
        if (hero->GetRoleHasItemCount(baseCode) < n) return false;
    return true;
}

// Changes only the choice and the run count, not the cells; a caller that picks a recipe must
// still return the old materials and take the new ones. When materials are short it returns false
// and the former selection stays.
bool CGameCompoundWindow::SelectPrescription(int32_t code)
{
    if (code == -1) {
        m_selected = -1;
        m_count = 0;
        return true;
    }
    if (!HasMaterials(code)) return false;
    m_selected = code;
    m_count = 1;
    return true;
}

// Puts an item into the wanted cell or, when that cell is -1 or doesn't fit, into another one. It
// doesn't take the item away from the hero: the caller does that, and must put it back if this
// returns false.
bool CGameCompoundWindow::AddMaterial(int32_t itemId, int32_t cell)
{
    const ItemData* item = Item(itemId);
    if (!item || item->price <= 0 || item->equipKind == kRingKind) return false;
    const bool equipment = item->IsEquipment();
    // Equipment needs a cell of its own, while other items pile up with those of the same base
    // code.
    auto fits = [&](const MaterialCell& c) { return c.Empty() || (!equipment && c.baseCode == item->baseCode); };
    if (cell < 0 || cell >= kCellCount || !fits(m_cells[size_t(cell)])) {
        cell = -1;
        int32_t same = -1, empty = -1;
        // The loop keeps the last match, so with cells 0 and 2 empty the item goes to cell 2. A
        // cell already holding the same code is preferred to an empty one, which keeps one
        // material from spreading over several cells.
        for (int32_t i = 0; i < kCellCount; ++i) {
            const MaterialCell& c = m_cells[size_t(i)];
            if (!equipment && !c.Empty() && c.baseCode == item->baseCode) same = i;
            if (c.Empty()) empty = i;
        }
        cell = same != -1 ? same : empty;
    }
    if (cell == -1) return false;
    MaterialCell& target = m_cells[size_t(cell)];
    target.items.push_back(itemId);
    target.baseCode = item->baseCode;
    return true;
}

// Moves one set of the recipe's materials from the hero into the cells, on top of what already
// lies there. Calling it three times for a recipe that needs 2 of a material leaves 6 in that
// material's cell.
bool CGameCompoundWindow::TakeMaterials(int32_t code)
{
    if (!HasMaterials(code)) return false;
    CMainRole* hero = Hero();
    const ItemComponentData* component = Component(code);
    // All of one set or none of it: a material that finds no cell sends the
    // set taken so far back.
    std::vector<int32_t> taken;
    bool whole = true;
    for (const auto& [baseCode, n] : component->materials) {
        for (int32_t k = 0; k < n && whole; ++k) {
            // LoseItem takes the item from the hero at once and yields its id, so from here on the
            // id must end up in a cell or go back.
            const int32_t id = hero->LoseItem(baseCode);
            if (id == -1) {
                whole = false;
                break;
            }
            // This item never reached a cell and isn't in the taken list, so it is handed back
            // here; the loop below deals with the ones before it.
            if (!AddMaterial(id, -1)) {
                hero->PutItemInBag(-1, id);
                whole = false;
                break;
            }
            taken.push_back(id);
        }
    }
    if (whole) return true;
    for (const int32_t id : taken) {
        for (MaterialCell& c : m_cells) {
            auto at = std::find(c.items.begin(), c.items.end(), id);
            if (at == c.items.end()) continue;
            c.items.erase(at);
            // An emptied cell must lose its base code too, since code elsewhere compares baseCode
            // without asking whether the cell is empty.
            if (c.Empty()) c.baseCode = -1;
            break;
        }
        hero->PutItemInBag(-1, id);
    }
    return false;
}

// The highest run count the player can step to, given that one set already lies in the cells: that
// set plus the full sets the hero still holds. With 7 and 4 left of two materials that need 2
// each, it is 1 + min(3, 2) = 3. It is 0 when not even one more set is left, which StepCount
// raises to 1.
int32_t CGameCompoundWindow::MaxCount(int32_t code) const
{
    if (!HasMaterials(code)) return 0;
    const CMainRole* hero = Hero();
    int32_t least = INT32_MAX;
    for (const auto& [baseCode, n] : Component(code)->materials)
        if (n > 0) least = std::min(least, hero->GetRoleHasItemCount(baseCode) / n);
    // INT32_MAX survives when no material has a count above 0; without this case adding 1 would
    // overflow.
    return least == INT32_MAX ? 1 : 1 + least;
}

// Gives a cell's items back to the hero and empties it. An empty cell or an index out of range is
// harmless.
void CGameCompoundWindow::ReturnCell(int32_t cell)
{
    if (cell < 0 || cell >= kCellCount) return;
    MaterialCell& c = m_cells[size_t(cell)];
    CMainRole* hero = Hero();
    for (const int32_t id : c.items) {
        if (hero && hero->PutItemInBag(-1, id)) continue;
        // A bag with no room for it still must not lose it.
        if (hero && hero->GainItem(id)) continue;
        LogLine("compound: item %d found no room in the bag", id);
    }
    c.items.clear();
    c.baseCode = -1;
}

void CGameCompoundWindow::ReturnAllCells()
{
    for (int32_t i = 0; i < kCellCount; ++i) ReturnCell(i);
}

// Finds the recipe whose materials match the contents of the cells, -1 for none.
int32_t CGameCompoundWindow::FindPrescriptionFromMaterials() const
{
    std::map<int32_t, int32_t> merged;
    // Equipment of one code can lie in several cells, so counts are summed per code: two cells
    // with one piece each count as 2 of that code.
    for (const MaterialCell& c : m_cells)
        if (!c.Empty()) merged[c.baseCode] += static_cast<int32_t>(c.items.size());
    if (merged.empty()) return -1;
    std::vector<std::pair<int32_t, int32_t>> materials(merged.begin(), merged.end());
    std::sort(materials.begin(), materials.end());
    const CGameDataManager* data = Data();
    return data ? data->FindComponentProduct(materials) : -1;
}

// The recipe the window currently stands for. With a list choice the cells aren't consulted;
// without one, the cells decide.
int32_t CGameCompoundWindow::CurrentCode() const
{
    return m_selected != -1 ? m_selected : FindPrescriptionFromMaterials();
}

// Brings the scroll range, the compose button, the product and the step buttons in line with the
// current state. It runs on every update while the window is visible, and handlers call it after
// their changes so that m_product isn't stale in between.
void CGameCompoundWindow::Refresh()
{
    const int32_t known = static_cast<int32_t>(KnownPrescriptions().size());
    if (known <= kListColumns * kListRows) {
        m_scroll->SetRange(0, 0);
        m_scroll->SetPosition(0);
    } else {
        // Counts the rows that don't fit. With 5 columns and 4 rows, for instance, 21 recipes give
        // 20 / 5 - 3 = 1 step, while 20 recipes fit and take the branch above.
        const int32_t most = (known - 1) / kListColumns - (kListRows - 1);
        m_scroll->SetRange(0, most);
        // The range may have shrunk since the last call, so a position beyond its end is pulled
        // back.
        if (m_scroll->GetPosition() > most) m_scroll->SetPosition(most);
        m_scroll->SetWheelRect(m_absRect);
    }
    const int32_t code = CurrentCode();
    m_compoundButton->SetEnabled(code >= 0);
    const ItemComponentData* component = Component(code);
    m_product = component ? component->productCode : -1;
    // Materials placed by hand leave m_count at 0, so the step buttons appear only for a recipe
    // picked from the list.
    const bool steps = m_product != -1 && m_count > 0;
    if (steps != m_addButton->IsVisible()) m_addButton->Show(steps, 0);
    if (steps != m_reduceButton->IsVisible()) m_reduceButton->Show(steps, 0);
}

// Changes the number of runs and keeps the cells filled with that many sets. It wraps at both
// ends: with materials for three runs, stepping up goes 1, 2, 3, 1 and stepping down from 1 goes
// to 3.
void CGameCompoundWindow::StepCount(bool up)
{
    if (m_product == -1 || m_selected == -1) return;
    if (up) {
        if (TakeMaterials(m_selected)) {
            ++m_count;
        } else {
            // No further set could be taken, so the count starts over. All sets have to go back
            // first, or the single set would be added to those already lying there.
            m_count = 1;
            ReturnAllCells();
            TakeMaterials(m_selected);
        }
        return;
    }
    // MaxCount must be asked before the cells are emptied: it counts the set lying there as its
    // extra 1, and after the return that set would be counted twice.
    m_count = m_count <= 1 ? std::max(1, MaxCount(m_selected)) : m_count - 1;
    ReturnAllCells();
    for (int32_t k = 0; k < m_count; ++k) TakeMaterials(m_selected);
}

// Makes the new item and returns its id with the recipe code, or -1 as the id when nothing was
// made. It neither hands the item to the hero nor touches the cells; CompoundNow does both,
// depending on the result.
std::pair<int32_t, int32_t> CGameCompoundWindow::Craft(const std::vector<int32_t>& inputs)
{
    const int32_t code = CurrentCode();
    if (code < 0) return {-1, code};
    CGameDataManager* data = Data();
    const CMainRole* hero = Hero();
    if (!data || !hero || !Component(code)) return {-1, code};
    // The level of the record the hero's level falls back to: composing at
    // a level the table lacks would add an empty record there.
    int32_t level = hero->GetPrescriptionLevel(code);
    while (level > 0 && !data->GetPrescriptions().count({code, level})) --level;
    const PrescriptionData* record = data->FindPrescription(code, level);
    if (!record) return {-1, code};
    // A refining recipe gets the ids of the input items, as its result can depend on them; a plain
    // one needs just the code and level.
    const int32_t id = record->refine ? data->ComposeEquipment(code, level, inputs) : data->ComposeItem(code, level);
    if (const ItemData* made = data->FindItem(id)) {
        PlayWindowSound(made->IsEquipment() ? kEquipSound : kItemSound);
        return {id, code};
    }
    return {-1, code};
}

// One compose, from the cells to the finished item. The inputs are destroyed only after the hero
// has taken the product, so a failure at either step can still return them. Gives the new item's
// id, or -1 when nothing was made.
int32_t CGameCompoundWindow::CompoundNow()
{
    // A drag may hold the id of an item in a cell, which is about to be destroyed or returned.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    CGameDataManager* data = Data();
    CMainRole* hero = Hero();
    const int32_t code = CurrentCode();
    if (!data || !hero || code < 0) return -1;

    // An equipment product is made once: only the first set is used.
    const ItemComponentData* component = Component(code);
    const ItemData* productBase = component ? Base(component->productCode) : nullptr;
    if (productBase && productBase->IsEquipment() && m_count > 1) {
        // The first set is moved aside so that ReturnAllCells gives back just the surplus. With 3
        // runs chosen and 2 needed of a material, its cell holds 6: 2 are kept and 4 return to the
        // hero.
        std::array<MaterialCell, kCellCount> kept;
        for (const auto& [baseCode, n] : component->materials)
            for (int32_t i = 0; i < kCellCount; ++i) {
                MaterialCell& c = m_cells[size_t(i)];
                if (c.baseCode != baseCode) continue;
                const size_t keep = std::min(c.items.size(), size_t(std::max(0, n)));
                kept[size_t(i)].baseCode = baseCode;
                kept[size_t(i)].items.assign(c.items.begin(), c.items.begin() + std::ptrdiff_t(keep));
                c.items.erase(c.items.begin(), c.items.begin() + std::ptrdiff_t(keep));
                break;
            }
        ReturnAllCells();
        // The kept set goes back into its former cells, and the count drops to 1 so that
        // GiveResult doesn't grant the extra runs.
        m_cells = kept;
        m_count = 1;
    }

    std::vector<int32_t> inputs;
    for (const MaterialCell& c : m_cells) inputs.insert(inputs.end(), c.items.begin(), c.items.end());
    const auto [id, crafted] = Craft(inputs);
    const int32_t base = Item(id) ? Item(id)->baseCode : -1;
    if (id == -1 || !hero->GainItem(id)) {
        // Nothing was made, or the hero could not take it: the materials go
        // back and nothing is used up.
        if (id != -1) data->RemoveItem(id);
        ReturnAllCells();
        m_selected = -1;
        m_count = 0;
        Refresh();
        VyEventArg arg;
        arg.window = this;
        // Listeners recognise a failed compose by the id of -1; the recipe code still tells what
        // was tried.
        arg.param = -1;
        arg.param2 = crafted;
        obtainedEvent.Fire(&arg);
        PlayWindowSound(kRefuseSound);
        return -1;
    }
    for (MaterialCell& c : m_cells) {
        // When the product carries the id of one of the inputs, that id must stay, or the item the
        // hero has just received would be deleted.
        for (const int32_t item : c.items)
            if (item != id) data->RemoveItem(item);
        c.items.clear();
        c.baseCode = -1;
    }
    LogLine("Compound: prescription %d made item %d (code %d), %d time(s)", crafted, id, base, std::max(1, m_count));
    // m_count is left alone here because GiveResult still needs it for the extra runs and resets
    // it afterwards; the second Refresh then hides the step buttons.
    m_selected = -1;
    Refresh();
    CallNameTitle(base, 1);
    GiveResult(id, crafted);
    Refresh();
    return id;
}

// Announces the product and settles what depends on the number of runs. It always leaves m_count
// at 0, on the early return too.
void CGameCompoundWindow::GiveResult(int32_t itemId, int32_t code)
{
    CMainRole* hero = Hero();
    const ItemData* made = Item(itemId);
    VyEventArg obtained;
    obtained.window = this;
    obtained.param = itemId;
    obtained.param2 = code;
    obtained.param3 = made ? made->iconId : -1;
    obtainedEvent.Fire(&obtained);
    if (code < 0 || !made || !hero) {
        m_count = 0;
        return;
    }
    // A compose from hand-placed materials has a count of 0 and still counts as one run.
    const int32_t runs = std::max(1, m_count);
    const int32_t baseCode = made->baseCode;
    if (!made->IsEquipment()) {
        if (runs > 1) {
            // The crafted item itself stands for the first run, so 3 runs add 2 more to the stack.
            hero->PushStackItem(baseCode, runs - 1);
            hero->AddStackItem(false);
            CallNameTitle(baseCode, runs - 1);
        }
        const CGameDataManager* data = Data();
        const PrescriptionData* record = data ? data->FindPrescription(code, hero->GetPrescriptionLevel(code)) : nullptr;
        const ItemData* base = Base(baseCode);
        int32_t bonus = 0;
        if (record && base)
            for (int32_t k = 0; k < runs; ++k) {
                const int32_t lo = record->valueRange[0], hi = record->valueRange[1];
                bonus += FormulaBonusItem(base->grade, RandomIntInPercentRange(0, 100, lo, hi));
            }
        if (bonus > 0) {
            hero->PushStackItem(baseCode, 1);
            hero->AddStackItem(false);
            CallNameTitle(baseCode, 1);
            VyEventArg arg;
            arg.window = this;
            arg.param = baseCode;
            arg.param2 = code;
            arg.param3 = bonus;
            bonusEvent.Fire(&arg);
        }
    }
    // Practice counts once per run. It comes after the bonus rolls, which therefore use the recipe
    // level the hero had before this compose.
    for (int32_t k = 0; k < runs; ++k) hero->LearnPrescription(code);
    m_count = 0;
}

// Besides refreshing, repeats a step while an arrow button is held down. A plain click is handled
// by OnClick.
void CGameCompoundWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (!IsVisible()) return;
    Refresh();
    const VyLib::IntPos mouse = GetMousePos();
    HoverAt(mouse.x, mouse.y);
    int32_t step = 0;
    if (m_addButton->IsVisible() && m_addButton->GetState() == CButtonSubWindow::kDown)
        step = 1;
    else if (m_reduceButton->IsVisible() && m_reduceButton->GetState() == CButtonSubWindow::kDown)
        step = -1;
    // Zero means no repeat is pending, so letting go of the button makes the next press wait the
    // full first delay again.
    if (step == 0) {
        m_repeatTime = 0;
        return;
    }
    if (m_repeatTime == 0) {
        // The first update that sees the button down only sets the timer. Pressed at time 1000,
        // the first repeat is due at 1000 + kFirstRepeat.
        m_repeatTime = time + kFirstRepeat;
        return;
    }
    if (time < m_repeatTime) return;
    StepCount(step > 0);
    CButtonSubWindow* held = step > 0 ? m_addButton : m_reduceButton;
    // The next step is timed from now, not from when this one was due, so a slow frame doesn't
    // cause a burst of steps.
    m_repeatTime = held->GetState() == CButtonSubWindow::kDisabled ? 0 : time + kRepeatStep;
}

// Takes a screen point and notes which list cell, material cell or product icon lies under it.
// During a drag nothing counts as hovered, which keeps the info boards away.
void CGameCompoundWindow::HoverAt(int32_t x, int32_t y)
{
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) {
        m_hoveredListCell = -1;
        m_hoveredCell = -1;
        return;
    }
    m_hoveredListCell = m_listGrid.HitTest(x - m_absRect.left, y - m_absRect.top);
    m_hoveredCell = m_cellGrid.HitTest(x - m_absRect.left, y - m_absRect.top);
    // The product icon is in neither grid, so it is tested by hand and reported as kProductCell.
    // Right and bottom edges are exclusive.
    if (m_hoveredListCell == -1 && m_hoveredCell == -1 && m_product != -1) {
        const VyLib::IntPos at = UIPosition(kProductAt), size = UIPosition(kIconSize);
        const int32_t left = m_absRect.left + at.x, top = m_absRect.top + at.y;
        if (x >= left && x < left + size.x && y >= top && y < top + size.y) m_hoveredCell = kProductCell;
    }
}

void CGameCompoundWindow::OnShow(VyEventArg*)
{
    m_repeatTime = 0;
    Refresh();
}

// The items in the cells are out of the hero's hands, so closing the window has to give them back.
void CGameCompoundWindow::OnHide(VyEventArg*)
{
    SelectPrescription(-1);
    ReturnAllCells();
    Refresh();
}

void CGameCompoundWindow::OnMouseMove(VyMouseEventArg* arg)
{
    if (arg) HoverAt(arg->x, arg->y);
}

// Takes a dragged item out of its cell when the drag's source callback is called. Returns 0 when
// the item was here and -1 when it has already gone.
int32_t CGameCompoundWindow::DragSourceValue(int32_t itemId)
{
    for (MaterialCell& c : m_cells) {
        auto at = std::find(c.items.begin(), c.items.end(), itemId);
        if (at == c.items.end()) continue;
        c.items.erase(at);
        if (c.Empty()) c.baseCode = -1;
        Refresh();
        return 0;
    }
    return -1;
}

// Starts a drag with the first item of the cell. The item stays in the cell until the drop, so a
// cancelled drag has nothing to undo.
void CGameCompoundWindow::OnPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t cell = m_cellGrid.HitTest(arg->x - m_absRect.left, arg->y - m_absRect.top);
    if (cell < 0 || cell >= kCellCount || m_cells[size_t(cell)].Empty()) return;
    CDragDropManager* drag = GetDragDropManager();
    if (!drag) return;
    const int32_t id = m_cells[size_t(cell)].items.front();
    const ItemData* item = Item(id);
    drag->BeginDrag(id, kDragCompoundResult, [this](int32_t value) { return DragSourceValue(value); },
                    item ? Icon(item->iconId) : nullptr, nullptr);
    arg->continueFlag = false;
}

// Finishes a drag over the window. The cell may be -1 when the drop missed the grid; items from
// outside then go to whichever cell AddMaterial finds.
void CGameCompoundWindow::DropOnCell(int32_t cell)
{
    CDragDropManager* drag = GetDragDropManager();
    CMainRole* hero = Hero();
    if (!drag || !hero) return;
    const int32_t kind = drag->GetDragSource();
    bool placed = false;
    if (kind == kDragCompoundResult) {
        placed = drag->Drop([this, cell](int32_t itemId, const CDragDropManager::SourceCallback&) {
            int32_t from = -1;
            for (int32_t i = 0; i < kCellCount; ++i) {
                const auto& items = m_cells[size_t(i)].items;
                if (std::find(items.begin(), items.end(), itemId) != items.end()) from = i;
            }
            if (from == -1 || cell < 0 || cell >= kCellCount || from == cell) return false;
            // Within the window whole cells trade places, pile and all. The source callback isn't
            // called, as nothing leaves the cells.
            std::swap(m_cells[size_t(from)], m_cells[size_t(cell)]);
            return true;
        });
    } else if (kind == kDragBagSlot || kind == kDragEquipSlot || kind == kDragBindingItem) {
        placed = drag->Drop([this, cell, kind, hero](int32_t value, const CDragDropManager::SourceCallback& source) {
            if (kind == kDragBagSlot) {
                const int32_t id = hero->RemoveBagItem(value);
                if (id == -1) return false;
                if (AddMaterial(id, cell)) return true;
                // A refused item returns to the very bag slot it came from.
                hero->PutItemInBag(value, id);
                return false;
            }
            if (kind == kDragEquipSlot) {
                const int32_t id = hero->GetEquip(value);
                // Unlike the bag, the piece is placed first and taken off afterwards, so a refusal
                // leaves it worn.
                if (id == -1 || !AddMaterial(id, cell)) return false;
                hero->ChangeEquip(value, -1);
                return true;
            }
            const int32_t id = source ? source(value) : -1;
            if (id < 0) return false;
            if (AddMaterial(id, cell)) return true;
            hero->PutItemInBag(-1, id);
            return false;
        });
        // Once the player adds a material by hand, the cells decide the recipe instead of the list
        // choice, and the run count goes back to 0.
        if (placed) SelectPrescription(-1);
    } else {
        drag->CancelDrag(true);
    }
    Refresh();
    PlayWindowSound(placed ? kDropSound : kRefusedDropSound);
}

// A release either ends a drag or picks a recipe from the list; the drag comes first, so a drop
// over the list doesn't select anything.
void CGameCompoundWindow::OnRelease(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t x = arg->x - m_absRect.left, y = arg->y - m_absRect.top;
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) {
        arg->continueFlag = false;
        DropOnCell(m_cellGrid.HitTest(x, y));
        return;
    }
    const int32_t listCell = m_listGrid.HitTest(x, y);
    if (listCell < 0) return;
    const std::vector<int32_t> known = KnownPrescriptions();
    // The scroll position counts rows. With 5 columns, position 2 and cell 3 give index 3 + 5 * 2
    // = 13.
    const size_t index = size_t(listCell + kListColumns * m_scroll->GetPosition());
    if (index >= known.size()) return;
    arg->continueFlag = false;
    if (SelectPrescription(known[index])) {
        ReturnAllCells();
        // Must follow ReturnAllCells, or the new set would be mixed with the materials of the
        // former choice.
        TakeMaterials(m_selected);
        m_addButton->SetEnabled(m_count > 0);
        Refresh();
        PlayWindowSound(kSelectSound);
    } else {
        VyEventArg refused;
        refused.window = this;
        refusedEvent.Fire(&refused);
        PlayWindowSound(kRefuseSound);
    }
}

void CGameCompoundWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (arg->window == m_compoundButton)
        CompoundNow();
    else if (arg->window == m_addButton)
        StepCount(true);
    else if (arg->window == m_reduceButton)
        StepCount(false);
}

// Draws the background, the visible recipes, the materials, a preview of the product and the run
// count. It also works out m_hoveredPrescription, which OnAfterPaint reads.
void CGameCompoundWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->DrawImageByName("CompoundItemBack", m_absRect.left, m_absRect.top, 0xffffffff);
    const std::vector<int32_t> known = KnownPrescriptions();
    const VyLib::IntPos listIcon = UIPosition(kListIconSize), iconSize = UIPosition(kIconSize),
                        cover = UIPosition(kCoverAt);
    // Cleared on each paint, so a hovered cell with no recipe in it leaves no old one behind.
    m_hoveredPrescription = -1;
    const size_t first = size_t(kListColumns * std::max(0, m_scroll->GetPosition()));
    for (size_t k = first; k < known.size() && k < first + size_t(kListColumns * kListRows); ++k) {
        const int32_t cell = int32_t(k - first);
        const VyLib::IntPos at = m_listGrid.GetCellPos(cell);
        const int32_t x = m_absRect.left + at.x, y = m_absRect.top + at.y;
        if (known[k] == m_selected) graphics->DrawImageByName("ShopSelectedGoods", x, y, 0xffffffff);
        const ItemComponentData* component = Component(known[k]);
        const ItemData* product = component ? Base(component->productCode) : nullptr;
        if (const ImageRecord* icon = product ? Icon(product->iconId) : nullptr)
            graphics->DrawImageStretched(icon, SizedAt(x, y, listIcon), 0xffffffff);
        if (cell == m_hoveredListCell) m_hoveredPrescription = known[k];
    }
    for (int32_t j = 0; j < kCellCount; ++j) {
        const MaterialCell& c = m_cells[size_t(j)];
        if (c.Empty()) continue;
        const VyLib::IntPos at = m_cellGrid.GetCellPos(j);
        const int32_t x = m_absRect.left + at.x, y = m_absRect.top + at.y;
        const ItemData* item = Item(c.items.front());
        if (const ImageRecord* icon = item ? Icon(item->iconId) : nullptr)
            graphics->DrawImageStretched(icon, SizedAt(x, y, iconSize), 0xffffffff);
        graphics->DrawImageByName("CompoundIconCover", x + cover.x, y + cover.y, 0xffffffff);
        if (c.items.size() > 1)
            graphics->DrawNumberStyled(kCountStyle, int32_t(c.items.size()), "TinyLightBlueNum", x, y);
    }
    if (const ItemData* product = m_product != -1 ? Base(m_product) : nullptr) {
        const VyLib::IntPos at = UIPosition(kProductAt);
        const int32_t x = m_absRect.left + at.x, y = m_absRect.top + at.y;
        // Half transparent, because this item hasn't been made yet.
        if (const ImageRecord* icon = Icon(product->iconId))
            graphics->DrawImageStretched(icon, SizedAt(x, y, iconSize), kHalfTransparent);
        graphics->DrawImageByName("CompoundIconCover", x + cover.x, y + cover.y, 0xffffffff);
    }
    if (m_count >= 1)
        graphics->DrawNumberStyled(kRunsStyle, m_count, "TinyLightBlueNum", m_absRect.left - 10, m_absRect.top - 10);
}

// Shows one info board at most: for a material, the product or a recipe, in that order. It runs
// after the child windows are painted and on a raised draw layer, which is set back at the end.
void CGameCompoundWindow::OnAfterPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CGameDataManager* data = Data();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    if (!graphics || !board) return;
    graphics->SetDrawLayer(6);
    if (m_hoveredCell >= 0 && m_hoveredCell < kCellCount && !m_cells[size_t(m_hoveredCell)].Empty()) {
        const VyLib::IntPos at = m_cellGrid.GetCellPos(m_hoveredCell);
        board->ShowItem(Item(m_cells[size_t(m_hoveredCell)].items.front()), m_absRect.left + at.x, m_absRect.top + at.y, 7,
                        -1.0f, false);
    } else if (m_hoveredCell == kProductCell && Base(m_product)) {
        // Works on a copy, as the base record is shared. For equipment the effect rows are removed
        // from the copy, so the preview promises none.
        ItemData shown = *Base(m_product);
        if (shown.IsEquipment()) shown.effectRows.clear();
        const VyLib::IntPos at = UIPosition(kProductAt);
        board->ShowItem(&shown, m_absRect.left + at.x, m_absRect.top + at.y, 7, -1.0f, false);
    } else if (m_hoveredPrescription != -1 && m_hoveredListCell != -1) {
        // The recipe itself: what it takes, with the hero's stars in it.
        const CMainRole* hero = Hero();
        const VyLib::IntPos at = m_listGrid.GetCellPos(m_hoveredListCell);
        board->ShowRecipe(m_hoveredPrescription, hero ? hero->GetPrescriptionLevel(m_hoveredPrescription) : 0,
                          m_absRect.left + at.x, m_absRect.top + at.y, 6);
    }
    graphics->SetDrawLayer(4);
}
