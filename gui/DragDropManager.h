// CDragDropManager: the one drag that can be under way in a running game.
//
// It keeps which window a drag comes from (a source-kind code the in-game
// windows define; the manager only stores it), the dragged value (a slot,
// item or skill index of that window), the icon that follows the cursor and
// two callbacks of the source: one the drop target calls to learn what is
// dragged, one run when the drag is cancelled with notification. The
// no-drag kind given at construction means "no drag"; no source may use it.
// The manager takes no input itself: the game window moves the icon to its
// mouse position every frame and draws it last, over everything.
//
// One instance (GetDragDropManager, null outside a running game). Main
// thread only; the callbacks run synchronously inside Drop and CancelDrag.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/app/Singleton.h"
#include "engine/math/IntGeometry.h"

struct ImageRecord;

class CDragDropManager : public Singleton<CDragDropManager> {
public:
    // Given the dragged value, answers what the source holds there.
    using SourceCallback = std::function<int32_t(int32_t)>;
    using CancelCallback = std::function<void(int32_t)>;
    // Given the dragged value and a copy of the source callback; true when
    // the drop changed something.
    using DropHandler = std::function<bool(int32_t, SourceCallback)>;

    static constexpr int32_t kTopLayer = 6;

    explicit CDragDropManager(int32_t noDragKind);
    ~CDragDropManager();

    bool IsDragging() const { return m_sourceKind != m_noDragKind && m_value != -1; }
    int32_t GetDragSource() const { return m_sourceKind; }
    int32_t GetDragIndex() const { return IsDragging() ? m_value : -1; }
    const ImageRecord* GetDragIcon() const { return IsDragging() ? m_icon : nullptr; }
    // 0 by 0: the icon is drawn at its own size.
    void SetIconSize(int32_t width, int32_t height);
    VyLib::IntPos GetPosition() const { return m_position; }

    // Refused (false, the drag under way untouched) for value -1 or the
    // no-drag kind. Otherwise a drag under way is cancelled with notification
    // first.
    bool BeginDrag(int32_t value, int32_t sourceKind, SourceCallback source, const ImageRecord* icon,
                   CancelCallback cancel);
    // Hands the drag to the target's handler (an empty one refuses); the
    // drag ends without notification whatever the handler answered.
    bool Drop(const DropHandler& handler);
    // Ends a drag under way; with notify, its cancel callback runs with the
    // value first.
    void CancelDrag(bool notify);
    // Only while dragging.
    void MoveTo(int32_t x, int32_t y);
    // Selects the top draw layer (always, and leaves it selected), then
    // draws the icon centred on the position in the colour.
    void Draw(uint32_t colour) const;

private:
    VyLib::IntPos m_position{0, 0};
    int32_t m_noDragKind;
    int32_t m_iconWidth = 0;
    int32_t m_iconHeight = 0;
    int32_t m_sourceKind;
    int32_t m_value = -1;
    const ImageRecord* m_icon = nullptr;
    SourceCallback m_source;
    CancelCallback m_cancel;
};

CDragDropManager* GetDragDropManager();
