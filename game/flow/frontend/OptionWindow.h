// COptionWindow: the one options window, shown over the title screen (and
// later from the in-game system menu). Its buttons come from the layout
// "../Data/gui/OptionWnd.xml"; the button of each group's current value is
// disabled (state 3) and the others normal, re-read on every show. The
// difficulty is chosen when a new game starts and can only be read here:
// during a game the row (the label "DifficultyLabel" and the button of the
// game's difficulty) shows it; at the title, where no game has one yet, the
// row is hidden. It draws
// the music and sound mute boxes and volume bars itself at interface
// positions 750-755, relative to its corner; a bar sets whole percents, as
// the settings file keeps them. Every change takes effect at once; the
// settings file is written at exit, not here.
#pragma once
#include <cstdint>
#include <string>

#include "gui/VyWindow.h"

class COptionWindow : public CVyWindow {
public:
    explicit COptionWindow(const std::string& mode);

    const std::string& GetMode() const { return m_mode; }

    static constexpr const char* kLayout = "../Data/gui/OptionWnd.xml";

    // The volume a bar press at px gives: the settings keep whole percents,
    // so the bar sets the whole percent nearest to the point's place along
    // it (0 at the left edge, 100 from the last half percent), and what is
    // set is what the settings file keeps.
    static int32_t BarPercent(int32_t px, int32_t barLeft, int32_t barWidth);

private:
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnClick(VyEventArg* arg);
    // Puts the named button of a group in state 3 and the rest in state 0;
    // names not in the layout are skipped.
    void SelectInGroup(const char* const* group, size_t count, const char* selected);
    // The difficulty row: the current difficulty's button alone during a
    // game (-1 easy .. 2 expert), nothing at the title (inGame false).
    void ShowDifficulty(bool inGame, int32_t difficulty);
    bool Hit(int32_t positionId, int32_t sizeId, int32_t px, int32_t py) const;

    std::string m_mode;
};
