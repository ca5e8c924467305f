// The sample game's image sets, its animated sprite and its opening key-frame
// animation, loaded from the generated archive and drawn through the graphics
// facade, the display and the sprite batcher into a real window. Each test
// checks the screenshot's pixels where a picture must be and just outside it.
// Run under Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "engine/graphics/OgreDisplay.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/SpriteAnim.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The facade's clocks read this tick, so that a test decides how much real
// time passes between frames.
uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

struct Rgb {
    double r, g, b;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kRed{1, 0, 0};
constexpr Rgb kGreen{0, 1, 0};
constexpr Rgb kBlue{0, 0, 1};

// A pixel expected in the screenshot, with the reason it is there.
struct Probe {
    int x, y;
    Rgb colour;
    const char* what;
};

class PicturesRenderTest : public RenderTest::OgreRenderTest {
protected:
    PicturesRenderTest() : OgreRenderTest("pictures render test") {}

    void SetUp() override
    {
        g_tick = 0;
        graphics = std::make_unique<CGraphicsManager>(Tick);
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        // The adapter hands its display to the facade it finds.
        ASSERT_NE(graphics->GetDisplay(), nullptr);
        ASSERT_EQ(graphics->GetDisplay(), adapter->GetDisplay());
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
    }

    // Sprites, animations and surfaces go before the engine that holds
    // their textures.
    void ReleaseEngineObjects() override { graphics.reset(); }

    // Lets `ms` of real time pass and runs the facade's frame step: the game
    // clock moves by ms times the game speed, sprites and animations advance.
    void Advance(uint32_t ms)
    {
        g_tick += ms;
        graphics->UpdateFrameTime(1, 10);
        graphics->Update();
    }

    Ogre::Image RenderAndShoot(const std::string& name)
    {
        EXPECT_TRUE(adapter->RenderOneFrame());
        Ogre::Image image = Screenshot(name);
        EXPECT_EQ(image.getWidth(), 1024u);
        EXPECT_EQ(image.getHeight(), 768u);
        return image;
    }

    static void ExpectProbes(const Ogre::Image& shot, std::initializer_list<Probe> probes)
    {
        for (const Probe& p : probes) {
            const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(p.x), static_cast<size_t>(p.y), 0);
            const double tolerance = 0.03;
            EXPECT_NEAR(c.r, p.colour.r, tolerance) << p.what << " at (" << p.x << ", " << p.y << ")";
            EXPECT_NEAR(c.g, p.colour.g, tolerance) << p.what << " at (" << p.x << ", " << p.y << ")";
            EXPECT_NEAR(c.b, p.colour.b, tolerance) << p.what << " at (" << p.x << ", " << p.y << ")";
        }
    }

    TestSupport::RecordedMessageBoxes boxes;
    std::unique_ptr<CGraphicsManager> graphics;
};

} // namespace

