// The picture side of the graphics facade against a display that records
// what it is asked to draw, with the sample-data writers making the files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Character.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/SpriteAnim.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// Checks how the facade loads, keeps and draws pictures without a graphics device. The fixture
// writes image sets and sprites into a scratch folder, the facade loads them by paths relative to
// the bin folder, and a display made for the test supplies surfaces that remember their pixels and
// notes the draws it is asked for. Tests then compare draws, counts and the log. The facade's
// Update moves sprites on and sweeps out surfaces that nothing else holds, so what a test still
// holds when it calls Update decides the result. Key-frame animations build on the same image sets
// and draw through the same facade.
class RecordingSurface : public VyLib::CSurface {
public:
    explicit RecordingSurface(std::string name) : m_name(std::move(name)) {}
    bool LoadPixels(VyLib::CDisplay*, int32_t width, int32_t height, const uint8_t* colour,
                    const uint8_t* alpha) override
    {
        m_width = width;
        m_height = height;
        // Copies three bytes per pixel, so the surface does not depend on the caller's buffer.
        // Colour must not be null; alpha may be, and m_alpha then stays empty.
        m_colour.assign(colour, colour + static_cast<size_t>(width) * height * 3);
        if (alpha) m_alpha.assign(alpha, alpha + static_cast<size_t>(width) * height);
        return true;
    }
    // Sets the size only. The pixels come into being at the first Lock.
    bool Init(VyLib::CDisplay*, int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
        return true;
    }
    // A lock hands out stale pixels, as a discarding lock may.
    void* Lock() override
    {
        m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0xdeadbeef);
        return m_pixels.data();
    }
    void Unlock() override {}
    // No spare columns here, so m_pixels can be read straight through, row after row.
    int32_t GetPitch() override { return m_width * 4; }

    std::string m_name;
    std::vector<uint32_t> m_pixels;
    std::vector<uint8_t> m_colour;
    std::vector<uint8_t> m_alpha;
};

// One recorded draw. The angle is in radians and 0 for a plain draw; blend is the display's draw
// flag at that moment.
struct Draw {
    std::string surface;
    int32_t x, y;
    VyLib::IntRect source;
    float sx, sy;
    uint32_t colour;
    double angle;
    uint8_t blend;
};

class RecordingDisplay : public VyLib::CDisplay {
public:
    bool SetArea(int32_t, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        // The facade sizes its line surface by this area, so a test has to set it before drawing a
        // line.
        m_areaX = x;
        m_areaY = y;
        m_areaWidth = width;
        m_areaHeight = height;
        return true;
    }
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* s, const VyLib::IntRect* source, float sx, float sy,
                     uint32_t colour, float) override
    {
        // The flag is read here because the facade puts it back after the draw. The source is
        // dereferenced unchecked: this display must be given a rectangle, even for a whole
        // picture.
        draws.push_back({Name(s), x, y, *source, sx, sy, colour, 0.0, GetDrawFlag()});
        return true;
    }
    bool DrawSurfaceRotated(double angle, int32_t x, int32_t y, VyLib::CSurface* s, const VyLib::IntRect* source,
                            float sx, float sy, uint32_t colour, float) override
    {
        draws.push_back({Name(s), x, y, *source, sx, sy, colour, angle, GetDrawFlag()});
        return true;
    }
    bool CreateSurfaceFromPixels(VyLib::CSurface*& out, int32_t width, int32_t height, const uint8_t* colour,
                                 const uint8_t* alpha, const char* name, int32_t kind) override
    {
        auto* s = new RecordingSurface(name);
        s->CreateWithPixels(this, width, height, colour, alpha, kind);
        // The new surface goes out as a bare pointer, and the caller takes it over.
        out = s;
        ++created;
        return true;
    }
    bool CreateSurface(VyLib::CSurface*& out, int32_t width, int32_t height, const char* name, int32_t kind) override
    {
        auto* s = new RecordingSurface(name);
        s->Create(this, width, height, kind);
        out = s;
        ++created;
        return true;
    }
    // Files ending in ".dds" load as 16 by 8 pictures.
    bool LoadSurface(VyLib::CSurface*& out, const char* fileName) override
    {
        const std::string name = fileName;
        out = nullptr;
        // The length is tested first, as size() - 4 is unsigned and would wrap round for a shorter
        // name.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".dds") return false;
        return Made(out, name, 16, 8);
    }
    // The encoded pictures of these tests: "PIC", then one byte each of
    // width and height; the name's extension must say "pic".
    bool LoadSurfaceFromMemory(VyLib::CSurface*& out, const void* bytes, int32_t size, const char* name) override
    {
        const std::string n = name;
        const auto* b = static_cast<const uint8_t*>(bytes);
        out = nullptr;
        // The order of the tests matters: the size is checked before a byte is read, so null bytes
        // with size 0 are refused without being touched. A name without a dot is compared whole,
        // because npos + 1 is 0.
        if (n.substr(n.rfind('.') + 1) != "pic" || size < 5 || std::string(b, b + 3) != "PIC") return false;
        return Made(out, n, b[3], b[4]);
    }
    // Texture 7 is a 32 by 16 picture.
    bool CreateSurfaceFromTexture(VyLib::CSurface*& out, uint32_t handle, const char* name, bool share) override
    {
        out = nullptr;
        // Noted before the handle is checked, so a refused call changes it too.
        lastShare = share;
        return handle == 7 && Made(out, name, 32, 16);
    }
    void SetDrawLayer(int32_t) override {}

    // Shared end of the loaders above. It returns true so that they can pass its result straight
    // on.
    bool Made(VyLib::CSurface*& out, const std::string& name, int32_t width, int32_t height)
    {
        auto* s = new RecordingSurface(name);
        s->Create(this, width, height, 0);
        out = s;
        ++created;
        return true;
    }

    // The cast holds because this display makes no other kind of surface; do not pass it one from
    // elsewhere.
    static std::string Name(VyLib::CSurface* s) { return static_cast<RecordingSurface*>(s)->m_name; }

    std::vector<Draw> draws;
    int created = 0;
    bool lastShare = false;
};

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class PicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tick is a global that tests move, so each test has to put it back.
        g_tick = 1000;
        // Opaque blue with a half-transparent red left half, so the alpha plane has a value to
        // check.
        Picture sheet(8, 4, 0xff0000ff);
        sheet.FillRect(0, 0, 4, 4, 0x80ff0000);
        // Three rectangles against four index lines: the third line repeats "Red" and the fourth
        // has no rectangle, which gives the loader both cases at once.
        m_dir.Write("Image/Icons.imageData", WriteImageSetFile(sheet, {{0, 0, 4, 4}, {4, 0, 8, 4}, {0, 0, 8, 4}}));
        m_dir.Write("Image/Icons.imageIdx", "Red 2 3 spare words\r\nBlue 0 0\r\nRed -1 -1\r\nExtra 0 0\r\n");

        SpriteSource ring;
        ring.blendMode = 1;
        ring.offsetX = -10;
        ring.offsetY = -20;
        ring.frameTime = 100;
        // Frame i is 2 + i wide and shifted by (i, -i), so a draw's position gives away which
        // frame was shown.
        for (int i = 0; i < 4; ++i) ring.frames.push_back({i, -i, Picture(2 + i, 2, 0xff00ff00)});
        m_dir.Write("Effect/ring.Sprite", WriteSpriteFile(ring));

        m_gm.SetDisplay(&m_display);
    }

    // The data root's working folder bin/ with its log folder, made before
    // the fixture moves into it.
    static std::string WorkingFolder(const TestSupport::ScratchDir& dir)
    {
        dir.Write("bin/log/.keep", "");
        return dir / "bin";
    }

    // The order of these members matters. The folders are made before the working folder changes,
    // and that happens before the file system, the log and the facade start using relative paths.
    // Destruction runs backwards, so the facade goes before the display and the log.
    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{WorkingFolder(m_dir)};
    CPackFileSystem m_fs;
    CLogSystem m_log;
    RecordingDisplay m_display;
    CGraphicsManager m_gm{Tick};

    // Reads the file afresh at each call, so it shows what has been logged up to then.
    std::string Log() const { return TestSupport::ReadFileBytes(m_log.GetFileName()); }
};

