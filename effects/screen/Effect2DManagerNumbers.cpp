// Numbers and floating texts of the 2-D effect manager: rows of images
// (digits, signs, place units, words) built from the resource table,
// animated by the number kinds of the effect table (12 scale, 13 alpha,
// 14 clip, 15 stop, 16 hop), and short texts on a board.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ImageFrame.h"

namespace {

// Interface positions of the floating text's board margins, its text style.
constexpr int32_t kBoardMarginPosition[3] = {851, 852, 853};
constexpr int32_t kFloatingTextStyle = 128;
constexpr uint32_t kTextRevealTime = 400;
constexpr uint32_t kTextFadeTime = 500;
// Cap on the board's opacity: 0xbf is 191 of 255, so the board stays translucent behind a fully
// opaque text.
constexpr uint32_t kBoardMostAlpha = 0xbf;
// "-1" as a loop time of a number animation.
constexpr int64_t kEndlessLoop = 9999999;
// A numbered image sequence names its images by one character after the
// base, "0" and onwards: a byte has no more after "0" than this.
constexpr int32_t kMostSequenceImages = 256 - '0';

constexpr float kPi = 3.14159265358979f;

// What the number animations of one frame make of an image.
struct Accumulator {
    // The defaults change nothing, so Accumulate fills in just the fields of the animation's own
    // kind.
    int32_t alpha = 255;
    float offsetX = 0.0f, offsetY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float clipX = 1.0f, clipY = 1.0f;
    // An anchor above -1 is a share of the single image (0 left or top, 1 right or bottom). One at
    // or below -1 is a share of the whole row with 2 subtracted; DrawGroup tells the two apart by
    // this and adds the 2 back.
    float scaleAnchorX = 0.0f, scaleAnchorY = 0.0f;
    float clipAnchorX = 0.0f, clipAnchorY = 0.0f;
};

// a rising from 0 to b gives 0 to c by the curve of the kind.
float Ease(int32_t kind, float a, float b, float c)
{
    // A hop whose phase has no length comes here with b = 0; returning early keeps the cases below
    // from dividing by it.
    if (b <= 0.0f) return 0.0f;
    switch (kind) {
    // Halfway (a = 5, b = 10, c = 20) the kinds give: 0 linear 10, 1 quadratic slowing down 15, 2
    // sine slowing down about 14.1, 3 cosine speeding up about 5.9. An unknown kind gives no
    // movement.
    case 0: return a * c / b;
    case 1: return c - (b - a) * (b - a) * c / (b * b);
    case 2: return c * std::sin(a * (kPi / 2.0f) / b);
    case 3: return c * (1.0f - std::cos(a * (kPi / 2.0f) / b));
    default: return 0.0f;
    }
}

// Works out one animation's effect from the time t since its cycle began, without stored progress,
// so a skipped frame does no harm. Kinds 12 and 14 rely on the work values that AttachNumberEvent
// prepared.
Accumulator Accumulate(const Effect2DElement& a, int64_t t)
{
    Accumulator acc;
    // p[7] is the stagger between images. With none, the images act as one body and the percentage
    // refers to the row: 50 becomes 0.5 - 2 = -1.5. With a stagger each image has its own anchor,
    // and 50 stays 0.5.
    const float anchorShift = a.p[7] == 0 ? 2.0f : 0.0f;
    // Held at the duration, so an image that finished before the others of a staggered row keeps
    // its end scale or clip instead of growing on.
    const float elapsed = static_cast<float>(std::min<int64_t>(a.duration, t));
    switch (a.kind) {
    case 12:
        acc.scaleAnchorX = a.p[1] / 100.0f - anchorShift;
        acc.scaleAnchorY = a.p[2] / 100.0f - anchorShift;
        acc.scaleX = a.work[0] + elapsed * a.work[2];
        acc.scaleY = a.work[1] + elapsed * a.work[3];
        break;
    case 13: {
        const int64_t from = a.p[1], to = a.p[2], hold = a.p[3], fade = a.p[4];
        // The alpha stays at p[1] for p[3] ms, goes to p[2] over p[4] ms and then stays there.
        // With 255 to 0, hold 200 and fade 100, t = 250 gives 255 - 127 = 128. A fade of 0 never
        // reaches the division, because t <= hold and t < hold + 0 cover no further t.
        if (t >= 0 && t <= hold)
            acc.alpha = static_cast<int32_t>(from);
        else if (t < hold + fade)
            acc.alpha = static_cast<int32_t>(from + (to - from) * (t - hold) / fade);
        else
            acc.alpha = static_cast<int32_t>(to);
        break;
    }
    case 14:
        acc.clipAnchorX = a.p[1] / 100.0f - anchorShift;
        acc.clipAnchorY = a.p[2] / 100.0f - anchorShift;
        acc.clipX = a.work[0] + elapsed * a.work[2];
        acc.clipY = a.work[1] + elapsed * a.work[3];
        break;
    case 16: {
        const float first = static_cast<float>(a.p[2]), second = static_cast<float>(a.p[3]);
        const float tf = static_cast<float>(t);
        float d = 0.0f;
        // First phase: out and back within p[2] ms. The time is mirrored at the half, so the curve
        // rises to p[4] and returns the same way: with p[2] = 200 and p[4] = 30, both t = 50 and t
        // = 150 give 15 on the linear curve.
        if (t >= 0 && t <= a.p[2]) {
            const float u = tf > first / 2.0f ? first - tf : tf;
            d = Ease(a.p[6], u, first / 2.0f, static_cast<float>(a.p[4]));
        } else if (t < static_cast<int64_t>(a.p[2]) + a.p[3]) {
            // Second phase: the same out and back over p[3] ms, but to the opposite side and with
            // p[5] as its reach.
            float u = tf - first;
            if (u > second / 2.0f) u = second - u;
            d = -Ease(a.p[6], u, second / 2.0f, static_cast<float>(a.p[5]));
        }
        if (d != 0.0f) {
            // Direction of the first phase, with y growing downwards: 0 down, 1 right, 2 up, 3
            // left.
            switch (a.p[1]) {
            case 0: acc.offsetY = d; break;
            case 1: acc.offsetX = d; break;
            case 2: acc.offsetY = -d; break;
            case 3: acc.offsetX = -d; break;
            default: break;
            }
        }
        break;
    }
    default:
        break;
    }
    return acc;
}

// The row's move from the start to the end position, `elapsed` ms into a
// move of the animation's duration.
void AddMove(const Effect2DElement& a, int64_t elapsed, Accumulator& acc)
{
    float share = 1.0f;
    // Without a duration the share stays 1 and the row stands at its end position at once. The
    // clamp holds the ends when elapsed lies outside the move.
    if (a.duration > 0) share = std::clamp(static_cast<float>(elapsed) / static_cast<float>(a.duration), 0.0f, 1.0f);
    // The table's ends may lie anywhere in 32 bits: the way between them is
    // taken in floating point, where it cannot overflow.
    const auto along = [share](int32_t from, int32_t to) {
        return static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * share;
    };
    // Added to the offset already there, so a hop (kind 16) can ride on top of the move.
    acc.offsetX += along(a.start.x, a.end.x);
    acc.offsetY += along(a.start.y, a.end.y);
}

void Apply(const Accumulator& acc, NumberImage& image)
{
    // Offsets add up over all animations of a frame, which is why UpdateNumbers resets the images
    // first. Scale and clip are replaced instead: the animation stepped last, the one with the
    // highest id, decides them.
    image.offsetX += acc.offsetX;
    image.offsetY += acc.offsetY;
    image.scaleAnchorX = acc.scaleAnchorX;
    image.scaleAnchorY = acc.scaleAnchorY;
    image.scaleX = acc.scaleX;
    image.scaleY = acc.scaleY;
    image.clipAnchorX = acc.clipAnchorX;
    image.clipAnchorY = acc.clipAnchorY;
    image.clipX = acc.clipX;
    image.clipY = acc.clipY;
    // Alpha multiplies into what earlier animations left: an image at 128 with another 128 ends at
    // 128 * 128 / 255 = 64. The clamp keeps a negative table value from turning into a huge
    // unsigned one; the colour's lower 24 bits are untouched.
    if (acc.alpha < 255) {
        const uint32_t alpha = (image.colour >> 24) * static_cast<uint32_t>(std::clamp(acc.alpha, 0, 255)) / 255;
        image.colour = (image.colour & 0x00ffffffu) | (alpha << 24);
    }
}

uint32_t ClockNow(bool gameClock)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return 0;
    return gameClock ? static_cast<uint32_t>(graphics->GetGameTime()) : graphics->GetRealTime();
}