// "ColourQuarters" is 64 by 64 with the drawing offset (4, 6): opaque red
// top-left, green at alpha 0x80 top-right, opaque blue bottom-left, white
// at alpha 0x80 bottom-right. "WhiteSquare" is 32 by 32 opaque white.
TEST_F(PicturesRenderTest, ImagesOfTheInterfaceSetDrawWithTintAlphaScaleRotationClipAndLayer)
{
    ASSERT_TRUE(graphics->LoadImageSet("../Image/PublicGUI.imageData", "Default"));
    ASSERT_NE(graphics->FindImage("ColourQuarters"), nullptr);
    ASSERT_NE(graphics->FindImage("WhiteSquare"), nullptr);
    graphics->SetDrawLayer(3);

    // Plain: the offset moves the picture to (44, 46).
    graphics->DrawImageByName("ColourQuarters", 40, 40, 0xffffffff);

    // Tint: by the colour argument, then by the facade's colour stack.
    graphics->DrawImageByName("WhiteSquare", 160, 40, 0xffff8000);
    graphics->PushColor(0xff00ff00);
    graphics->DrawImageByName("WhiteSquare", 220, 40, 0xffffffff);
    graphics->PopColor();

    // Alpha: by the facade's alpha stack, then by the colour's alpha byte.
    graphics->PushAlpha(0.5f);
    graphics->DrawImageByName("WhiteSquare", 280, 40, 0xffffffff);
    graphics->PopAlpha();
    graphics->DrawImageByName("WhiteSquare", 340, 40, 0x40ffffff);

    // Scale: stretched to 160 by 40, and the quarters doubled.
    graphics->DrawImageByNameStretched("WhiteSquare", VyLib::IntRect(40, 160, 200, 200), 0xffffffff);
    graphics->DrawImageByNameStretched("ColourQuarters", VyLib::IntRect(240, 160, 368, 288), 0xffffffff);

    // Rotation, counter-clockwise: a quarter turn moves the red quarter from
    // the top-left to the bottom-left; an eighth turn stands the square on
    // its corner, as square on the screen as it was before.
    graphics->DrawImageByNameRotated(90.0, "ColourQuarters", VyLib::IntRect(420, 160, 484, 224), 0xffffffff);
    graphics->DrawImageByNameRotated(45.0, "WhiteSquare", VyLib::IntRect(560, 160, 624, 224), 0xffffffff);

    // Clip: the quarters drawn at 680..744 x 160..224 show only 700..740 x 160..200.
    {
        const VyLib::IntRect clip(700, 160, 740, 200);
        graphics->SetClipRect(&clip);
    }
    graphics->DrawImageByName("ColourQuarters", 676, 154, 0xffffffff);
    graphics->SetClipRect(nullptr);

    // Layer: a red square on layer 6 is added first, a larger blue one on
    // layer 0 second; the batcher draws layer 6 last.
    graphics->SetDrawLayer(6);
    graphics->DrawImageByName("WhiteSquare", 820, 160, 0xffff0000);
    graphics->SetDrawLayer(0);
    graphics->DrawImageByNameStretched("WhiteSquare", VyLib::IntRect(800, 140, 880, 220), 0xff0000ff);
    graphics->SetDrawLayer(3);

    const Ogre::Image shot = RenderAndShoot("pictures_images.png");
    const double half = 128.0 / 255.0;
    ExpectProbes(shot, {
        {60, 62, kRed, "plain: red quarter"},
        {92, 62, {0, half, 0}, "plain: half-transparent green quarter"},
        {60, 94, kBlue, "plain: blue quarter"},
        {92, 94, {half, half, half}, "plain: half-transparent white quarter"},
        {42, 44, kBlack, "plain: left of and above the offset picture"},
        {110, 62, kBlack, "plain: right of the picture"},

        {176, 56, {1, 128.0 / 255.0, 0}, "tint by the colour argument"},
        {236, 56, kGreen, "tint by the colour stack"},
        {296, 56, {127.0 / 255.0, 127.0 / 255.0, 127.0 / 255.0}, "alpha stack 0.5"},
        {356, 56, {64.0 / 255.0, 64.0 / 255.0, 64.0 / 255.0}, "alpha byte 0x40"},

        {42, 162, kWhite, "stretched: top-left corner"},
        {197, 197, kWhite, "stretched: bottom-right corner"},
        {203, 180, kBlack, "stretched: right of the box"},
        {120, 203, kBlack, "stretched: below the box"},
        {300, 220, kRed, "doubled: red quarter reaches 64 pixels down"},
        {300, 284, kBlue, "doubled: blue quarter"},
        {340, 220, {0, half, 0}, "doubled: green quarter"},
        {372, 220, kBlack, "doubled: right of the box"},

        {436, 208, kRed, "quarter turn: red now bottom-left"},
        {468, 208, kBlue, "quarter turn: blue now bottom-right"},
        {436, 176, {0, half, 0}, "quarter turn: green now top-left"},
        {468, 176, {half, half, half}, "quarter turn: white now top-right"},
        {592, 192, kWhite, "eighth turn: centre"},
        {592, 154, kWhite, "eighth turn: top corner"},
        {592, 230, kWhite, "eighth turn: bottom corner"},
        {554, 192, kWhite, "eighth turn: left corner"},
        {630, 192, kWhite, "eighth turn: right corner"},
        {564, 164, kBlack, "eighth turn: where the unturned corner was"},
        {620, 220, kBlack, "eighth turn: where the unturned corner was"},

        {690, 170, kBlack, "clip: left of the clip rectangle"},
        {710, 170, kRed, "clip: red inside"},
        {735, 170, {0, half, 0}, "clip: green inside"},
        {742, 170, kBlack, "clip: right of the clip rectangle"},
        {710, 210, kBlack, "clip: below the clip rectangle"},

        {836, 176, kRed, "layer 6 over layer 0"},
        {810, 150, kBlue, "layer 0 around it"},
        {900, 180, kBlack, "right of the layers"},
    });

    // The stretched square's filtered edges fade to black without taking
    // colour from the pictures beside it on the sheet.
    for (const int x : {40, 199}) {
        const Ogre::ColourValue edge = shot.getColourAt(static_cast<size_t>(x), 180, 0);
        EXPECT_GT(edge.g, 0.1) << "stretched edge at x " << x << " is drawn";
        EXPECT_NEAR(edge.r, edge.g, 0.02) << "stretched edge at x " << x << " stays grey";
        EXPECT_NEAR(edge.b, edge.g, 0.02) << "stretched edge at x " << x << " stays grey";
    }
}

