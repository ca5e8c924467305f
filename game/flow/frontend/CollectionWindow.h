// CCollectionWindow: what the player has collected over all games (the
// cross-game records, CCollectionData): the monster pictures, 13 to a page,
// with the selected monster's description and its model turning in a
// character view of the window's own on the real clock (so it moves while a
// game's clock stands still under the window), and the name titles, 50 to a
// page on two pages, of which the player chooses the one in use (the
// configuration's "UsingName").
//
// One instance for the run, made by the game configuration; the title screen
// and the in-game system menu open it centred with Show(true, 200); a right
// click, Escape or its exit button close it. Tab and pages are kept between
// shows; each show clears the selection.
//
// The monster pages are counted over the same list the rows come from, and
// the down arrow shows only while a further page exists, so it never leads
// to an empty page.
//
// Interface positions 620-640 (relative to the window's corner) place its
// parts; its images are in the set "Default". Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/VyWindow.h"

namespace VyLib {
class CCharacter;
}
class CButtonSubWindow;
class CCollectionData;
class CImageFrame;
class CRichTextBoard;
class CSpriteAnim;

class CCollectionWindow : public CVyWindow {
public:
    static constexpr int32_t kMonstersPerPage = 13;
    static constexpr int32_t kTitlesPerPage = 50;
    static constexpr int32_t kTitleColumns = 5;
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kMonsterTab = 1;
    static constexpr int32_t kTitleTab = 0;
    // The text of a row or cell not collected yet.
    static constexpr const char* kUnknown = "??????";
    // The preview turns by this many radians per second of real time.
    static constexpr float kTurnSpeed = 0.8f;
    static constexpr int32_t kPreviewSize = 512;

    CCollectionWindow();
    ~CCollectionWindow() override;

    void OnUpdate(uint32_t time) override;

    // Pages of a monster list of that many rows.
    static int32_t MonsterPageCount(size_t rows);

    int32_t GetTab() const { return m_tab; }
    int32_t GetMonsterPage() const { return m_monsterPage; }
    int32_t GetMonsterPageCount() const;
    int32_t GetTitlePage() const { return m_titlePage; }
    // Index in the monster list, -1 none.
    int32_t GetSelectedMonster() const { return m_selectedMonster; }
    const std::shared_ptr<VyLib::CCharacter>& GetPreview() const { return m_preview; }
    CButtonSubWindow* GetButton(const std::string& name) const;
    // Absolute rectangle of the row of monster list index i on its page, and
    // of the cell of title list index i.
    VyLib::IntRect MonsterRow(int32_t index) const;
    VyLib::IntRect TitleCell(int32_t index) const;

private:
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnKeyRelease(VyKeyEventArg* arg);
    void OnButtonClick(VyEventArg* arg);
    void SelectMonster(int32_t index);
    void ShowArrows();
    void ReleasePreview();
    static void Play(int32_t sound);

    CImageFrame* m_hoverFrame = nullptr;
    CRichTextBoard* m_titleText = nullptr;
    CImageFrame* m_usingFrame = nullptr;
    CRichTextBoard* m_monsterText = nullptr;
    CButtonSubWindow* m_titleButton = nullptr;
    CButtonSubWindow* m_monsterButton = nullptr;
    CButtonSubWindow* m_leftArrow = nullptr;
    CButtonSubWindow* m_rightArrow = nullptr;
    CButtonSubWindow* m_upArrow = nullptr;
    CButtonSubWindow* m_downArrow = nullptr;
    CButtonSubWindow* m_exitButton = nullptr;
    int32_t m_titlePage = 0;
    int32_t m_monsterPage = 0;
    int32_t m_selectedMonster = -1;
    int32_t m_tab = kMonsterTab;
    std::shared_ptr<CSpriteAnim> m_background;
    std::shared_ptr<VyLib::CCharacter> m_preview;
    uint32_t m_lastTime = 0;
};