// Without a bracket find gives npos, and substr then returns the whole name.
std::string BaseOf(const std::string& name) { return name.substr(0, name.find('[')); }

} // namespace

// Back to the unanimated look. The picture and xOffset are left alone, since they are the layout
// BuildGroup made once and no later step restores them.
void NumberImage::Reset()
{
    colour = 0xffffffff;
    offsetX = offsetY = 0.0f;
    scaleAnchorX = scaleAnchorY = 0.0f;
    scaleX = scaleY = 1.0f;
    clipAnchorX = clipAnchorY = 0.0f;
    clipX = clipY = 1.0f;
}

// ---- building rows -------------------------------------------------------

void CEffect2DManager::ExpandResource(int32_t resourceId, std::vector<std::string>& names) const
{
    // -1 stands for no resource in the style's fields. That, an unknown id or a kind other than 2
    // and 3 appends nothing, so optional parts of a number simply drop out.
    if (resourceId == -1) return;
    const auto found = m_resources.find(resourceId);
    if (found == m_resources.end()) return;
    const Effect2DResource& resource = found->second;
    if (resource.kind == 3) {
        names.push_back(resource.name);
    } else if (resource.kind == 2) {
        // The count follows the bracket, and atoi stops at the first character that is no digit: a
        // name "n[3]" expands to n0, n1, n2. With a count of 0 or 1 the name is used unchanged,
        // bracket included.
        const size_t bracket = resource.name.find('[');
        const int32_t count =
            bracket == std::string::npos ? 0 : std::atoi(resource.name.c_str() + bracket + 1);
        if (count > 1) {
            const std::string base = resource.name.substr(0, bracket);
            for (int32_t i = 0; i < std::min(count, kMostSequenceImages); ++i)
                names.push_back(base + static_cast<char>('0' + i));
        } else {
            names.push_back(resource.name);
        }
    }
}

