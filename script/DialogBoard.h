// CDialogBoard: the board that shows the story's dialogs. The game
// configuration makes the one instance at start-up and deletes it at exit.
//
// The dialog tables and the board's window are not built yet: no dialog is
// ever queued, so the board is always idle and hidden, and map changes and
// icon messages, which wait for an idle board, go ahead. The dialog speed
// and style options stay with the game configuration until the board shows
// text.
// Main thread only.
#pragma once

class CDialogBoard {
public:
    CDialogBoard() = default;
    virtual ~CDialogBoard() = default;
    CDialogBoard(const CDialogBoard&) = delete;
    CDialogBoard& operator=(const CDialogBoard&) = delete;

    // No dialog queued or shown.
    bool IsDialogOver() const { return true; }
    bool IsVisible() const { return false; }
};
