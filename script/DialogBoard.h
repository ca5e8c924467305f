// CDialogBoard: the board that shows the story's dialogs. The game
// configuration makes the one instance at start-up with the initial dialog
// speed 40 and deletes it at exit.
//
// The dialog tables and the board's window are not built yet: no dialog is
// ever queued, so the board is always idle and hidden, and map changes and
// icon messages, which wait for an idle board, go ahead.
// Main thread only.
#pragma once
#include <cstdint>

class CDialogBoard {
public:
    explicit CDialogBoard(int32_t dialogSpeed) : m_dialogSpeed(dialogSpeed) {}
    virtual ~CDialogBoard() = default;
    CDialogBoard(const CDialogBoard&) = delete;
    CDialogBoard& operator=(const CDialogBoard&) = delete;

    // No dialog queued or shown.
    bool IsDialogOver() const { return true; }
    bool IsVisible() const { return false; }
    // Milliseconds per revealed character.
    int32_t GetDialogSpeed() const { return m_dialogSpeed; }

private:
    int32_t m_dialogSpeed;
};