// Lays out prefix p[0], sign (p[1] positive, p[2] negative, none for zero), digits and suffix
// p[3]. Digits come off the value from the lowest up, so the list is filled from the suffix
// backwards. For -37 in kind 20 it collects suffix, 7, 3, minus, prefix, and the names are
// appended in reverse.
bool CEffect2DManager::NumberImageNames(const Effect2DElement& style, int32_t value,
                                        std::vector<std::string>& names) const
{
    if (style.kind != 20 && style.kind != 21) return false;
    const auto resource = m_resources.find(style.resourceId);
    const std::string base = resource != m_resources.end() ? BaseOf(resource->second.name) : std::string();
    auto digit = [&base](int64_t d) { return base + static_cast<char>('0' + d); };
    // Built from the end of the row: reversed at the end.
    std::vector<std::string> list;
    ExpandResource(style.p[3], list);
    if (value == 0) {
        list.push_back(digit(0));
    } else {
        const int32_t sign = value > 0 ? style.p[1] : style.p[2];
        // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has no
        // positive counterpart in 32 bits.
        int64_t v = std::llabs(static_cast<int64_t>(value));
        if (style.kind == 20) {
            for (; v > 0; v /= 10) list.push_back(digit(v % 10));
        } else {
            // Kind 21 writes place units after the digits: p[4], p[5] and p[6] for tens, hundreds
            // and thousands within a block of four digits, and p[7] between blocks. 105 becomes 1,
            // p[5], 0, 5.
            const bool teen = v >= 10 && v <= 19;
            bool skipZero = true;
            for (int32_t i = 0; v > 0; ++i, v /= 10) {
                const int64_t d = v % 10;
                // A new block of four begins: its unit goes in before its digits, and zeros at its
                // low end are left out again.
                if (i > 0 && i % 4 == 0) {
                    ExpandResource(style.p[7], list);
                    skipZero = true;
                }
                if (d == 0) {
                    // Zeros at the end of a block give no image, and a run of zeros inside one
                    // gives a single 0: 100 is 1, p[5], while 1005 is 1, p[6], 0, 5.
                    if (skipZero) continue;
                    skipZero = true;
                } else {
                    skipZero = false;
                }
                if (i % 4 > 0 && d != 0) ExpandResource(style.p[3 + i % 4], list);
                // From 10 to 19 the leading 1 is left out and the tens unit stands alone: 12
                // becomes p[4], 2.
                if (i == 1 && teen) continue;
                list.push_back(digit(d));
            }
        }
        ExpandResource(sign, list);
    }
    ExpandResource(style.p[0], list);
    names.insert(names.end(), list.rbegin(), list.rend());
    return true;
}

