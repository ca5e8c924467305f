// What the belongings windows' tests share: the hero of the belongings
// tests on his battlefield, and around him a window manager with a plain
// game screen, a display that records draws, the drag-and-drop manager,
// the windows' interface positions and pictures, a registry naming the
// equipment window's layout, and the sounds the windows played.
#pragma once
#include <ois/OISMouse.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "game/windows/WindowSound.h"
#include "gui/DragDropManager.h"
#include "gui/VyWindowManager.h"
#include "tests/game/roles/HeroBelongingsSupport.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/RecordingDisplay.h"

namespace BelongingsTest {

inline const char* const kPositions =
    "14\t16,40\n15\t336,40\n16\t336,160\n17\t40,40\n18\t48,48\n19\t200,270\n21\t16,560\n"
    "353\t32,32\n354\t12,28\n355\t108,188\n356\t6,212\n357\t114,372\n358\t12,396\n359\t108,556\n"
    "501\t12,50\n502\t396,290\n503\t40,40\n505\t12,12\n506\t88,12\n507\t164,12\n508\t240,12\n509\t316,12\n"
    "510\t404,50\n511\t428,290\n512\t12,300\n513\t200,356\n514\t220,312\n";

inline const char* const kEquipLayout = R"(<?xml version="1.0" ?>
<Window>
    <WndRect value="0,0,400,600" />
    <Button><WndName value="RoleRotateLeft" /><WndRect value="76,262,100,286" /></Button>
    <Button><WndName value="RoleRotateRight" /><WndRect value="300,262,324,286" /></Button>
    <Button><WndName value="AddPointBtn0" /><WndRect value="140,332,158,350" /></Button>
    <Button><WndName value="AddPointBtn1" /><WndRect value="140,354,158,372" /></Button>
    <Button><WndName value="AddPointBtn2" /><WndRect value="140,376,158,394" /></Button>
    <Button><WndName value="AddPointBtn3" /><WndRect value="140,398,158,416" /></Button>
    <Button><WndName value="AddPointBtn4" /><WndRect value="140,420,158,438" /></Button>
</Window>)";

// Weapons for the first and the second weapon slot (the battlefield's
// sword is worn as armour), not usable.
constexpr int32_t kBlade = 1011, kDagger = 1012;
inline const char* const kWeapons = "1011 Blade drop_sword 1.0 sword 0 0,0,0,0,0 4 11 120 101 1 1,2,12,100,0\n"
                                    "1012 Dagger drop_sword 1.0 sword 0 0,0,0,0,2 4 11 80 101 1 1,2,4,100,0\n";

class Fixture : public HeroTest::HeroField {
protected:
    Fixture()
    {
        data.Read(&CGameDataTableLoader::ReadItemTable, kWeapons);
        root.AddRawFile("bin/log/.keep", "");
        root.AddRawFile("UIPosition.txt", kPositions);
        root.AddRawFile("GameResource.vycfg", "[STR]EquipmentWndXML = ../Data/gui/EquipmentWnd.xml\n");
        root.AddRawFile("Data/gui/EquipmentWnd.xml", kEquipLayout);
        setup->config.LoadFiles();
        clock.graphics.SetDisplay(&display);
        clock.graphics.LoadUIPositions("..\\UIPosition.txt");
        AddImage("ItemWindowBack", 440, 400);
        AddImage("EquipWindowBack", 400, 600);
        AddImage("BookWindowBack", 120, 580);
        for (int32_t icon : {11, 15, 21, 51})
            AddImage("image" + std::to_string(icon), 32, 32, "IconImageSet");
        windows.SetScreenSize(1024, 768);
        game = new CVyWindow;
        game->SetRect(0, 0, 1024, 768);
        windows.AddScreen(8, game);
        windows.SetActiveScreen(8);
        SetWindowSoundListener([this](int32_t id) { sounds.push_back(id); });
    }
    ~Fixture() override { SetWindowSoundListener({}); }

    void AddImage(const std::string& name, int32_t w, int32_t h, const std::string& set = "Default")
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3, 0x80);
        clock.graphics.AddImageFromPixels(pixels.data(), nullptr, w, h, name, set);
    }
    // Shows the window on the game screen at (x, y).
    template <class W>
    W* Place(W* window, int32_t x, int32_t y)
    {
        game->AddChild(window, true);
        window->MoveTo(x, y);
        // A new window counts as shown; it hears its show as the page frame
        // shows it.
        window->Show(false, 0);
        window->Show(true, 0);
        return window;
    }
    void Mouse(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        windows.mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    void Press(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        windows.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }
    void Release(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        windows.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }
    // Press at one point, move and release at another.
    void DragTo(const VyLib::IntPos& from, const VyLib::IntPos& to)
    {
        Mouse(from.x, from.y);
        Press(from.x, from.y);
        Mouse(to.x, to.y);
        Release(to.x, to.y);
    }
    void Frame(uint32_t ms = 10)
    {
        RoleTest::Tick() += ms;
        clock.graphics.UpdateFrameTime(1000, 1000000);
        windows.Update(RoleTest::Tick());
    }
    void Paint()
    {
        display.draws.clear();
        windows.Render();
    }
    std::string Log() const { return TestSupport::ReadFileBytes(log.GetFileName()); }
    // A new instance of the base code in the hero's bag at the slot.
    int32_t PutInBag(int32_t code, int32_t slot)
    {
        const int32_t id = NewItem(code);
        EXPECT_TRUE(hero->PutItemInBag(slot, id));
        return id;
    }

    CLogSystem log;
    TestSupport::RecordingDisplay display;
    GuiTest::PlainFactory factory;
    CVyWindowManager windows{&factory};
    CDragDropManager drag{0};
    CVyWindow* game = nullptr;   // owned by the window manager
    std::vector<int32_t> sounds;
};

} // namespace BelongingsTest