TEST_F(PicturesTest, LoadsAnImageSetWithItsIndexNamesAndOffsets)
{
    ASSERT_TRUE(m_gm.LoadImageSet("../Image/Icons.imageData", "Icons"));
    const ImageRecord* red = m_gm.FindImage("Red", "Icons");
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(VyLib::IntRect(0, 0, 4, 4), red->source);
    EXPECT_EQ(2, red->offsetX);
    EXPECT_EQ(3, red->offsetY);
    ASSERT_NE(nullptr, m_gm.FindImage("Blue", "Icons"));
    // The images of a set are rectangles on one shared sheet, not surfaces of their own.
    EXPECT_EQ(red->surface, m_gm.FindImage("Blue", "Icons")->surface);
    // The third rectangle repeats a name: logged and skipped; the fourth
    // index line has no rectangle.
    EXPECT_NE(std::string::npos, Log().find("same image Red when load imageSet ../Image/Icons.imageData"));
    EXPECT_EQ(nullptr, m_gm.FindImage("Extra", "Icons"));
    EXPECT_EQ((std::vector<std::string>{"Blue", "Red"}), m_gm.GetImageNames("Icons"));
    // The surface holds the decoded planes.
    const auto* surface = static_cast<RecordingSurface*>(red->surface.get());
    // 8 by 4 pixels of three bytes; the first alpha byte belongs to the red half.
    EXPECT_EQ(8 * 4 * 3u, surface->m_colour.size());
    EXPECT_EQ(0x80, surface->m_alpha[0]);
}

TEST_F(PicturesTest, FindImageWithoutASetLooksOnlyInDefault)
{
    ASSERT_TRUE(m_gm.LoadImageSet("../Image/Icons.imageData", "Icons"));
    EXPECT_EQ(nullptr, m_gm.FindImage("Red"));
    ASSERT_TRUE(m_gm.LoadImageSet("../Image/Icons.imageData", "Default"));
    EXPECT_NE(nullptr, m_gm.FindImage("Red"));
}

TEST_F(PicturesTest, UnloadErasesEveryNameTheIndexListsAndKeepsTheSet)
{
    // The unloader reads names and offsets word by word, so its index holds
    // nothing else; the line beyond the rectangles names one more image.
    m_dir.Write("Image/Icons.imageIdx", "Red 2 3\r\nBlue 0 0\r\nRed -1 -1\r\nExtra 0 0\r\n");
    ASSERT_TRUE(m_gm.LoadImageSet("../Image/Icons.imageData", "Icons"));
    // Put in by hand, as the loader makes no image for the fourth index line. The unloader goes by
    // the index alone and must erase this one too.
    ASSERT_TRUE(m_gm.AddImageFromPixels(std::vector<uint8_t>(3, 0).data(), nullptr, 1, 1, "Extra", "Icons"));
    // "Red" stands in the index twice; finding it gone the second time does not spoil the result.
    EXPECT_TRUE(m_gm.UnloadImageSet("../Image/Icons.imageData", "Icons"));
    EXPECT_TRUE(m_gm.GetImageNames("Icons").empty());
    // The file is good, but there is no set of that name to unload from.
    EXPECT_FALSE(m_gm.UnloadImageSet("../Image/Icons.imageData", "Nothing"));
    // With no image left on it the sheet's surface goes at the next frame.
    m_gm.Update();
    EXPECT_EQ(0u, m_gm.GetSurfaceCount());
}