int32_t CEffect2DManager::ShowRoleNumber(int32_t eventId, int32_t resourceId, const VyLib::IntPos& position,
                                         bool mapAnchored, int32_t spacing)
{
    const auto resource = m_resources.find(resourceId);
    if (!m_events.count(eventId) || resource == m_resources.end() ||
        (resource->second.kind != 2 && resource->second.kind != 3))
        return -1;
    std::vector<std::string> names;
    ExpandResource(resourceId, names);
    return BuildGroup(eventId, names, position, mapAnchored, spacing, 0);
}

int32_t CEffect2DManager::ShowNumberEffect(int32_t eventId, int32_t styleEventId, int32_t value,
                                           const VyLib::IntPos& position, bool mapAnchored, int32_t spacing)
{
    const auto style = m_events.find(styleEventId);
    if (!m_events.count(eventId) || style == m_events.end() || style->second.empty()) return -1;
    // Only the first element of the style event counts; its start.x serves as the alignment of the
    // row and not as a position.
    const Effect2DElement& element = style->second.front();
    std::vector<std::string> names;
    if (!NumberImageNames(element, value, names)) return -1;
    return BuildGroup(eventId, names, position, mapAnchored, spacing, element.start.x);
}

// Makes the row, lays its images side by side and starts the event's animations on it. The id is
// returned even if no image was found; how long the row lives depends on its attached count alone.
int32_t CEffect2DManager::BuildGroup(int32_t eventId, const std::vector<std::string>& names,
                                     const VyLib::IntPos& position, bool mapAnchored, int32_t spacing,
                                     int32_t alignment)
{
    const int32_t id = m_nextGroupId++;
    NumberGroup& group = m_groups[id];
    group.anchor = position;
    group.mapAnchored = mapAnchored;
    const CGraphicsManager* graphics = GetGraphicsManager();
    for (const std::string& name : names) {
        const ImageRecord* record = graphics ? graphics->FindImage(name) : nullptr;
        // A name without an image is skipped and takes no room, neither width nor spacing.
        if (!record) continue;
        NumberImage image;
        image.image = record;
        if (group.images.empty()) {
            // The row's height is that of its first image; anchors that refer to the whole row use
            // it.
            group.width = record->GetWidth();
            group.height = record->GetHeight();
        } else {
            const NumberImage& previous = group.images.back();
            image.xOffset = previous.xOffset + previous.image->GetWidth() + spacing;
            group.width += spacing + record->GetWidth();
        }
        group.images.push_back(image);
    }
    group.alignment = alignment >= 0 && alignment <= 2 ? alignment : 0;
    // Alignment 0 starts the row at the anchor, 1 centres it and 2 ends it there. This must wait
    // until the width is complete. Widths 10, 12 and 8 with spacing 2 give offsets 0, 12, 26 and
    // width 34; centred, they become -17, -5, 9.
    for (NumberImage& image : group.images) image.xOffset -= group.alignment * group.width / 2;
    AttachNumberEvent(eventId, id);
    return id;
}

