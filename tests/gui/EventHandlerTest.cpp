// Handler lists: order, the continue flag, handlers added while firing,
// removal, and binding by child name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/EventHandler.h"
#include "gui/VyWindow.h"

namespace {

// Receives the events of the list tests and logs them in order. The list pointer is used by
// Appender alone and has to be set before that handler fires.
struct Target {
    std::vector<std::string> calls;
    EventHandlerList<VyEventArg>* list = nullptr;

    void First(VyEventArg* arg)
    {
        calls.push_back("first");
        // The flag is cleared to show that Second still runs afterwards. The null check is needed
        // because some firings pass no argument.
        if (arg) arg->continueFlag = false;
    }
    void Second(VyEventArg*) { calls.push_back("second"); }
    void Appender(VyEventArg*)
    {
        calls.push_back("appender");
        // The call is logged before this check, so the first firing sees a size of 1 and adds
        // Second. From the third logged call on, nothing more is added.
        if (calls.size() < 3) AddEventHandler(*list, this, &Target::Second);
    }
    void Mouse(VyMouseEventArg* arg) { calls.push_back("mouse " + std::to_string(arg->x)); }
};

class Screen : public CVyWindow {
public:
    void OnClick(VyEventArg*) { ++clicks; }
    int clicks = 0;
};

} // namespace

TEST(EventHandlerTest, ListsFireEveryHandlerInSubscriptionOrderWhateverTheContinueFlag)
{
    Target t;
    EventHandlerList<VyEventArg> list;
    VyEventArg arg;
    FireEventHandlers(list, &arg);   // empty: nothing
    AddEventHandler(list, &t, &Target::First);
    AddEventHandler(list, &t, &Target::Second);
    FireEventHandlers(list, &arg);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(arg.continueFlag);

    // Argument-less events pass null.
    t.calls.clear();
    // Both handlers run again, even without an argument object.
    FireEventHandlers(list, static_cast<VyEventArg*>(nullptr));
    EXPECT_EQ(t.calls.size(), 2u);
}

TEST(EventHandlerTest, AHandlerAppendedWhileFiringRunsInTheSameFiring)
{
    Target t;
    EventHandlerList<VyEventArg> list;
    t.list = &list;
    AddEventHandler(list, &t, &Target::Appender);
    FireEventHandlers(list, static_cast<VyEventArg*>(nullptr));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"appender", "second"}));
    // The appended handler stays subscribed after the firing that added it.
    EXPECT_EQ(list.Size(), 2u);
}

TEST(EventHandlerTest, RemoveTakesOutOnlyTheFirstHandlerOfTheSameTargetAndMember)
{
    Target a, b;
    EventHandlerList<VyEventArg> list;
    AddEventHandler(list, &a, &Target::Second);
    AddEventHandler(list, &b, &Target::Second);
    AddEventHandler(list, &a, &Target::Second);
    // The target matches but the member does not, so all three entries stay. A removal needs both
    // to be the same.
    RemoveEventHandler(list, &a, &Target::First);   // not there: nothing
    EXPECT_EQ(list.Size(), 3u);
    // Of the entries a, b, a the first goes and b, a remain, so the firing below reaches each
    // target once.
    RemoveEventHandler(list, &a, &Target::Second);
    EXPECT_EQ(list.Size(), 2u);
    FireEventHandlers(list, static_cast<VyEventArg*>(nullptr));
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);
    DestroyEventHandlerList(list);
    EXPECT_TRUE(list.Empty());
}

TEST(EventHandlerTest, MouseAndKeyListsCarryTheirOwnArguments)
{
    Target t;
    EventHandlerList<VyMouseEventArg> list;
    AddMouseEventHandler(list, &t, &Target::Mouse);
    VyMouseEventArg arg;
    arg.x = 7;
    FireEventHandlers(list, &arg);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"mouse 7"}));
    // The fields that were not set keep their defaults through the firing.
    EXPECT_EQ(arg.wheel, 0);
    EXPECT_EQ(arg.hoverWindow, nullptr);
    VyKeyEventArg key;
    EXPECT_EQ(key.key, 0);
    EXPECT_EQ(key.window, nullptr);
    EXPECT_TRUE(key.continueFlag);
}

TEST(EventHandlerTest, BindingByChildNameFindsGrandchildrenAndRefusesUnknownNames)
{
    Screen screen;
    // The button sits two levels below the screen, so the binding has to search deeper than the
    // direct children.
    auto* panel = new CVyWindow;
    auto* button = new CVyWindow;
    // The name used for binding is the one set as the WndName property.
    button->SetProperty("WndName", "OkBtn");
    panel->AddChild(button, true);
    screen.AddChild(panel, true);

    EXPECT_TRUE(BindChildEvent(&screen, "OkBtn", "OnShowEvent", &Screen::OnClick));
    // An unknown child and, on the next line, an unknown event name are both answered with false,
    // and neither adds a handler.
    EXPECT_FALSE(BindChildEvent(&screen, "NoSuchBtn", "OnShowEvent", &Screen::OnClick));
    EXPECT_FALSE(BindChildEvent(&screen, "OkBtn", "OnNoSuchEvent", &Screen::OnClick));
    EXPECT_EQ(button->showEvent.Size(), 1u);
    EXPECT_EQ(button->hideEvent.Size(), 0u);
    // Hiding fires a different list, which is empty here, so only the Show(true) that follows
    // reaches OnClick.
    button->Show(false, 0);
    button->Show(true, 0);
    EXPECT_EQ(screen.clicks, 1);
}