TEST_F(PicturesTest, UnreadableOrDamagedSetsAreRefused)
{
    EXPECT_FALSE(m_gm.LoadImageSet("../Image/None.imageData", "Icons"));
    EXPECT_NE(std::string::npos, Log().find("Load ImageSet ../Image/None.imageData Failed"));
    // Forty bytes of a good file, so the damage is a file that ends too soon.
    m_dir.Write("Image/Cut.imageData", TestSupport::ReadFileBytes(m_dir / "Image/Icons.imageData").substr(0, 40));
    EXPECT_FALSE(m_gm.LoadImageSet("../Image/Cut.imageData", "Icons"));
    EXPECT_NE(std::string::npos, Log().find("Load ImageSet ../Image/Cut.imageData Failed"));
    // A good picture without its index: false, no image.
    m_dir.Write("Image/Lone.imageData", TestSupport::ReadFileBytes(m_dir / "Image/Icons.imageData"));
    EXPECT_FALSE(m_gm.LoadImageSet("../Image/Lone.imageData", "Lone"));
    EXPECT_TRUE(m_gm.GetImageNames("Lone").empty());
}

TEST_F(PicturesTest, DrawsImagesWithOffsetTintScaleAndRotation)
{
    ASSERT_TRUE(m_gm.LoadImageSet("../Image/Icons.imageData", "Default"));
    m_gm.PushColor(0x80ffffff);
    // The image's own offset (2, 3) is added, giving (102, 53).
    m_gm.DrawImageByName("Red", 100, 50, 0xffff0000);
    // A target 8 by 12 for an image 4 by 4 means scales of 2 and 3.
    m_gm.DrawImageByNameStretched("Blue", VyLib::IntRect(10, 10, 18, 22), 0xffffffff);
    // The facade takes degrees and the display gets radians: 90 becomes pi / 2.
    m_gm.DrawImageByNameRotated(90, "Blue", VyLib::IntRect(0, 0, 4, 4), 0xffffffff);
    // Leaves the offset (2, 3) out, so x stays 7.
    m_gm.DrawImageByNameUnshifted("Red", 7, 7, 0xffffffff);
    // Ignores the pushed colour as well, unlike the draws by name.
    m_gm.DrawImageAt(m_gm.FindImage("Red"), 1, 1, 0xff00ff00);
    m_gm.DrawImageByName("Missing", 0, 0, 0xffffffff);
    m_gm.PopColor();

    // Six calls and five draws: the unknown name draws nothing.
    ASSERT_EQ(5u, m_display.draws.size());
    const Draw& plain = m_display.draws[0];
    EXPECT_EQ(102, plain.x);
    EXPECT_EQ(53, plain.y);
    EXPECT_EQ(0x80ff0000u, plain.colour);   // tinted by the current colour
    const Draw& stretched = m_display.draws[1];
    EXPECT_EQ(10, stretched.x);
    EXPECT_FLOAT_EQ(2.0f, stretched.sx);
    EXPECT_FLOAT_EQ(3.0f, stretched.sy);
    EXPECT_NEAR(1.5707963, m_display.draws[2].angle, 1e-6);
    EXPECT_EQ(7, m_display.draws[3].x);
    EXPECT_EQ(0xff00ff00u, m_display.draws[4].colour);   // no tint
}

TEST_F(PicturesTest, FittedWipedAndFadedPictures)
{
    ASSERT_TRUE(m_gm.AddImageFromPixels(std::vector<uint8_t>(100 * 50 * 3).data(), nullptr, 100, 50, "Wide",
                                        "Default"));
    // 100 by 50 fits a square of 100 at scale 1. The 50 rows left over are split evenly, so the
    // picture starts at y = 25.
    DrawImageFitted(m_gm.FindImage("Wide"), VyLib::IntRect(0, 0, 100, 100), 0xffffffff, 4);
    ASSERT_EQ(1u, m_display.draws.size());
    EXPECT_EQ(25, m_display.draws[0].y);
    EXPECT_FLOAT_EQ(1.0f, m_display.draws[0].sy);

    const VyLib::IntPos from(10, 20), to(110, 60);
    // The area is 100 by 40 and the wipe has 4 steps. Direction 0 grows from the left edge. One
    // step in direction 1 shows the right quarter, from 110 - 25 = 85, and in direction 3 the
    // bottom quarter, from 60 - 10 = 50.
    EXPECT_EQ(VyLib::IntRect(10, 20, 10, 60), WipeRect(from, to, 0, 4, 0));
    EXPECT_EQ(VyLib::IntRect(10, 20, 110, 60), WipeRect(from, to, 4, 4, 0));
    EXPECT_EQ(VyLib::IntRect(85, 20, 110, 60), WipeRect(from, to, 1, 4, 1));
    EXPECT_EQ(VyLib::IntRect(10, 50, 110, 60), WipeRect(from, to, 1, 4, 3));
    // 150 of 300 is half, and 127.5 is cut to 0x7f. From 300 on the colour is opaque, as with a
    // difference of 1000.
    EXPECT_EQ(0x7fffffffu, FadeColorByDistance(1150, 1000, 300));
    EXPECT_EQ(0xffffffffu, FadeColorByDistance(2000, 1000, 300));
}