void CEffect2DManager::ShowComboEffect(int32_t eventId, int32_t groupId)
{
    // The row must be looked up first: AttachNumberEvent reaches it through operator[], which
    // would create an empty row for an id that is gone.
    if (m_events.count(eventId) && m_groups.count(groupId)) AttachNumberEvent(eventId, groupId);
}

void CEffect2DManager::AttachNumberEvent(int32_t eventId, int32_t groupId)
{
    const auto event = m_events.find(eventId);
    if (event == m_events.end()) return;
    const std::vector<Effect2DElement>& rows = event->second;
    for (const Effect2DElement& row : rows) {
        NumberGroup& group = m_groups[groupId];
        // A stop ends what is on the row at this point, including animations from earlier entries
        // of the same event; entries after it start normally. UpdateNumbers does the actual
        // removal, so the attached count is lowered in one place.
        if (row.kind == 15) {
            for (auto& entry : m_numberAnimations)
                if (entry.second.p[0] == groupId && entry.second.state != kEffectDone)
                    entry.second.state = kEffectEnding;
            continue;
        }
        if (row.kind != 12 && row.kind != 13 && row.kind != 14 && row.kind != 16) continue;
        // Each animation holds the row alive by one count, which UpdateNumbers gives back when the
        // animation ends.
        ++group.attached;
        // One animation on the real clock is enough to make the whole row count as real-time, so
        // that it is still drawn when game-clock rows are left out.
        group.gameTime = group.gameTime && row.gameTime;
        Effect2DElement a = row;
        // In the stored copy p[0] holds the row's id; UpdateNumbers and the stop above find the
        // row by it.
        a.p[0] = groupId;
        a.startTime = ClockNow(a.gameTime) + static_cast<uint32_t>(a.delay);
        a.state = a.delay == 0 ? kEffectRunning : kEffectWaiting;
        // Percentages become a start value and a change per millisecond. From 50 to 100 in 200 ms
        // gives 0.5 and 0.0025, so 0.75 after 100 ms. Without a duration the end value applies at
        // once, which also avoids dividing by zero.
        if (a.kind == 12 || a.kind == 14) {
            if (a.duration > 0) {
                a.work[0] = a.p[3] / 100.0f;
                a.work[1] = a.p[4] / 100.0f;
                a.work[2] = static_cast<float>(a.p[5] - a.p[3]) / 100.0f / static_cast<float>(a.duration);
                a.work[3] = static_cast<float>(a.p[6] - a.p[4]) / 100.0f / static_cast<float>(a.duration);
            } else {
                a.work[0] = a.p[5] / 100.0f;
                a.work[1] = a.p[6] / 100.0f;
                a.work[2] = a.work[3] = 0.0f;
            }
        }
        const int32_t id = m_nextAnimationId++;
        Effect2DElement& stored = m_numberAnimations.emplace(id, a).first->second;
        // Stepped right away so that the row already has its first animated state if it is drawn
        // before the next update.
        if (stored.state == kEffectRunning) StepNumberAnimation(stored, group);
    }
}

// ---- the frame's step ------------------------------------------------------

