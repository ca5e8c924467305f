// CItemInfoBoard: the floating description panel the in-game windows draw
// next to the cursor when it rests on an item, a skill, an equipment skill,
// a compound recipe or a soul. It keeps nothing between frames: a paint
// handler calls one of the Show operations each frame with the thing and a
// point, and the board measures itself,
// places itself around the point by the anchor, and draws its frame
// ("PublicSimpleBoard" 0-8), a header of fixed lines, the list of effect
// lines (16 px apart) and the description at the bottom.
//
// Every line is a text style with, for most, a string of the string table
// as its format; the lines of the last Show are kept for whoever asks
// (GetLines). A board's height counts the list lines it draws. The
// game-data manager owns the one board. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/IntGeometry.h"

class CImageFrame;
class CRichTextBoard;
struct CombatModifier;
struct EquipSkillData;
struct ItemData;
struct ItemEffectRow;
struct SkillData;
struct SkillEntry;
struct SoulData;

class CItemInfoBoard {
public:
    struct Line {
        int32_t style = 0;
        int32_t stringId = -1;   // -1: the style's own text
        int32_t x = 0, y = 0;
        std::string text;
        uint32_t colour = 0xdeadc0de;   // the style's own colour
    };
    static constexpr int32_t kLineHeight = 16;
    static constexpr uint32_t kFrameColour = 0xBFFFFFFF;
    static constexpr uint32_t kDescriptionColour = 0xFFFF3A3A;

    CItemInfoBoard();
    virtual ~CItemInfoBoard();
    CItemInfoBoard(const CItemInfoBoard&) = delete;
    CItemInfoBoard& operator=(const CItemInfoBoard&) = delete;

    // The frame, when all nine "PublicSimpleBoard" pieces exist.
    bool Load();
    bool HasFrame() const { return m_frame != nullptr; }

    // Price factor -1: no price line; otherwise the shop's factor, with
    // `selling` for its sell list.
    void ShowItem(const ItemData* item, int32_t x, int32_t y, int32_t anchor, float priceFactor, bool selling);
    // The level shown is the hero's level of the skill (0: none).
    void ShowSkill(const SkillData* skill, int32_t x, int32_t y, int32_t level, int32_t anchor, bool nextLevel);
    // The equipment skill `code` at the record's level; `points` is the
    // hero's experience with it; price factor -1 shows the experience line
    // instead of a price. Its kind line is string 190 + code.
    void ShowEquipSkill(int32_t code, const EquipSkillData* skill, int32_t level, int32_t points, int32_t x,
                        int32_t y, int32_t anchor, float priceFactor, bool selling);
    // A compound recipe at its level, which is also its number of stars.
    void ShowRecipe(int32_t recipeCode, int32_t recipeLevel, int32_t x, int32_t y, int32_t anchor);
    void ShowSoul(int32_t soulCode, int32_t x, int32_t y, int32_t anchor);
    // One equipment effect row as a shadowed label (the compose window).
    void DrawModifierTag(const ItemEffectRow& row, int32_t x, int32_t y, int32_t style);

    // What the board reads of the hero, which lives above the game data:
    // its experience with a skill and its progress with a recipe. Unset
    // queries read 0.
    struct HeroValues {
        std::function<int32_t(int32_t skillCode)> skillExp;
        std::function<int32_t(int32_t recipeCode)> recipeProgress;
    };
    void SetHeroValues(HeroValues values) { m_hero = std::move(values); }

    // (x, y) moved so that the w x h board lies around it as the anchor says
    // (0 top-left ... 8 bottom-right, row-major).
    static VyLib::IntPos Anchor(int32_t x, int32_t y, int32_t w, int32_t h, int32_t anchor);
    // How many list lines a modifier describes itself in.
    static int32_t ModifierLines(const CombatModifier& modifier);

    // The lines and the rectangle of the last Show.
    const std::vector<Line>& GetLines() const { return m_lines; }
    const VyLib::IntRect& GetLastRect() const { return m_rect; }

private:
    template <class... A>
    void Emit(int32_t style, int32_t stringId, int32_t x, int32_t y, const A&... args);
    void Describe(const CombatModifier& modifier, int32_t style, int32_t x, int32_t& y);
    // The list lines of one skill effect entry, and drawing them.
    static int32_t EntryLines(const SkillEntry& entry);
    void DescribeEntry(const SkillEntry& entry, int32_t x, int32_t& y);
    // The lines below a skill's costs from list row y; the row after them.
    // Without `draw` it only counts.
    int32_t SkillBody(const SkillData& skill, int32_t x, int32_t y, bool draw);
    // The special-kind line of a soul, empty without a kind.
    static std::string SoulKindText(const SoulData& soul);
    void PriceLine(int32_t style, int32_t price, int32_t x, int32_t y, float priceFactor, bool selling, bool canSell);
    // Frame, description text and placement; returns the board's corner.
    VyLib::IntPos Begin(int32_t width, int32_t height, int32_t textId, int32_t textRight, int32_t x, int32_t y,
                        int32_t anchor);
    void End();

    std::unique_ptr<CImageFrame> m_frame;
    std::unique_ptr<CRichTextBoard> m_description;
    HeroValues m_hero;
    std::vector<Line> m_lines;
    VyLib::IntRect m_rect;
    int32_t m_textRight = 0;
    bool m_hasText = false;
    uint32_t m_colour = 0xdeadc0de;   // the style's own colour
};
