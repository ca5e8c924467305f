// What the map editor's tests share: the window framework's fixture with
// the sample game's interface pictures (the panels' boards, buttons and
// arrows take their sizes from them), a screen to put windows on, keys
// fed through the window manager, and a recorder of event arguments.
#pragma once
#include <gtest/gtest.h>

#include <ois/OISKeyboard.h>

#include <string>
#include <vector>

#include "gui/EditBoxSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

namespace MapEditorTest {

class Fixture : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        GuiTest::Fixture::SetUp();
        ASSERT_TRUE(m_files.AddArchive(TestSupport::SampleDataRoot() + "/ZOLTData.pak"));
        ASSERT_TRUE(m_graphics.LoadImageSet("../Image/PublicGUI.imageData", "Default"));
        CEditBoxSubWindow::ResetPendingByte();
        m_screen = new CVyWindow;
        m_screen->SetProperty("WndName", "EditScreen");
        m_screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
    }

    // A key press and release, with the character it types (0 for none).
    void Key(OIS::KeyCode key, unsigned int text = 0)
    {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, key, text));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, key, text));
    }
    void Type(const std::string& text)
    {
        for (char c : text) m_manager.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_UNASSIGNED, static_cast<unsigned char>(c)));
    }
    void DoubleClick(int32_t x, int32_t y)
    {
        Click(x, y);
        GuiTest::g_tick += 100;
        m_graphics.Update();
        Click(x, y);
        GuiTest::g_tick += 1000;
        m_graphics.Update();
    }
    // One frame of the window tree.
    void Frame()
    {
        GuiTest::g_tick += 16;
        m_graphics.Update();
        m_manager.Update(GuiTest::g_tick);
    }

    CVyWindow* m_screen = nullptr;
};

// Records the arguments of the events it is bound to.
struct EventLog {
    void Note(VyEventArg* arg)
    {
        params.push_back(arg ? arg->param : -99);
        senders.push_back(arg ? arg->window : nullptr);
    }
    void NoteKey(VyKeyEventArg* arg) { keys.push_back(arg ? arg->key : 0); }
    void NoteMouse(VyMouseEventArg*) { ++mouse; }

    std::vector<int32_t> params;
    std::vector<CVyWindow*> senders;
    std::vector<uint8_t> keys;
    int mouse = 0;
};

} // namespace MapEditorTest