void CEffect2DManager::UpdateNumbers()
{
    // Rows go first, animations second. A row whose last animation ends below is therefore erased
    // in the next update, and until then keeps what this step gave it.
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (it->second.attached <= 0) {
            it = m_groups.erase(it);
            continue;
        }
        for (NumberImage& image : it->second.images) image.Reset();
        ++it;
    }
    for (auto it = m_numberAnimations.begin(); it != m_numberAnimations.end();) {
        Effect2DElement& a = it->second;
        const auto group = m_groups.find(a.p[0]);
        // Marked done before anything else, because both uses of group->second below must not run
        // with the end iterator.
        if (group == m_groups.end()) a.state = kEffectDone;
        if (a.state != kEffectDone) StepNumberAnimation(a, group->second);
        if (a.state == kEffectEnding) {
            a.state = kEffectDone;
            --group->second.attached;
        }
        it = a.state == kEffectDone ? m_numberAnimations.erase(it) : std::next(it);
    }
}

// Applies one animation to the images of its row for the current time. It only sets the state to
// ending; erasing the element and lowering the count is left to UpdateNumbers.
void CEffect2DManager::StepNumberAnimation(Effect2DElement& a, NumberGroup& group)
{
    const uint32_t now = ClockNow(a.gameTime);
    if (a.state == kEffectWaiting) {
        if (now < a.startTime) return;
        a.state = kEffectRunning;
    }
    if (a.state != kEffectRunning) return;
    const int64_t start = a.startTime, t = now;
    const int64_t duration = a.duration;
    int64_t cycle = start, total = duration;
    if (a.loop) {
        const int64_t loop = a.loopTime == -1 ? kEndlessLoop : a.loopTime;
        // Number of whole cycles so far, limited to those that fit the loop time. With duration
        // 300 and loop time 1000, 700 ms after the start k is 2 and the current cycle is 100 ms
        // old. An endless loop still ends after 9999999 ms, not quite three hours.
        int64_t k = duration > 0 ? (t - start) / duration : 0;
        if (t >= start + loop && duration > 0) k = std::min(k, loop / duration);
        cycle = start + k * duration;
        total = loop;
    }
    const int64_t stagger = a.p[7];
    std::vector<NumberImage>& images = group.images;
    if (stagger != 0 && !images.empty()) {
        const int64_t span = std::llabs(static_cast<int64_t>(images.size() - 1) * stagger);
        for (size_t i = 0; i < images.size(); ++i) {
            // Delay of image i. A positive stagger runs from the first image, a negative one from
            // the last: three images at 50 wait 0, 50, 100 ms, at -50 they wait 100, 50, 0.
            const int64_t g = (stagger > 0 ? 0 : span) + static_cast<int64_t>(i) * stagger;
            // An image whose turn has not come waits at the start position with its plain scale,
            // clip and alpha.
            if (t < start + g) {
                images[i].offsetX += static_cast<float>(a.start.x);
                images[i].offsetY += static_cast<float>(a.start.y);
                continue;
            }
            // The latest cycle start h for which h + g is not after now.
            int64_t h = cycle;
            // Steps back by whole cycles, rounded up. With duration 300, a cycle begun at 600, now
            // 650 and a delay of 100, h drops from 600 to 300, so this image is still 250 ms into
            // its previous cycle.
            if (h + g > t) h -= duration > 0 ? ((h + g - t + duration - 1) / duration) * duration : h + g - t;
            Accumulator acc = Accumulate(a, t - h - g);
            AddMove(a, t - h - g, acc);
            Apply(acc, images[i]);
        }
        // The most delayed image begins span ms late, so the animation lasts that much longer to
        // let it finish.
        total += span;
    } else {
        Accumulator acc = Accumulate(a, t - cycle);
        AddMove(a, t - cycle, acc);
        for (NumberImage& image : images) Apply(acc, image);
    }
    // Tested after applying, so the step that ends the animation still shows its final state.
    if (start + total < t) a.state = kEffectEnding;
}

// ---- floating texts --------------------------------------------------------

