// The dialog board's geometry (from the interface positions 270 to 298) and
// its drawing.
#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"
#include "script/StoryHost.h"
#include "script/TipsManager.h"

namespace {

// Interface positions of the board.
enum : int32_t {
    kStartSize0 = 270, kBoxSize0 = 271, kPortraitSize0 = 272, kLeftPortrait0 = 273, kRightPortrait0 = 274,
    kTextCorner0 = 275, kTextSize0 = 276, kStartCentre0 = 277, kBoxCentre0 = 278,
    kStartSize1 = 279, kBoxSize1 = 280, kPortraitSize1 = 281, kLeftPortrait1 = 282, kRightPortrait1 = 283,
    kTextCorner1 = 284, kTextSize1 = 285, kStartCentre1 = 286,
    kBubbleOffsets = 287, kBubbleTopLeft = 288, kBubbleBottomRight = 289, kBubbleThreshold = 290,
    kTailOffsets = 291, kTailBand = 292, kSelectionMargin = 293, kSelectionMinimum = 294,
    kHighlightOffset = 295, kNameBarX = 296, kNameBarY = 297, kContinueOffset = 298,
};

// A rectangle of the size, centred on the point.
VyLib::IntRect Centred(const VyLib::IntPos& size, int32_t cx, int32_t cy)
{
    return VyLib::IntRect(cx - size.x / 2, cy - size.y / 2, cx - size.x / 2 + size.x, cy - size.y / 2 + size.y);
}

// When the bounds cross, as for a bubble larger than its allowed area, the lower one wins, so the
// box keeps to the left or top limit.
int32_t ClampInt(int32_t lo, int32_t value, int32_t hi) { return std::max(lo, std::min(value, hi)); }

// Touching edges count as overlapping.
bool RectsOverlap(const VyLib::IntRect& a, const VyLib::IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool IsEmpty(const VyLib::IntRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// The box's frame stretches to the box's height, so its edges lie further
// in on a box grown for a question's answers: an offset set against an edge
// of a box of the style's own height moves with the box's height.
int32_t FromEdge(int32_t offset, int32_t style, const VyLib::IntRect& box)
{
    const int32_t base = UIPosition(style == 1 ? kBoxSize1 : kBoxSize0).y;
    if (base <= 0 || box.Height() <= 0) return offset;
    // The product is taken in 64 bits before the division. An offset of -20 in a box grown from
    // 200 to 300 becomes -30.
    return static_cast<int32_t>(static_cast<int64_t>(offset) * box.Height() / base);
}

bool FacesRight(float facing)
{
    // Both quarter turns count as right: the lower bound lies a hair beyond minus half pi, so a
    // difference of exactly that angle still passes.
    const float d = AngleDifference(facing, 0.0f);
    return d > -1.5707965f && d <= 1.5707963f;
}

} // namespace

// For a speaker's bubble this also sets m_tail, which UpdateBubbleTail later refines, so m_speaker
// and m_bubbleRole must be current before the call. Style 2 has no box and yields an empty
// rectangle.
VyLib::IntRect CDialogBoard::ComputeBoxRect(const DialogEntry& e, int32_t extraHeight)
{
    const VyLib::IntPos screen = ScreenSize();
    const int32_t extra = std::max(0, extraHeight);
    if (e.style == 2) return VyLib::IntRect(0, 0, 0, 0);
    if (e.style == 0) {
        // The box stands on the bottom of the screen: it grows upward.
        const VyLib::IntPos centre = UIPosition(kBoxCentre0);
        VyLib::IntRect box = Centred(UIPosition(kBoxSize0), screen.x / 2 + centre.x, screen.y + centre.y);
        box.top -= extra;
        return box;
    }
    const VyLib::IntPos base = UIPosition(kBoxSize1);
    const VyLib::IntPos size(base.x, base.y + extra);
    if (m_bubbleRole == -1) return Centred(size, screen.x / 2, screen.y / 2);
    const VyLib::IntPos topLeft = UIPosition(kBubbleTopLeft);
    const VyLib::IntPos bottomRight = UIPosition(kBubbleBottomRight);
    const VyLib::IntPos offsets = UIPosition(kBubbleOffsets);
    // These limits are for the bubble's centre, so half its size is taken off at each side. With a
    // left margin of 10 and a width of 200, the centre stops at 110.
    const int32_t minX = topLeft.x + size.x / 2;
    const int32_t maxX = bottomRight.x + screen.x - size.x / 2;
    const int32_t minY = topLeft.y + size.y / 2;
    const int32_t maxY = bottomRight.y + screen.y - size.y / 2;
    const int32_t x = ClampInt(minX, m_speaker.x, maxX);
    const int32_t threshold = screen.y * UIPosition(kBubbleThreshold).y / 100;
    // A taller bubble keeps its near edge by the speaker's head, and stays
    // on the side of the head where his earlier pages stood when it fits
    // there pushed against the screen's edge.
    const auto away = [extra](int32_t offset) { return offset < 0 ? offset - extra / 2 : offset + extra / 2; };
    // True for grown bubbles only. The place is clamped first; then, for a negative offset, the
    // bubble's bottom may not pass below m_speaker.y, and otherwise its top may not pass above it.
    const auto keepsSide = [&](int32_t offset, int32_t y) {
        const int32_t clamped = ClampInt(minY, y, maxY);
        return extra > 0 && (offset < 0 ? clamped + size.y / 2 <= m_speaker.y : clamped - size.y / 2 >= m_speaker.y);
    };
    // The offsets run from the head to the bubble's centre. With the head at 300, an offset of
    // -100 and 40 extra, the centre moves from 200 to 180, and a bubble grown from 80 to 120 high
    // keeps its bottom at 240.
    const int32_t first = m_speaker.y + away(offsets.x);
    const int32_t second = m_speaker.y + away(offsets.y);
    int32_t y = 0;
    // A speaker at or above the threshold tries offsets.x first, one below it offsets.y. The other
    // offset is taken when that place neither fits nor keeps its side.
    if (m_speaker.y <= threshold)
        y = first >= minY || keepsSide(offsets.x, first) ? first : second;
    else
        y = second <= maxY || keepsSide(offsets.y, second) ? second : first;
    // The fallback place was not tested against the limits, and one accepted by keepsSide may lie
    // outside them, so the result is clamped here.
    y = ClampInt(minY, y, maxY);
    // Set after the clamp, which can push the bubble across the head: 7 when its centre ends up
    // below m_speaker.y, otherwise 5.
    m_tail = y > m_speaker.y ? 7 : 5;
    return Centred(size, x, y);
}

VyLib::IntRect CDialogBoard::ComputeStartRect(const DialogEntry& e) const
{
    const VyLib::IntPos screen = ScreenSize();
    if (e.style == 2) return VyLib::IntRect(0, 0, 0, 0);
    if (e.style == 0) {
        const VyLib::IntPos centre = UIPosition(kStartCentre0);
        return Centred(UIPosition(kStartSize0), screen.x / 2 + centre.x, screen.y + centre.y);
    }
    const VyLib::IntPos centre = UIPosition(kStartCentre1);
    const VyLib::IntPos from = m_bubbleRole != -1 ? m_speaker : VyLib::IntPos(screen.x / 2, screen.y / 2);
    return Centred(UIPosition(kStartSize1), from.x + centre.x, from.y + centre.y);
}

VyLib::IntRect CDialogBoard::ComputeTextRect(const DialogEntry& e, const VyLib::IntRect& box) const
{
    if (e.style == 2) return VyLib::IntRect(0, 0, 0, 0);
    const bool bubble = e.style == 1;
    const VyLib::IntPos size = UIPosition(bubble ? kTextSize1 : kTextSize0);
    const VyLib::IntPos corner = UIPosition(bubble ? kTextCorner1 : kTextCorner0);
    const VyLib::IntPos portrait = UIPosition(bubble ? kPortraitSize1 : kPortraitSize0);
    VyLib::IntRect rect(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
    // Style 0 makes room for both portraits, style 1 for one at most, the left first. With corner
    // 20, width 300 and portraits 80 wide, two faces leave 100 to 240 in style 0 and 100 to 320 in
    // style 1.
    if (e.leftFace != -1) rect.left += portrait.x;
    if (e.rightFace != -1 && (!bubble || e.leftFace == -1)) rect.right -= portrait.x;
    return rect.Offset(box.left, box.top);
}

VyLib::IntRect CDialogBoard::ComputeSelectionRect(int32_t count, int32_t widest) const
{
    const VyLib::IntPos screen = ScreenSize();
    const VyLib::IntPos minimum = UIPosition(kSelectionMinimum);
    const VyLib::IntPos size(std::max(widest, minimum.x), std::max(count * kOptionRowHeight, minimum.y));
    const VyLib::IntRect centred = Centred(size, screen.x / 2, screen.y / 2);
    if (!RectsOverlap(centred, m_target)) return centred;
    // Tries whole rows away from the centre, down before up: +1, -1, +2, -2 and so on to 19. The
    // zero step repeats the place just refused. If no place is clear of m_target, the centred one
    // is returned despite the overlap.
    for (int32_t i = 0; i < 20; ++i) {
        for (const int32_t dy : {kOptionRowHeight * i, -kOptionRowHeight * i}) {
            const VyLib::IntRect moved = centred.Offset(0, dy);
            if (!RectsOverlap(moved, m_target)) return moved;
        }
    }
    return centred;
}

// Returns the tail's x measured from the box's left edge and settles its form in m_tail. With no
// role, or one the host cannot find, m_tail becomes kNoTail and the result is -1.
int32_t CDialogBoard::UpdateBubbleTail()
{
    if (m_bubbleRole == -1) {
        m_tail = kNoTail;
        return -1;
    }
    StoryRole role;
    if (!GetStoryHost().FindRole(m_bubbleRole, role)) {
        m_tail = kNoTail;
        return -1;
    }
    const VyLib::IntRect& box = IsBoxReady() ? m_box : m_target;
    const int32_t d = (box.left + box.right) / 2 - m_speaker.x;
    const VyLib::IntPos band = UIPosition(kTailBand);
    // The family, 5 or 7, carries over from ComputeBoxRect. The choice made here stays within the
    // pair, so repeated calls do not switch between above and below.
    const int32_t family = m_tail >= 7 ? 7 : 5;
    // Inside the band the speaker's facing decides, outside it the side on which the bubble lies.
    // With a band of -40 to 40, a bubble centred 60 to the right of the speaker takes family + 1.
    if (d >= band.x && d <= band.y)
        m_tail = family + (FacesRight(role.facing) ? 1 : 0);
    else
        m_tail = d < band.x ? family : family + 1;
    const VyLib::IntPos offsets = UIPosition(kTailOffsets);
    // Forms 6 and 8 use the second offset. A speaker at 400, an offset of -10 and a box starting
    // at 300 give 90.
    const bool second = m_tail == 6 || m_tail == 8;
    return m_speaker.x + (second ? offsets.y : offsets.x) - box.left;
}

VyLib::IntRect CDialogBoard::LeftPortraitRect() const
{
    const bool bubble = m_current.style == 1;
    const VyLib::IntPos size = UIPosition(bubble ? kPortraitSize1 : kPortraitSize0);
    const VyLib::IntPos corner = UIPosition(bubble ? kLeftPortrait1 : kLeftPortrait0);
    const int32_t left = m_box.left + corner.x;
    const int32_t bottom = m_box.bottom + FromEdge(corner.y, m_current.style, m_box);
    return VyLib::IntRect(left, bottom - size.y, left + size.x, bottom);
}

VyLib::IntRect CDialogBoard::RightPortraitRect() const
{
    const bool bubble = m_current.style == 1;
    const VyLib::IntPos size = UIPosition(bubble ? kPortraitSize1 : kPortraitSize0);
    const VyLib::IntPos corner = UIPosition(bubble ? kRightPortrait1 : kRightPortrait0);
    const int32_t right = m_box.right + corner.x;
    const int32_t bottom = m_box.bottom + FromEdge(corner.y, m_current.style, m_box);
    return VyLib::IntRect(right - size.x, bottom - size.y, right, bottom);
}

VyLib::IntRect CDialogBoard::NameBarRect() const
{
    const VyLib::IntPos x = UIPosition(kNameBarX);
    const VyLib::IntPos y = UIPosition(kNameBarY);
    // Its bottom stands on the box's top edge; its height stays.
    const int32_t bottom = m_box.top + FromEdge(y.y, m_current.style, m_box);
    // y.x and y.y are the offsets of the bar's top and bottom. With -10 and 20 and a box twice the
    // style's height, the bottom lies 40 below the box's top edge and the bar is still 30 high.
    return VyLib::IntRect(m_box.left + x.x, bottom - (y.y - y.x), m_box.right + x.y, bottom);
}

int32_t CDialogBoard::OptionCount() const
{
    const auto found = m_tables.selections.find(m_current.selection);
    if (found == m_tables.selections.end()) return 0;
    int32_t count = 0;
    for (int32_t option : found->second.option) count += option != -1 ? 1 : 0;
    return count;
}

void CDialogBoard::OnPaint(VyEventArg*) { Draw(); }

void CDialogBoard::DrawPortraits()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    CStoryHost& host = GetStoryHost();
    const DialogEntry& c = m_current;
    if (c.leftFace != -1) {
        const ImageRecord* face = host.GetHeadImage(c.leftRole, c.leftFace);
        if (face)
            graphics->DrawImageStretched(face, LeftPortraitRect(),
                                         c.side == DialogEntry::kLeft ? 0xffffffff : 0xff666666);
    }
    if (c.rightFace != -1) {
        const ImageRecord* face = host.GetHeadImage(c.rightRole, c.rightFace);
        if (face)
            graphics->DrawImageStretched(face, RightPortraitRect(),
                                         c.side == DialogEntry::kRight ? 0xffffffff : 0xff666666);
    }
    const int32_t speaker = c.side == DialogEntry::kRight ? c.rightRole : c.leftRole;
    if (speaker == -1) return;
    const std::string name = host.GetSpeakerName(speaker);
    if (name.empty()) return;
    int32_t x = m_box.left;
    if (c.leftFace != -1 && host.GetHeadImage(c.leftRole, c.leftFace)) x += LeftPortraitRect().Width();
    // Beside the left portrait, and never left of the name bar: a speaker
    // on the right, with no portrait on the left, still has his name on it.
    // It keeps its place on the bar when the bar moves with a grown box.
    const VyLib::IntRect bar = NameBarRect();
    x = std::max(x, bar.left);
    // Taking off the bar's own top offset puts the name at the box's top edge while the box has
    // its style's height. On a grown box the name shifts as far as the bar does.
    graphics->DrawStyledText(0, x, bar.top - UIPosition(kNameBarY).x, name.c_str());
}

void CDialogBoard::DrawOptions()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    // The order is back to front: frame, highlight, then the options' text, so the highlight stays
    // behind the words.
    m_selectionFrame->Draw(m_selectionFrameRect, 0xffffffff, 0, 4);
    const VyLib::IntRect& rows = m_optionsBoard.GetRect();
    const VyLib::IntPos mouse = GetMousePos();
    const VyLib::IntPos offset = UIPosition(kHighlightOffset);
    const auto found = m_tables.selections.find(m_current.selection);
    if (found != m_tables.selections.end()) {
        for (int32_t i = 0; i < DialogSelection::kOptions; ++i) {
            if (found->second.option[i] == -1) continue;
            const int32_t top = rows.top + kOptionRowHeight * i;
            const VyLib::IntRect row(rows.left, top, rows.right, top + kOptionRowHeight);
            if (!PointInRect(mouse.x, mouse.y, row)) continue;
            graphics->DrawImageByNameStretched(
                "SaveLoadWindowAutoFrame",
                VyLib::IntRect(row.left - offset.x, row.top - offset.y, row.right + offset.x, row.bottom + offset.y),
                0xffffffff);
            break;
        }
    }
    m_optionsBoard.Draw();
}

// Works from back to front: tips, picture, box frame, name bar, portraits and text, then the
// continue mark or the options. Nothing is drawn, tips included, unless the current entry is a
// text and the host allows dialogs.
void CDialogBoard::Draw()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || m_current.kind != DialogEntry::kText || !GetStoryHost().IsDialogAllowed()) return;
    if (CTipsManager* tips = GetTipsManager()) tips->Render();
    graphics->SetDrawLayer(6);
    if (m_picture) {
        if (const SpriteFrame* frame = m_picture->GetCurrent()) {
            const int32_t w = frame->source.Width();
            const int32_t h = frame->source.Height();
            const int32_t x = (ScreenSize().x - w) / 2;
            // Leaves a sixth of the picture's height free above the box: a picture 120 high starts
            // 140 above the box's top and ends 20 above it.
            const int32_t y = m_box.top - 7 * h / 6;
            graphics->DrawImageByName("DialogPicFrame", x - 10, y - 10, 0xffffffff);
            graphics->DrawSprite(m_picture.get(), x, y, 1.0f, 1.0f, 0xffffffff);
        }
    }
    if (!m_current.text.empty()) {
        if (!IsEmpty(m_box)) {
            const int32_t targetWidth = m_target.Width();
            // Scales the tail's x from the target's width to the present one: 90 in a target 300
            // wide becomes 45 while the box is 150 wide. The test avoids dividing by a zero width.
            const int32_t tailX = targetWidth > 0 ? m_tailX * m_box.Width() / targetWidth : m_tailX;
            m_boxFrame->Draw(m_box, 0xffffffff, tailX, m_tail);
            const int32_t speaker =
                m_current.side == DialogEntry::kRight ? m_current.rightRole : m_current.leftRole;
            if (speaker != -1 && CanTextShow())
                graphics->DrawImageByNameStretched("ZOLTDialogBar", NameBarRect(), 0xffffffff);
        }
        if (CanTextShow()) {
            if (graphics->FindFont("simsun-14")) graphics->SetFont("simsun-14");
            if (!IsEmpty(m_box)) DrawPortraits();
            m_textBoard.Draw();
        }
    }
    if (!CanTextShow() || !IsTextRevealed()) return;
    // Options wait until at most one entry is left in m_queue. While more are queued, the continue
    // mark shows even if the entry has a selection.
    if (m_current.selection == -1 || m_queue.size() > 1) {
        const VyLib::IntPos offset = UIPosition(kContinueOffset);
        if (!IsEmpty(m_textRect))
            graphics->DrawImageByName("ZOLTDialogBtn", m_textRect.right + offset.x, m_textRect.bottom + offset.y,
                                      0xffffffff);
    } else if (OptionCount() > 0) {
        DrawOptions();
    }
}
