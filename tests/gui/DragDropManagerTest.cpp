/*
 * Takes a drag manager through starting, replacing, dropping, cancelling and drawing. A drag
 * carries a value, a source kind, a source callback, an icon and a cancel callback, and it ends
 * either in a drop, which gives the value and the source callback to a target, or in a cancel,
 * which may notify the source. The fixture's callbacks write to one shared log, so a test can tell
 * which side was called and with what value. Drawing goes to a display that also notes the
 * selected layers.
 */
#include "gui/DragDropManager.h"

#include <string>
#include <vector>

#include "tests/gui/GuiTestSupport.h"

namespace {

// Records the draw layer selected before each draw.
class LayerDisplay : public TestSupport::RecordingDisplay {
public:
    void SetDrawLayer(int32_t layer) override { layers.push_back(layer); }
    std::vector<int32_t> layers;
};

class DragDropTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Draws now go to m_layers, so tests have to read that one and not the fixture's
        // m_display.
        m_graphics.SetDisplay(&m_layers);
        AddImage("Icon", 31, 20);
        m_icon = m_graphics.FindImage("Icon");
        ASSERT_NE(m_icon, nullptr);
    }

    // The graphics object gets the base display back here, because m_layers is destroyed with this
    // class, before the base fixture.
    void TearDown() override { m_graphics.SetDisplay(&m_display); }

    // A source whose callbacks note what they were asked.
    CDragDropManager::SourceCallback Source(const std::string& tag)
    {
        // Returning v * 10 lets a test see that the target really called the source: value 4 comes
        // back as 40.
        return [this, tag](int32_t v) {
            m_calls.push_back(tag + " source " + std::to_string(v));
            return v * 10;
        };
    }
    CDragDropManager::CancelCallback Cancel(const std::string& tag)
    {
        return [this, tag](int32_t v) { m_calls.push_back(tag + " cancel " + std::to_string(v)); };
    }

    LayerDisplay m_layers;
    const ImageRecord* m_icon = nullptr;
    std::vector<std::string> m_calls;
    // The 0 is the kind that means no drag, and an idle manager answers it as its source. As the
    // last member it is destroyed first, while the log its callbacks write to still exists.
    CDragDropManager m_drag{0};
};

TEST_F(DragDropTest, IdleManagerAnswersNoDragAndIsReachedThroughTheAccessorForItsLifeOnly)
{
    EXPECT_EQ(GetDragDropManager(), &m_drag);
    EXPECT_FALSE(m_drag.IsDragging());
    EXPECT_EQ(m_drag.GetDragSource(), 0);
    EXPECT_EQ(m_drag.GetDragIndex(), -1);
    EXPECT_EQ(m_drag.GetDragIcon(), nullptr);
    // Without a drag the move is ignored, and the position stays at 0,0.
    m_drag.MoveTo(50, 60);
    EXPECT_EQ(m_drag.GetPosition(), VyLib::IntPos(0, 0));
    {
        CDragDropManager other(-5);
        // The manager made last takes over the accessor.
        EXPECT_EQ(GetDragDropManager(), &other);
        EXPECT_EQ(other.GetDragSource(), -5);
        // Kind 0 is a real source for a manager whose no-drag kind is -5.
        EXPECT_TRUE(other.BeginDrag(0, 0, nullptr, nullptr, nullptr));
    }
    // Once the inner manager is gone the accessor gives null. It does not fall back to m_drag,
    // which is still alive.
    EXPECT_EQ(GetDragDropManager(), nullptr);
}