void CEffect2DManager::AddFloatingText(const std::string& text, int32_t x, int32_t y, uint32_t startTime,
                                       int32_t duration, bool mapAnchored)
{
    FloatingText floating;
    floating.startTime = startTime;
    floating.text = text;
    floating.position = VyLib::IntPos(x, y);
    floating.duration = duration;
    floating.mapAnchored = mapAnchored;
    m_texts.push_back(floating);
}

void CEffect2DManager::DrawFloatingTexts()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || m_texts.empty()) return;
    CEffect2DHost& host = GetEffect2DHost();
    const VyLib::IntPos& p1 = graphics->GetUIPosition(kBoardMarginPosition[0]);
    const VyLib::IntPos& p2 = graphics->GetUIPosition(kBoardMarginPosition[1]);
    const VyLib::IntPos& p3 = graphics->GetUIPosition(kBoardMarginPosition[2]);
    const uint32_t now = graphics->GetRealTime();
    for (const FloatingText& text : m_texts) {
        const VyLib::IntPos at = text.mapAnchored ? host.MapToScreen(text.position) : text.position;
        // Measured in the font the text is drawn in: the current font may be
        // a smaller one, and the board (and the reveal's clip) would then cut
        // the text short.
        const int32_t w = graphics->MeasureStyledText(kFloatingTextStyle, text.text.c_str()) + p1.x;
        // The first margin enlarges the measured text (p1.x is already in w), the second shifts
        // the board, and the third extends it to the right and below.
        const int32_t left = at.x - w / 2 + p2.x, top = at.y + p2.y;
        const VyLib::IntRect box(left, top, left + w + p3.x, top + p1.y + p3.y);
        const uint32_t end = text.startTime + static_cast<uint32_t>(text.duration);
        uint32_t colour = 0xffffffff;
        // Full colour until the last 500 ms: a text from 1000 lasting 3000 ends at 4000 and begins
        // to fade after 3500.
        if (end - kTextFadeTime < now) colour = FadeColorByDistance(now, end, kTextFadeTime);
        const uint32_t alpha = colour >> 24;
        const uint32_t boardColour = (colour & 0x00ffffffu) | (std::min(alpha, kBoardMostAlpha) << 24);
        if (m_board) m_board->Draw(box, boardColour, 0, 4);
        const VyLib::IntRect* previous = graphics->GetClipRect();
        const bool hadClip = previous != nullptr;
        // Copied, so that putting the clip back does not depend on the pointer after SetClipRect.
        const VyLib::IntRect saved = hadClip ? *previous : VyLib::IntRect();
        const bool revealing = now >= text.startTime && now <= text.startTime + kTextRevealTime;
        if (revealing) {
            VyLib::IntRect clip = box;
            // The visible part grows from the left with time: a board 200 wide shows 50 pixels
            // after 100 of the 400 ms. The product is taken in 64 bits so that it cannot overflow.
            clip.right = box.left +
                         static_cast<int32_t>(static_cast<int64_t>(box.Width()) * (now - text.startTime) / kTextRevealTime);
            graphics->SetClipRect(&clip);
        }
        // The text gets the uncapped alpha, unlike the board. Each push needs its pop before the
        // next text.
        graphics->PushAlpha(static_cast<float>(alpha) / 255.0f);
        graphics->DrawStyledText(kFloatingTextStyle, at.x, at.y, text.text);
        graphics->PopAlpha();
        if (revealing) graphics->SetClipRect(hadClip ? &saved : nullptr);
    }
}

// ---- drawing rows ------------------------------------------------------------

void CEffect2DManager::DrawNumberGroups(bool skipGameClock)
{
    if (!GetEffect2DHost().HasCurrentMap()) return;
    for (const auto& entry : m_groups) {
        if (skipGameClock && entry.second.gameTime) continue;
        DrawGroup(entry.second);
    }
}