TEST_F(PicturesTest, SpritesAreSharedRecycledAndDrawnWithTheirBlendMode)
{
    std::shared_ptr<CSpriteAnim> sprite = m_gm.CreateSprite("../Effect/ring.Sprite", false, 0);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(4, sprite->GetFrameCount());
    // One surface per frame. The second sprite must leave this count alone.
    EXPECT_EQ(4, m_display.created);
    std::shared_ptr<CSpriteAnim> second = m_gm.CreateSprite("../Effect/ring.Sprite", true, 2);
    EXPECT_EQ(4, m_display.created);   // copies share the frame surfaces
    EXPECT_NE(sprite, second);

    sprite->Play(1);   // real clock: 1000
    // 250 ms after the start at 100 ms a frame: 250 / 100 is cut to frame 2.
    g_tick = 1250;
    m_gm.Update();
    EXPECT_EQ(2, sprite->GetCurrentFrame());
    m_gm.DrawSprite(sprite.get(), 100, 100, 2.0f, 1.0f, 0xffffffff);
    ASSERT_EQ(1u, m_display.draws.size());
    // The sprite's offset and the frame's are added and then scaled: (-10 + 2) * 2 = -16 across at
    // scale 2, and -20 - 2 = -22 down at scale 1.
    EXPECT_EQ(100 + (-10 + 2) * 2, m_display.draws[0].x);
    EXPECT_EQ(100 + (-20 - 2), m_display.draws[0].y);
    EXPECT_EQ(1, m_display.draws[0].blend);
    EXPECT_EQ(0, m_display.GetDrawFlag());   // restored

    // Let go: reset at the next frame and handed out again, not reloaded.
    CSpriteAnim* raw = sprite.get();
    sprite.reset();
    m_gm.Update();
    // Update has found the sprite let go and rewound it, so the same object comes back, stopped
    // and on frame 0.
    std::shared_ptr<CSpriteAnim> again = m_gm.CreateSprite("../Effect/ring.Sprite", false, 0);
    EXPECT_EQ(raw, again.get());
    EXPECT_FALSE(again->IsPlaying());
    EXPECT_EQ(0, again->GetCurrentFrame());

    EXPECT_EQ(nullptr, m_gm.CreateSprite("../Effect/none.Sprite", false, 0));
}

TEST_F(PicturesTest, EncodedPicturesBecomeWholeSurfaceImages)
{
    m_dir.Write("Image/Face.pic", std::string("PIC\x05\x03", 5));
    // Gives the file something to replace: the source must grow from 1 by 1 to 5 by 3.
    ASSERT_TRUE(m_gm.AddImageFromPixels(std::vector<uint8_t>(3, 0).data(), nullptr, 1, 1, "Face", "Faces"));
    ASSERT_TRUE(m_gm.AddImageFromFile("../Image/Face.pic", "Face", "Faces"));
    const ImageRecord* face = m_gm.FindImage("Face", "Faces");
    ASSERT_NE(nullptr, face);   // replaced
    EXPECT_EQ(VyLib::IntRect(0, 0, 5, 3), face->source);
    EXPECT_EQ(0, face->offsetX);
    // An image from a file names its surface after the path, not after the image.
    EXPECT_EQ("../Image/Face.pic", RecordingDisplay::Name(face->surface.get()));

    const std::string bytes("PIC\x02\x04", 5);
    // The third argument names the surface, and its extension tells the decoder the format.
    ASSERT_TRUE(m_gm.AddImageFromMemory(bytes.data(), 5, "Thumb.pic", "Thumb", "Default"));
    EXPECT_EQ(VyLib::IntRect(0, 0, 2, 4), m_gm.FindImage("Thumb")->source);

    ASSERT_TRUE(m_gm.AddImageFromSurfaceFile("../Image/Sky.dds", "Sky", "Default"));
    EXPECT_EQ(VyLib::IntRect(0, 0, 16, 8), m_gm.FindImage("Sky")->source);
}

TEST_F(PicturesTest, PicturesThatCannotBeReadOrDecodedLeaveNothingBehind)
{
    m_dir.Write("Image/Cut.pic", "PI");
    m_dir.Write("Image/Wrong.pic", std::string("GIF\x05\x03", 5));
    m_dir.Write("Image/Empty.pic", "");
    // A failed load must not leave a surface behind; the count is compared again at the end.
    const size_t surfaces = m_gm.GetSurfaceCount();
    EXPECT_FALSE(m_gm.AddImageFromFile("../Image/None.pic", "A", "Default"));
    EXPECT_NE(std::string::npos, Log().find("../Image/None.pic: the picture file cannot be opened"));
    // Too short, a wrong signature, and no bytes at all. These files do open, so the message is
    // about decoding, unlike that for the missing file above.
    for (const char* file : {"../Image/Cut.pic", "../Image/Wrong.pic", "../Image/Empty.pic"}) {
        EXPECT_FALSE(m_gm.AddImageFromFile(file, "A", "Default")) << file;
        EXPECT_NE(std::string::npos, Log().find(std::string(file) + ": the picture cannot be decoded")) << file;
    }
    EXPECT_FALSE(m_gm.AddImageFromMemory(nullptr, 0, "Null.pic", "A", "Default"));
    EXPECT_FALSE(m_gm.AddImageFromSurfaceFile("../Image/Sky.bmp", "A", "Default"));
    EXPECT_NE(std::string::npos, Log().find("../Image/Sky.bmp: the picture file cannot be loaded"));
    EXPECT_EQ(nullptr, m_gm.FindImage("A"));
    EXPECT_EQ(surfaces, m_gm.GetSurfaceCount());
}