// "../Effect/sign.Sprite": four frames of 100 ms, each a ring centred in a
// 48 by 48 box whose top-left corner is the draw position: red-orange 24
// pixels wide, yellow 32, green 40, blue 48, each with a hole of a quarter
// of its width in radius. Each draw below puts the box's centre on the point
// the probes look at.
TEST_F(PicturesRenderTest, AnimatedSpriteStepsOnItsOwnClockAndDrawsScaledTintedRotatedClippedAndLayered)
{
    ASSERT_TRUE(graphics->LoadImageSet("../Image/PublicGUI.imageData", "Default"));
    std::shared_ptr<CSpriteAnim> onGameClock = graphics->CreateSprite("../Effect/sign.Sprite", true, 0);
    std::shared_ptr<CSpriteAnim> onRealClock = graphics->CreateSprite("../Effect/sign.Sprite", false, 0);
    ASSERT_NE(onGameClock, nullptr);
    ASSERT_NE(onRealClock, nullptr);
    ASSERT_EQ(onGameClock->GetFrameCount(), 4);

    Advance(1000);
    onGameClock->Play(-1);
    onRealClock->Play(-1);
    // Double game speed: 150 ms of real time are 300 ms of game time.
    graphics->SetTimeScale(20000);
    Advance(150);
    EXPECT_EQ(onGameClock->GetCurrentFrame(), 3);
    EXPECT_EQ(onRealClock->GetCurrentFrame(), 1);

    graphics->SetDrawLayer(3);
    graphics->DrawSprite(onGameClock.get(), 150 - 24, 150 - 24, 1.0f, 1.0f, 0xffffffff);
    graphics->DrawSprite(onRealClock.get(), 300 - 24, 150 - 24, 1.0f, 1.0f, 0xffffffff);
    // Twice the size and half transparent.
    graphics->DrawSprite(onGameClock.get(), 500 - 48, 150 - 48, 2.0f, 2.0f, 0x80ffffff);
    // A half turn keeps the ring where it is.
    graphics->DrawSpriteRotated(180.0, onGameClock.get(), 700 - 24, 150 - 24, 1.0f, 1.0f, 0xffffffff);
    // Tinted red: the blue ring's red channel only.
    graphics->PushColor(0xffff0000);
    graphics->DrawSprite(onGameClock.get(), 850 - 24, 150 - 24, 1.0f, 1.0f, 0xffffffff);
    graphics->PopColor();

    // Clipped to the right half.
    {
        const VyLib::IntRect clip(150, 300, 250, 400);
        graphics->SetClipRect(&clip);
    }
    graphics->DrawSprite(onGameClock.get(), 150 - 24, 350 - 24, 1.0f, 1.0f, 0xffffffff);
    graphics->SetClipRect(nullptr);

    // Layers: the sprite on layer 6, added first, covers a white square
    // added to layer 0 afterwards; its hole lets the square show.
    graphics->SetDrawLayer(6);
    graphics->DrawSprite(onGameClock.get(), 400 - 24, 350 - 24, 1.0f, 1.0f, 0xffffffff);
    graphics->SetDrawLayer(0);
    graphics->DrawImageByNameStretched("WhiteSquare", VyLib::IntRect(360, 310, 440, 390), 0xffffffff);
    graphics->SetDrawLayer(3);

    const Ogre::Image shot = RenderAndShoot("pictures_sprites.png");
    const Rgb ringBlue{0x40 / 255.0, 0x80 / 255.0, 1};
    const Rgb ringYellow{1, 0xc0 / 255.0, 0x40 / 255.0};
    const double half = 128.0 / 255.0;
    ExpectProbes(shot, {
        {150 + 17, 150, ringBlue, "game clock: frame 3, the blue ring"},
        {150 - 17, 150, ringBlue, "game clock: the ring's left side"},
        {150, 150 + 17, ringBlue, "game clock: the ring's lower side"},
        {150, 150, kBlack, "game clock: the hole"},
        {150 + 27, 150, kBlack, "game clock: outside the ring"},

        {300 + 12, 150, ringYellow, "real clock: frame 1, the yellow ring"},
        {300, 150, kBlack, "real clock: the hole"},
        {300 + 18, 150, kBlack, "real clock: outside the smaller ring"},

        {500 + 34, 150, {ringBlue.r * half, ringBlue.g * half, ringBlue.b * half}, "scaled: half-transparent ring"},
        {500 - 34, 150, {ringBlue.r * half, ringBlue.g * half, ringBlue.b * half}, "scaled: left side"},
        {500 + 16, 150, kBlack, "scaled: the hole"},
        {500 + 52, 150, kBlack, "scaled: outside the ring"},

        {700 + 17, 150, ringBlue, "half turn: right side"},
        {700 - 17, 150, ringBlue, "half turn: left side"},
        {700, 150, kBlack, "half turn: the hole stays centred"},

        {850 + 17, 150, {ringBlue.r, 0, 0}, "tinted red"},

        {150 + 17, 350, ringBlue, "clipped: right side kept"},
        {150 - 17, 350, kBlack, "clipped: left side cut"},

        {400 + 17, 350, ringBlue, "layer 6 ring over the layer 0 square"},
        {400, 350, kWhite, "layer 0 square through the hole"},
        {364, 314, kWhite, "layer 0 square beyond the ring"},
    });
}

