// The information board that describes the item, skill or soul under the
// cursor. The game-data manager creates the one board of a game and
// deletes it; the board fills itself from the game-data records when it is
// shown.
#pragma once

class CItemInfoBoard {
public:
    CItemInfoBoard() = default;
    virtual ~CItemInfoBoard() = default;
    CItemInfoBoard(const CItemInfoBoard&) = delete;
    CItemInfoBoard& operator=(const CItemInfoBoard&) = delete;
};