TEST_F(DragDropTest, RefusedStartKeepsTheDragUnderWay)
{
    ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
    // A negative index is refused here, and on the next line kind 0, since that is this manager's
    // no-drag kind. The refusal has to come before the running drag is touched, or "a cancel 4"
    // would be in the log.
    EXPECT_FALSE(m_drag.BeginDrag(-1, 2, Source("b"), nullptr, Cancel("b")));
    EXPECT_FALSE(m_drag.BeginDrag(7, 0, Source("b"), nullptr, Cancel("b")));
    EXPECT_TRUE(m_drag.IsDragging());
    EXPECT_EQ(m_drag.GetDragSource(), 3);
    EXPECT_EQ(m_drag.GetDragIndex(), 4);
    EXPECT_EQ(m_drag.GetDragIcon(), m_icon);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(DragDropTest, SecondDragCancelsTheFirstWithItsValueBeforeItIsStored)
{
    ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
    ASSERT_TRUE(m_drag.BeginDrag(9, 5, Source("b"), nullptr, [this](int32_t v) {
        m_calls.push_back("b cancel " + std::to_string(v));
    }));
    // The first drag's callback gets its own value, 4, and not the new 9. The second drag's
    // callback stays silent.
    EXPECT_EQ(m_calls, std::vector<std::string>{"a cancel 4"});
    EXPECT_EQ(m_drag.GetDragSource(), 5);
    EXPECT_EQ(m_drag.GetDragIndex(), 9);
    EXPECT_EQ(m_drag.GetDragIcon(), nullptr);
}

TEST_F(DragDropTest, DropHandsValueAndSourceToTheTargetAndEndsSilentlyWhateverItAnswers)
{
    for (bool accept : {true, false}) {
        m_calls.clear();
        ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
        int32_t got = 0;
        // The target receives the source callback as an argument and decides whether to call it.
        // Its answer becomes the result of Drop, but the drag ends either way.
        const bool result = m_drag.Drop([&](int32_t value, CDragDropManager::SourceCallback source) {
            got = source(value);
            return accept;
        });
        EXPECT_EQ(result, accept);
        EXPECT_EQ(got, 40);
        EXPECT_EQ(m_calls, std::vector<std::string>{"a source 4"}) << "no cancel on a drop";
        EXPECT_FALSE(m_drag.IsDragging());
        EXPECT_EQ(m_drag.GetDragSource(), 0);
    }
    // An empty handler refuses, and still ends the drag without notice.
    m_calls.clear();
    ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
    EXPECT_FALSE(m_drag.Drop(nullptr));
    EXPECT_FALSE(m_drag.IsDragging());
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(DragDropTest, CancelNotifiesOnlyWhenAskedAndOnlyOnce)
{
    ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
    m_drag.CancelDrag(false);
    EXPECT_FALSE(m_drag.IsDragging());
    EXPECT_TRUE(m_calls.empty());

    ASSERT_TRUE(m_drag.BeginDrag(6, 3, Source("a"), m_icon, nullptr));
    m_drag.CancelDrag(true);   // no cancel callback: silent
    EXPECT_FALSE(m_drag.IsDragging());

    ASSERT_TRUE(m_drag.BeginDrag(8, 3, Source("a"), m_icon, Cancel("a")));
    m_drag.CancelDrag(true);
    m_drag.CancelDrag(true);   // idle: nothing
    EXPECT_EQ(m_calls, std::vector<std::string>{"a cancel 8"});
}

TEST_F(DragDropTest, CancelCallbackThatCancelsOrStartsADragIsSafe)
{
    // Cancelling from inside the callback does not call it again.
    int calls = 0;
    ASSERT_TRUE(m_drag.BeginDrag(1, 3, nullptr, nullptr, [&](int32_t) {
        ++calls;
        // The count of 1 holds only if the drag has ended before its callback runs. Otherwise this
        // call would enter the callback again and again.
        m_drag.CancelDrag(true);
    }));
    m_drag.CancelDrag(true);
    EXPECT_EQ(calls, 1);
    // A drag started by the callback (a source putting its thing back in
    // another slot and carrying on) is kept.
    ASSERT_TRUE(m_drag.BeginDrag(2, 3, nullptr, nullptr, [&](int32_t v) {
        // The value 2 arrives here, so the new drag has index 3 and kind 4. Clearing the state
        // after the callback would wipe out this drag.
        m_drag.BeginDrag(v + 1, 4, nullptr, nullptr, nullptr);
    }));
    m_drag.CancelDrag(true);
    EXPECT_EQ(m_drag.GetDragIndex(), 3);
    EXPECT_EQ(m_drag.GetDragSource(), 4);
}

TEST_F(DragDropTest, IconIsCentredOnTheCursorInTheTopLayer)
{
    // Idle: the top layer is still selected, nothing is drawn.
    m_drag.Draw(0xffffffff);
    EXPECT_EQ(m_layers.layers, std::vector<int32_t>{6});
    EXPECT_TRUE(m_layers.draws.empty());

    ASSERT_TRUE(m_drag.BeginDrag(4, 3, Source("a"), m_icon, Cancel("a")));
    m_drag.MoveTo(100, 200);
    m_drag.Draw(0xffffffff);
    ASSERT_EQ(m_layers.draws.size(), 1u);
    // Own size 31 x 20: unscaled at (x - 16, y - 10).
    EXPECT_EQ(m_layers.draws[0].x, 84);
    EXPECT_EQ(m_layers.draws[0].y, 190);
    EXPECT_FLOAT_EQ(m_layers.draws[0].scaleX, 1.0f);

    // The game's 38 x 38: stretched over 19 pixels each side.
    m_drag.SetIconSize(38, 38);
    m_drag.Draw(0x80ffffff);
    ASSERT_EQ(m_layers.draws.size(), 2u);
    EXPECT_EQ(m_layers.draws[1].x, 81);
    EXPECT_EQ(m_layers.draws[1].y, 181);
    // Each axis has its own factor, so a picture of 31 x 20 is stretched to a square and does not
    // keep its proportions.
    EXPECT_FLOAT_EQ(m_layers.draws[1].scaleX, 38.0f / 31.0f);
    EXPECT_FLOAT_EQ(m_layers.draws[1].scaleY, 38.0f / 20.0f);
    EXPECT_EQ(m_layers.draws[1].colour >> 24, 0x80u);

    // Without an icon nothing is drawn while dragging.
    ASSERT_TRUE(m_drag.BeginDrag(5, 3, nullptr, nullptr, nullptr));
    m_drag.Draw(0xffffffff);
    EXPECT_EQ(m_layers.draws.size(), 2u);
    // Four Draw calls select the layer four times, the two that draw nothing included.
    EXPECT_EQ(m_layers.layers, (std::vector<int32_t>{6, 6, 6, 6}));
}

} // namespace