TEST_F(PicturesTest, SurfacesOverTexturesAndFromMemoryAreKeptByName)
{
    const auto movie = m_gm.LoadSurface("../Movie/Intro.ogv", 7, true);
    ASSERT_NE(nullptr, movie);
    EXPECT_TRUE(m_display.lastShare);
    EXPECT_EQ(32, movie->GetWidth());
    // The display would refuse handle 9, so getting the same surface shows that the name was found
    // first and the handle not looked at.
    EXPECT_EQ(movie, m_gm.LoadSurface("../Movie/Intro.ogv", 9, false));   // kept: no new surface
    EXPECT_EQ(1, m_display.created);
    EXPECT_EQ(nullptr, m_gm.LoadSurface("Other", 9, false));

    const std::string bytes("PIC\x03\x03", 5);
    const auto decoded = m_gm.LoadSurfaceFromMemory("Shot.pic", bytes.data(), 5);
    ASSERT_NE(nullptr, decoded);
    // These bytes cannot be decoded, but the name is already kept. The same bytes under a new name
    // fail.
    EXPECT_EQ(decoded, m_gm.LoadSurfaceFromMemory("Shot.pic", "junk", 4));
    EXPECT_EQ(nullptr, m_gm.LoadSurfaceFromMemory("Junk.pic", "junk", 4));
    // The movie and the decoded picture; neither refused name has left an entry.
    EXPECT_EQ(2u, m_gm.GetSurfaceCount());
}

TEST_F(PicturesTest, LinesAreDrawnIntoOneClearedSurfaceOfTheDisplaysSize)
{
    m_display.SetArea(0, 0, 0, 6, 3);
    // The line goes 5 across and 2 down, so its six pixels fall two to a row.
    m_gm.DrawLine(0, 0, 5, 2, 0xff00ff00);
    const auto surface = m_gm.GetLineSurface();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ("LineSurface", RecordingDisplay::Name(surface.get()));
    EXPECT_EQ(6, surface->GetWidth());
    EXPECT_EQ(3, surface->GetHeight());
    // Reads what the last lock left behind: 0xdeadbeef shows as '?', so a background that was not
    // cleared would be seen.
    auto grid = [&] {
        std::string text;
        for (uint32_t p : static_cast<RecordingSurface*>(surface.get())->m_pixels)
            text += p == 0xff00ff00 ? '#' : p == 0 ? '.' : '?';
        return text;
    };
    EXPECT_EQ("##...."
              "..##.."
              "....##", grid());
    // The next line replaces the last one on the same surface.
    m_gm.DrawLine(0, 2, 5, 2, 0xff00ff00);
    EXPECT_EQ(surface, m_gm.GetLineSurface());
    EXPECT_EQ(1, m_display.created);
    EXPECT_EQ("......"
              "......"
              "######", grid());
    m_gm.Update();   // the facade holds it: it survives the cache's sweep
    EXPECT_EQ(1u, m_gm.GetSurfaceCount());
}

namespace {

struct RecordingView : VyLib::CCharacter {
    void Draw(int32_t x, int32_t y, VyLib::CDisplay* display) override
    {
        drawn.push_back({x, y});
        seen = display;
    }
    std::vector<VyLib::IntPos> drawn;
    VyLib::CDisplay* seen = nullptr;
};

} // namespace

TEST_F(PicturesTest, CharacterViewsDrawThemselvesThroughTheDisplay)
{
    RecordingView view;
    // The facade passes the position on unchanged and adds its own display; the null view after it
    // is skipped.
    m_gm.DrawCharacter(&view, 40, 50);
    m_gm.DrawCharacter(nullptr, 1, 1);
    ASSERT_EQ(1u, view.drawn.size());
    EXPECT_EQ(VyLib::IntPos(40, 50), view.drawn[0]);
    EXPECT_EQ(&m_display, view.seen);
}

// One trail. The image has no offset, so the expected copies are the recorded draw positions
// themselves.
struct TrailCase {
    const char* what;
    VyLib::IntPos from, to;
    int32_t step;
    std::vector<VyLib::IntPos> copies;
};

TEST_F(PicturesTest, TrailsPlaceCopiesEveryStepShortOfTheEnd)
{
    ASSERT_TRUE(m_gm.AddImageFromPixels(std::vector<uint8_t>(4 * 2 * 3).data(), nullptr, 4, 2, "Dot", "Default"));
    using P = VyLib::IntPos;
    // The step is measured along the line. From (0, 0) to (30, 40) is 50 long, so a step of 10
    // moves (6, 8) and gives five copies; a sixth would be the end itself and is left out. From
    // (0, 0) to (-12, 9) is 15 long and gives three. A step of 0 or less must draw nothing rather
    // than go on without end.
    const TrailCase cases[] = {
        {"rightwards", P(0, 0), P(100, 0), 25, {P(0, 0), P(25, 0), P(50, 0), P(75, 0)}},
        {"leftwards", P(100, 0), P(0, 0), 25, {P(100, 0), P(75, 0), P(50, 0), P(25, 0)}},
        {"straight down", P(0, 0), P(0, 30), 10, {P(0, 0), P(0, 10), P(0, 20)}},
        {"straight up", P(0, 0), P(0, -30), 10, {P(0, 0), P(0, -10), P(0, -20)}},
        {"steep: counted along y", P(0, 0), P(30, 40), 10, {P(0, 0), P(6, 8), P(12, 16), P(18, 24), P(24, 32)}},
        {"shallow, left and down: counted along x", P(0, 0), P(-12, 9), 5, {P(0, 0), P(-4, 3), P(-8, 6)}},
        {"a step past the end: only the start", P(5, 5), P(8, 9), 10, {P(5, 5)}},
        {"no length", P(10, 10), P(10, 10), 5, {}},
        {"no step", P(0, 0), P(100, 0), 0, {}},
        {"a negative step", P(0, 0), P(100, 0), -5, {}},
    };
    for (const TrailCase& c : cases) {
        m_display.draws.clear();
        DrawImageTrail(c.from, c.to, m_gm.FindImage("Dot"), c.step, 0xffffffff, false);
        std::vector<VyLib::IntPos> got;
        for (const Draw& d : m_display.draws) got.push_back({d.x, d.y});
        EXPECT_EQ(c.copies, got) << c.what;
    }
}

