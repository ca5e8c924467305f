// CQuantityConfirmSubWindow: asks how many units to take. The quantity
// stays within [minimum, maximum] (the maximum never above 999) and is
// changed digit by digit with add and reduce buttons for ones, tens and
// hundreds (a digit button never carries into or borrows from the next
// digit), a Max button, OK and Cancel. It shows the quantity and the total
// (quantity x unit price) and reports OK (param 1) or Cancel (param 0)
// through resultEvent; it stays visible until its owner hides it. While it
// asks it holds the keys as it holds the mouse (a modal window): Escape
// answers Cancel, other keys do nothing. It knows
// nothing of what is counted: the owner keeps its own reference in the
// item reference. The owner may give a note that says why the quantity
// stops where it does (not enough gold for more); the dialog shows it, in
// text style 324, while the quantity stands at its maximum.
//
// Placement comes from interface positions 681 (digit button step), 682 and
// 683 (first add and reduce button), 684 to 686 (OK, Cancel, Max). Main
// thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "gui/VyWindow.h"

class CButtonSubWindow;
struct ImageRecord;

class CQuantityConfirmSubWindow : public CVyWindow {
public:
    static constexpr int32_t kMostQuantity = 999;
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kDigitButtons = 3;

    CQuantityConfirmSubWindow();
    ~CQuantityConfirmSubWindow() override;

    EventHandlerList<VyEventArg> resultEvent;

    int32_t GetQuantity() const { return m_quantity; }
    int32_t SetQuantity(int32_t value);
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    // A null image keeps the board there was.
    void SetBoardImage(const ImageRecord* image);
    void SetBoardImage(const std::string& name);
    void Hide() { Show(false, kFadeTime); }

    void SetQuantityStyle(int32_t style) { m_quantityStyle = style; }
    int32_t GetQuantityStyle() const { return m_quantityStyle; }
    void SetTotalStyle(int32_t style) { m_totalStyle = style; }
    int32_t GetTotalStyle() const { return m_totalStyle; }
    void SetDigitPrefix(const std::string& prefix) { m_digitPrefix = prefix; }
    // Empty for none.
    void SetLimitNote(const std::string& note) { m_limitNote = note; }
    const std::string& GetLimitNote() const { return m_limitNote; }
    // The note is shown (the quantity stands at its maximum).
    bool IsLimitNoteShown() const { return !m_limitNote.empty() && m_quantity >= m_maximum; }
    void SetItemRef(int32_t ref) { m_itemRef = ref; }
    int32_t GetItemRef() const { return m_itemRef; }
    void SetUnitPrice(int32_t price) { m_unitPrice = price; }
    int32_t GetUnitPrice() const { return m_unitPrice; }
    int64_t GetTotal() const { return int64_t(m_quantity) * m_unitPrice; }

    CButtonSubWindow* GetOkButton() const { return m_ok; }
    CButtonSubWindow* GetCancelButton() const { return m_cancel; }
    CButtonSubWindow* GetMaxButton() const { return m_max; }
    CButtonSubWindow* GetAddButton(int32_t digit) const { return m_add[size_t(digit)]; }
    CButtonSubWindow* GetReduceButton(int32_t digit) const { return m_reduce[size_t(digit)]; }

    // Enables exactly the buttons whose step the range allows.
    void UpdateButtons();

private:
    void OnPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnClick(VyEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnKey(VyKeyEventArg* arg);
    void FireResult(int32_t ok);

    CButtonSubWindow* m_ok = nullptr;       // children, owned by the tree
    CButtonSubWindow* m_cancel = nullptr;
    CButtonSubWindow* m_max = nullptr;
    std::array<CButtonSubWindow*, kDigitButtons> m_add{};
    std::array<CButtonSubWindow*, kDigitButtons> m_reduce{};
    const ImageRecord* m_board = nullptr;
    std::string m_digitPrefix;
    std::string m_limitNote;
    int32_t m_totalStyle = -1;
    int32_t m_quantityStyle = -1;
    int32_t m_quantity = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 1;
    int32_t m_itemRef = -1;
    int32_t m_unitPrice = 1;
};