// "../Image/Opening.xml": over 60 frames of 1/30 s the banner (200 by 40 at
// (412, 364), colour 0x402060 inside a frame) fades in over 20 frames while
// the star (a disc 36 wide in a 40 by 40 image) crosses from x 392 to 612
// by frame 45, growing to twice its size.
TEST_F(PicturesRenderTest, OpeningAnimationIsDrawnWhereTheGameClockHasTakenIt)
{
    std::shared_ptr<CKeyFrameAnim> opening = graphics->GetAnimation("../Image/Opening.xml");
    ASSERT_EQ(opening->GetTracks().size(), 2u);
    opening->Play();

    // Half game speed: one real second is half a second, 15 frames, of the
    // animation. Banner alpha 255 x 15 / 20 = 191; star at x 392 + 220 / 3
    // = 465, scale 133 %: box 459..511 x 358..410, centre (485, 384).
    graphics->SetTimeScale(5000);
    Advance(1000);
    EXPECT_EQ(opening->GetState(), CKeyFrameAnim::kPlaying);
    graphics->SetDrawLayer(3);
    graphics->DrawAnimations();

    const Ogre::Image shot = RenderAndShoot("pictures_opening.png");
    const double fade = 191.0 / 255.0;
    const Rgb banner{0x40 / 255.0 * fade, 0x20 / 255.0 * fade, 0x60 / 255.0 * fade};
    const Rgb star{0xf0 / 255.0, 0xe0 / 255.0, 0x60 / 255.0};
    ExpectProbes(shot, {
        {485, 384, star, "star centre"},
        {485 - 20, 384, star, "star grown past its unscaled radius of 18"},
        {485 + 20, 384, star, "star grown past its unscaled radius of 18"},
        {440, 390, banner, "banner left of the star, fading in"},
        {560, 384, banner, "banner where the star would be on the real clock"},
        {600, 396, banner, "banner near its right end"},
        {485, 420, kBlack, "below the banner and the star"},
        {630, 384, kBlack, "right of the banner"},
        {400, 384, kBlack, "left of the banner"},
    });

    // The rest of the play: at frame 60 and beyond the one play is over.
    graphics->SetTimeScale(10000);
    Advance(1600);
    Advance(100);
    EXPECT_EQ(opening->GetState(), CKeyFrameAnim::kStopped);
}

// A line goes into the screen-sized line surface; drawn 1:1 over the screen,
// its pixels stand where Bresenham puts them and the rest stays clear.
TEST_F(PicturesRenderTest, LineSurfaceHoldsTheLineAndIsClearElsewhere)
{
    graphics->DrawLine(100, 600, 500, 700, 0xffff0000);
    const std::shared_ptr<VyLib::CSurface> lines = graphics->GetLineSurface();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetWidth(), RenderTest::kWidth);
    EXPECT_EQ(lines->GetHeight(), RenderTest::kHeight);
    graphics->SetDrawLayer(3);
    graphics->GetDisplay()->DrawSurface(0, 0, lines.get(), nullptr, 1.0f, 1.0f, 0xffffffff, -1.0f);

    const Ogre::Image shot = RenderAndShoot("pictures_line.png");
    ExpectProbes(shot, {
        {100, 600, kRed, "line: first end"},
        {300, 650, kRed, "line: middle"},
        {500, 700, kRed, "line: last end"},
        {300, 645, kBlack, "above the line"},
        {300, 655, kBlack, "below the line"},
        {96, 600, kBlack, "before the first end"},
        {504, 700, kBlack, "past the last end"},
        {40, 40, kBlack, "far from the line"},
    });
}