TEST_F(PicturesTest, RotatedTrailsCentreEachCopyAndTurnItAlongTheLine)
{
    ASSERT_TRUE(m_gm.AddImageFromPixels(std::vector<uint8_t>(4 * 2 * 3).data(), nullptr, 4, 2, "Dot", "Default"));
    // 30 long with a step of 20: copies at y = 10 and y = 30. Half the image, (2, 1), is taken
    // off, so they are drawn at (8, 9) and (8, 29).
    DrawImageTrail({10, 10}, {10, 40}, m_gm.FindImage("Dot"), 20, 0xffffffff, true);
    ASSERT_EQ(2u, m_display.draws.size());
    EXPECT_EQ(8, m_display.draws[0].x);   // centred: half the 4 by 2 image off
    EXPECT_EQ(9, m_display.draws[0].y);
    EXPECT_EQ(29, m_display.draws[1].y);
    // Downwards is 90 degrees: turned by 270 - 90.
    EXPECT_NEAR(180.0 * 0.017453292519943295, m_display.draws[0].angle, 1e-9);
    EXPECT_FLOAT_EQ(1.0f, m_display.draws[0].sx);

    m_display.draws.clear();
    m_gm.PushColor(0x80ffffff);
    std::shared_ptr<CSpriteAnim> sprite = m_gm.CreateSprite("../Effect/ring.Sprite", false, 0);
    ASSERT_NE(nullptr, sprite);
    // 30 long with a step of 15 gives copies at x = 0 and 15. Frame 0 has no shift of its own,
    // which leaves the sprite's offset.
    DrawSpriteTrail({0, 0}, {30, 0}, sprite.get(), 15, 0xffff0000);
    m_gm.PopColor();
    ASSERT_EQ(2u, m_display.draws.size());
    // The sprite's offset (-10, -20) applies at scale 1; the tint is modulated.
    EXPECT_EQ(-10, m_display.draws[0].x);
    EXPECT_EQ(15 - 10, m_display.draws[1].x);
    EXPECT_EQ(-20, m_display.draws[1].y);
    EXPECT_EQ(0x80ff0000u, m_display.draws[1].colour);
    EXPECT_EQ(1, m_display.draws[1].blend);
}

struct SpriteStep {
    uint32_t at;   // ms after the start
    int32_t frame;
    bool playing;
};

TEST(SpriteAnim, PlaysItsLoopsAndStopsOnTheLastFrame)
{
    CSpriteAnim sprite;
    sprite.SetFrames("s", 100, 0, 0, 0, std::vector<SpriteFrame>(4));
    sprite.SetStartFrame(1);
    sprite.PlayFrom(2, 5000);
    // Two plays of 4 frames at 100 ms each.
    EXPECT_EQ(800, sprite.GetDuration());
    // The frame is (1 + ms / 100) modulo 4: at 350 ms that is 4, back to 0. Having started on
    // frame 1, a play ends on frame 0, which is where the sprite stands when it stops at exactly
    // 800 ms.
    const SpriteStep steps[] = {{0, 1, true}, {99, 1, true}, {100, 2, true}, {350, 0, true},
                                {799, 0, true}, {800, 0, false}, {900, 0, false}};
    for (const SpriteStep& s : steps) {
        sprite.Update(5000 + s.at);
        EXPECT_EQ(s.frame, sprite.GetCurrentFrame()) << s.at << " ms";
        EXPECT_EQ(s.playing, sprite.IsPlaying()) << s.at << " ms";
    }
}

TEST(SpriteAnim, PlayTimeRoundsTheFrameTimeUp)
{
    CSpriteAnim sprite;
    sprite.SetFrames("s", 100, 0, 0, 0, std::vector<SpriteFrame>(4));
    sprite.PlayFrom(3, 1);
    // 1000 ms over 3 plays of 4 frames is 83.3 a frame, rounded up to 84. A play time of 0 changes
    // nothing.
    EXPECT_EQ(84, sprite.SetPlayTime(1000));
    EXPECT_EQ(84, sprite.SetPlayTime(0));
    // With -1 plays there is no total to give, so the duration is -1 as well.
    sprite.PlayFrom(-1, 1);
    EXPECT_EQ(-1, sprite.GetDuration());
}

TEST(SpriteAnim, AFileWithoutFrameTimeShowsItsStartFrame)
{
    CSpriteAnim sprite;
    // The frame time of 0 cannot be used as a divisor, so the time played must not move the frame.
    sprite.SetFrames("s", 0, 0, 0, 0, std::vector<SpriteFrame>(3));
    sprite.SetStartFrame(2);
    sprite.PlayFrom(1, 10);
    sprite.Update(500);
    EXPECT_EQ(2, sprite.GetCurrentFrame());
}

// ---- key-frame animations ---------------------------------------------------