void CEffect2DManager::DrawGroup(const NumberGroup& group)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || group.images.empty()) return;
    const VyLib::IntPos origin = group.mapAnchored ? GetEffect2DHost().MapToScreen(group.anchor) : group.anchor;
    const float groupWidth = static_cast<float>(group.width), groupHeight = static_cast<float>(group.height);
    // Left edge of the row relative to the origin; subtracting it from an xOffset takes the
    // alignment out again.
    const int32_t firstOffset = group.images.front().xOffset;
    for (const NumberImage& image : group.images) {
        // An image clipped to nothing is not drawn; written as a negation, the test also skips a
        // NaN.
        if (!(image.clipX > 0.0f) || !(image.clipY > 0.0f)) continue;
        const float x = static_cast<float>(origin.x + image.xOffset) + image.offsetX;
        const float y = static_cast<float>(origin.y) + image.offsetY;
        const float w = static_cast<float>(image.image->GetWidth()), h = static_cast<float>(image.image->GetHeight());
        const VyLib::IntRect* previous = graphics->GetClipRect();
        const bool hadClip = previous != nullptr;
        const VyLib::IntRect saved = hadClip ? *previous : VyLib::IntRect();
        const bool clipped = image.clipX < 1.0f || image.clipY < 1.0f;
        if (clipped) {
            float left, top, cw, ch;
            // The clip is a window on this image alone. An image 40 wide with clipX 0.5 shows its
            // left 20 pixels at anchor 0 and its right 20 at anchor 1.
            if (image.clipAnchorX > -1.0f) {
                left = x + (1.0f - image.clipX) * w * image.clipAnchorX;
                top = y + (1.0f - image.clipY) * h * image.clipAnchorY;
                cw = w * image.clipX;
                ch = h * image.clipY;
            } else {
                // One window over the whole row, the same for all images that share an offset, so
                // the row is uncovered as one picture.
                left = static_cast<float>(origin.x) + image.offsetX + static_cast<float>(firstOffset) +
                       (1.0f - image.clipX) * (image.clipAnchorX + 2.0f) * groupWidth;
                top = static_cast<float>(origin.y) + image.offsetY +
                      (1.0f - image.clipY) * (image.clipAnchorY + 2.0f) * groupHeight;
                cw = groupWidth * image.clipX;
                ch = groupHeight * image.clipY;
            }
            const VyLib::IntRect box(Effect2DPixel(left), Effect2DPixel(top), Effect2DPixel(left + cw),
                                     Effect2DPixel(top + ch));
            graphics->SetClipRect(&box);
        }
        if (image.scaleX != 1.0f || image.scaleY != 1.0f) {
            float left, top;
            if (image.scaleAnchorX > -1.0f) {
                left = x + (1.0f - image.scaleX) * w * image.scaleAnchorX;
                top = y + (1.0f - image.scaleY) * h * image.scaleAnchorY;
            } else {
                // The row's fixed point, measured from this image's left edge. In a row 100 wide
                // with anchor 0.5, an image 30 from the row's start has fixedX 20; at scale 2 it
                // moves 20 to the left, and the row grows around its middle without gaps opening
                // unevenly.
                const float fixedX = (image.scaleAnchorX + 2.0f) * groupWidth - static_cast<float>(image.xOffset - firstOffset);
                const float fixedY = (image.scaleAnchorY + 2.0f) * groupHeight;
                left = x + (1.0f - image.scaleX) * fixedX;
                top = y + (1.0f - image.scaleY) * fixedY;
            }
            const VyLib::IntRect destination(Effect2DPixel(left), Effect2DPixel(top), Effect2DPixel(left + w * image.scaleX),
                                             Effect2DPixel(top + h * image.scaleY));
            graphics->DrawImageStretched(image.image, destination, image.colour);
        } else {
            graphics->DrawImage(image.image, Effect2DPixel(x), Effect2DPixel(y), image.colour);
        }
        // Restored after each image, since the next one may have another window or none.
        if (clipped) graphics->SetClipRect(hadClip ? &saved : nullptr);
    }
}