const char* const kAnimXml = R"(<Anim>
  <FileInfo ImageSetName="x" PlaySpeed="100" PlayTimes="2" TimeMinLength="0" TimeSecLength="1">
    <ImageObj ID="0" Name="Red">
      <Keyframe time="0" x="0" y="10" scalex="100" scaley="100" angle="0" alpha="128"/>
      <Keyframe time="30" x="100" scalex="200" angle="90"/>
    </ImageObj>
    <ImageObj ID="1" Name="Blue">
      <Keyframe time="0"/>
    </ImageObj>
  </FileInfo>
</Anim>)";

class KeyFrameAnimTest : public PicturesTest {
protected:
    void SetUp() override
    {
        // The base goes first: it writes the image set that the XML relies on and gives the facade
        // its display.
        PicturesTest::SetUp();
        m_dir.Write("Image/Icons.xml", kAnimXml);
    }
};

TEST_F(KeyFrameAnimTest, LoadsTracksWithCarriedAttributesAndItsImageSet)
{
    std::shared_ptr<CKeyFrameAnim> anim = m_gm.GetAnimation("../Image/Icons.xml");
    EXPECT_EQ("Icons", anim->GetName());
    // Taken from the XML's own path, not from ImageSetName, which says "x"; the two files have to
    // share a stem.
    EXPECT_EQ("../Image/Icons.imageData", anim->GetImageSetFile());
    // One second at 30 frames a second. Key-frame times use the same unit.
    EXPECT_EQ(30, anim->GetLength());
    EXPECT_EQ(2, anim->GetPlayTimes());
    ASSERT_EQ(2u, anim->GetTracks().size());
    // The second key names just time, x, scalex and angle; the rest comes from the key before it.
    const KeyFrame& second = anim->GetTracks()[0]->GetKeyFrames()[1];
    EXPECT_EQ(10, second.y);
    EXPECT_EQ(128, second.alpha);
    EXPECT_EQ(100, second.scaleY);
    // Carried across images too.
    const KeyFrame& blue = anim->GetTracks()[1]->GetKeyFrames()[0];
    EXPECT_EQ(100, blue.x);
    EXPECT_DOUBLE_EQ(90.0, blue.angle);
    EXPECT_NE(nullptr, m_gm.FindImage("Red", "Icons"));
    EXPECT_EQ(anim, m_gm.GetAnimation("../Image/Icons.xml"));
}

TEST_F(KeyFrameAnimTest, ValuesAtTheEndsOfTheIntRangeStayWithinIt)
{
    m_dir.Write("Image/Icons.xml", R"(<Anim>
  <FileInfo PlaySpeed="100" PlayTimes="1" TimeMinLength="2000000" TimeSecLength="2000000000">
    <ImageObj Name="Red">
      <Keyframe time="0" x="2147483647" y="0" scalex="-2147483648" scaley="100"/>
      <Keyframe time="30" x="-2147483648" scalex="2147483647" scaley="2147483647"/>
    </ImageObj>
  </FileInfo>
</Anim>)");
    CKeyFrameAnim anim("../Image/Icons.xml");
    // 2000000 minutes and 2000000000 seconds at 30 frames a second are far beyond 32 bits, so the
    // length is held at INT32_MAX.
    EXPECT_EQ(INT32_MAX, anim.GetLength());
    ASSERT_EQ(1u, anim.GetTracks().size());
    CKeyFrameTrack& track = *anim.GetTracks()[0];
    // The 2 in the sum below is half the image's width. The left edge would be INT32_MAX +
    // 42949674 and is held at INT32_MAX; the right edge still fits.
    track.Update(0);
    // dx = (INT32_MIN - 100) * 2 / 100 on an image 4 wide.
    EXPECT_EQ(VyLib::IntRect(INT32_MAX, 0, INT32_MAX + int64_t{4} - 42949674, 4), track.GetDestination());
    // Half way between the two ends of the range. Their difference does not fit 32 bits, so it
    // needs a wider type; the result of -0.5 is cut to 0.
    track.Update(15);
    EXPECT_EQ(0, track.GetCurrent().x);
    track.Update(30);
    // dx = dy = (INT32_MAX - 100) * 2 / 100.
    EXPECT_EQ(VyLib::IntRect(INT32_MIN, -42949670, INT32_MIN + 4 + 42949670, 4 + 42949670), track.GetDestination());
}

TEST_F(KeyFrameAnimTest, InterpolatesTruncatingTowardZero)
{
    CKeyFrameAnim anim("../Image/Icons.xml");
    CKeyFrameTrack& track = *anim.GetTracks()[0];
    track.Update(15);
    EXPECT_EQ(50, track.GetCurrent().x);
    EXPECT_DOUBLE_EQ(45.0, track.GetCurrent().angle);
    // 29.5 / 30 of 100 is 98.3, cut to 98. Frame positions may be fractions.
    track.Update(29.5);
    EXPECT_EQ(98, track.GetCurrent().x);
    // Past the last key the track stays on it.
    track.Update(40);
    EXPECT_EQ(100, track.GetCurrent().x);
    // scalex 200 on an image 4 wide: 2 more on each side.
    EXPECT_EQ(VyLib::IntRect(98, 10, 106, 14), track.GetDestination());
}

TEST_F(KeyFrameAnimTest, PlaysTwiceOnTheGameClockThenStops)
{
    std::shared_ptr<CKeyFrameAnim> anim = m_gm.GetAnimation("../Image/Icons.xml");
    // No Update comes between this and Play, so t0 is also the animation's starting time.
    const int32_t t0 = m_gm.GetGameTime();
    anim->Play();
    EXPECT_EQ(CKeyFrameAnim::kPlaying, anim->GetState());
    auto at = [&](int32_t ms) { anim->Update(static_cast<uint32_t>(t0 + ms)); };
    // 500 ms is frame 15 of 30, half way to x = 100.
    at(500);
    EXPECT_EQ(50, anim->GetTracks()[0]->GetCurrent().x);
    at(1100);   // past the length: the second play starts here
    EXPECT_EQ(1, anim->GetPlayTimes());
    // Counted from the restart at 1100, not from the first start: 1100 ms more end the second play
    // and bring the count to 0.
    at(1100 + 1100);
    EXPECT_EQ(0, anim->GetPlayTimes());
    at(2300);
    EXPECT_EQ(CKeyFrameAnim::kStopped, anim->GetState());

    m_display.draws.clear();
    // A stopped animation draws nothing, although its tracks still hold their last values.
    anim->Draw();
    EXPECT_TRUE(m_display.draws.empty());
}

TEST_F(KeyFrameAnimTest, DrawsEveryTrackRotatedWithItsAlpha)
{
    CKeyFrameAnim anim("../Image/Icons.xml");
    anim.Play();
    // Frame 15: the first track has turned to 45 of its 90 degrees. Its alpha is 128 in both keys,
    // hence the 0x80 in the colour.
    anim.Update(static_cast<uint32_t>(m_gm.GetGameTime()) + 500);
    anim.Draw();
    ASSERT_EQ(2u, m_display.draws.size());
    EXPECT_EQ(0x80ffffffu, m_display.draws[0].colour);
    EXPECT_NEAR(45.0 * 0.017453292519943295, m_display.draws[0].angle, 1e-9);
}

TEST_F(KeyFrameAnimTest, SlowSpeedsStayOnTheFirstKeyFrames)
{
    CKeyFrameAnim anim("../Image/Icons.xml");
    anim.SetPlaySpeed(50);
    anim.Play();
    // At speed 100 this would be frame 21 with x at 70. At 50 the track is expected to be on its
    // first key still, with x 0 and alpha 128.
    anim.Update(static_cast<uint32_t>(m_gm.GetGameTime()) + 700);
    EXPECT_EQ(0, anim.GetTracks()[0]->GetCurrent().x);
    EXPECT_EQ(128, anim.GetTracks()[0]->GetCurrent().alpha);
}

TEST_F(KeyFrameAnimTest, BrokenXmlIsRefusedWithItsPlace)
{
    // FileInfo is left open, so the closing tag on the third line does not match.
    m_dir.Write("Image/Bad.xml", "<Anim>\n  <FileInfo PlayTimes=\"1\">\n</Anim>");
    CKeyFrameAnim anim("../Image/Bad.xml");
    EXPECT_TRUE(anim.GetTracks().empty());
    EXPECT_FALSE(anim.Load("../Image/Bad.xml"));
    // The message gives the row of the error, so whoever edits the XML can find it.
    EXPECT_NE(std::string::npos, Log().find("../Image/Bad.xml row"));
    EXPECT_FALSE(anim.Load("../Image/Missing.xml"));
}

TEST_F(KeyFrameAnimTest, DestroyingTheAnimationUnloadsItsImageSet)
{
    {
        // The animation's lifetime governs its image set, so the block's end is what the test is
        // about; the facade must still be alive then.
        CKeyFrameAnim anim("../Image/Icons.xml");
        EXPECT_NE(nullptr, m_gm.FindImage("Red", "Icons"));
    }
    EXPECT_EQ(nullptr, m_gm.FindImage("Red", "Icons"));
}

} // namespace

namespace {

// The sample game's own pictures load through its archive.
TEST(SamplePictures, TitleSetSignSpriteAndOpeningAnimationLoad)
{
    // The paths below start with "../", so the working folder has to lie one level below the
    // sample game's data.
    TestSupport::OwnDataRoot cwd;
    TestSupport::RecordedMessageBoxes boxes;
    CPackFileSystem fs;
    ASSERT_EQ(1, RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"));
    RecordingDisplay display;
    CGraphicsManager gm(Tick);
    gm.SetDisplay(&display);

    ASSERT_TRUE(gm.LoadImageSet("../Image/Title.imageData", "Default"));
    for (const char* name : {"StartGameBtn", "StartGameBtnHover", "ExpertBtnDown"})
        EXPECT_NE(nullptr, gm.FindImage(name)) << name;
    ASSERT_TRUE(gm.LoadImageSet("../Image/PublicGUI.imageData", "Default"));
    EXPECT_NE(nullptr, gm.FindImage("OptionBackBoard")) << "with the images of the whole run";
    const ImageRecord* quarters = gm.FindImage("ColourQuarters");
    ASSERT_NE(nullptr, quarters);
    // The sizes, offsets and frame counts from here on are those of the sample data and have to
    // change along with it.
    EXPECT_EQ(64, quarters->GetWidth());
    EXPECT_EQ(4, quarters->offsetX);
    EXPECT_NE(nullptr, gm.FindImage("BlackBoard"));

    std::shared_ptr<CSpriteAnim> sign = gm.CreateSprite("../Effect/sign.Sprite", true, 0);
    ASSERT_NE(nullptr, sign);
    EXPECT_EQ(4, sign->GetFrameCount());
    EXPECT_EQ(100, sign->GetFrameTime());

    std::shared_ptr<CKeyFrameAnim> opening = gm.GetAnimation("../Image/Opening.xml");
    ASSERT_EQ(2u, opening->GetTracks().size());
    EXPECT_EQ(60, opening->GetLength());
    // The animation has loaded its image set under its own stem, "Opening"; nothing in this test
    // asks for that set by hand.
    EXPECT_NE(nullptr, gm.FindImage("Star", "Opening"));
}

} // namespace
