/*
 * Backs the engine's surfaces with OGRE textures and turns draw requests into sprites for the
 * batcher. A surface holds only a texture handle, its size and its kind; each operation looks the
 * texture up again by that handle and fails if it is gone. The display makes the texture first,
 * then the surface takes its pixels, converted and uploaded in blocks of rows. Drawing goes
 * through Draw, which computes a quad from the display's current state and queues it in the
 * batcher, so nothing reaches the screen until OGRE renders the frame. OGRE exceptions raised
 * while textures are made or filled are caught and become a false result.
 */
#include "engine/graphics/OgreDisplay.h"
#include "engine/graphics/VyOgreCharacter.h"

#include <OGRE/OgreDataStream.h>
#include <OGRE/OgreHardwarePixelBuffer.h>
#include <OGRE/OgreImage.h>
#include <OGRE/OgreRenderSystem.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreTextureManager.h>
#include <OGRE/OgreViewport.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/Ogre2dManager.h"

namespace VyLib {

namespace {

const char* const kGroup = "General";

// An unlisted kind gets the 32-bit format with alpha.
Ogre::PixelFormat FormatOf(int32_t kind)
{
    switch (kind) {
    case kSurfaceR8G8B8: return Ogre::PF_R8G8B8;
    case kSurfaceR5G6B5: return Ogre::PF_R5G6B5;
    case kSurfaceDXT5: return Ogre::PF_DXT5;
    case kSurfaceA8R8G8B8:
    default: return Ogre::PF_A8R8G8B8;
    }
}

// The reverse of FormatOf for the four kinds; a texture of another format is reported as
// kSurfaceA8R8G8B8.
int32_t KindOf(Ogre::PixelFormat format)
{
    switch (format) {
    case Ogre::PF_R5G6B5: return kSurfaceR5G6B5;
    case Ogre::PF_R8G8B8: return kSurfaceR8G8B8;
    case Ogre::PF_DXT5: return kSurfaceDXT5;
    default: return kSurfaceA8R8G8B8;
    }
}

// Gives a null pointer for handle 0, for a handle OGRE no longer knows and when the texture
// manager is gone, so callers need only one test.
Ogre::TexturePtr TextureOf(uint32_t handle)
{
    if (!handle || !Ogre::TextureManager::getSingletonPtr()) return Ogre::TexturePtr();
    return Ogre::static_pointer_cast<Ogre::Texture>(Ogre::TextureManager::getSingleton().getByHandle(handle));
}

// Deletes a half-made surface and reports the failure.
bool Fail(CSurface*& out)
{
    delete out;
    out = nullptr;
    return false;
}

// Rows converted at a time: a block of at most this many bytes, small
// enough to come from the heap, where a picture's worth of fresh memory
// would be mapped page by page (which costs more than the conversion).
constexpr size_t kConversionBytes = 192 * 1024;

// A row is counted at 4 bytes a pixel. Width 1024 gives 196608 / 4096 = 48 rows; a width above
// 49152 would give 0, so at least one row is returned, or the upload loops would never advance.
// The width must not be 0.
size_t RowsPerBlock(int32_t width)
{
    return std::max<size_t>(1, kConversionBytes / (static_cast<size_t>(width) * 4));
}

// Rows [top, top + count) from colour and alpha (those rows' own bytes)
// into the texture, with the display's colour key.
void UploadRows(CDisplay* display, Ogre::Texture& texture, int32_t width, size_t top, size_t count,
                const uint8_t* colour, const uint8_t* alpha)
{
    // The buffer is per thread and keeps its capacity, so only a block larger than any before on
    // this thread allocates.
    thread_local std::vector<uint8_t> rgba;   // one block, kept for every picture
    const bool keyed = display && display->IsColorKeyEnabled();
    const uint32_t key = display ? display->GetColorKey() : 0;
    const size_t pixels = count * static_cast<size_t>(width);
    rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* c = colour + i * 3;
        uint8_t* p = rgba.data() + i * 4;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        // The first byte of a pixel is blue, as PF_A8R8G8B8 lies in memory on a little-endian
        // machine, so the key is compared with blue in its top byte. The bytes 255, 0, 0 give
        // 0xFF0000. LoadPixelRows builds the same value from its red-first bytes, and the two must
        // stay in step.
        const uint32_t rgb = (static_cast<uint32_t>(c[0]) << 16) | (c[1] << 8) | c[2];
        // A pixel of the key colour becomes fully transparent whatever its own alpha is.
        p[3] = keyed && rgb == key ? 0 : alpha[i];
    }
    const Ogre::PixelBox box(static_cast<uint32_t>(width), static_cast<uint32_t>(count), 1, Ogre::PF_A8R8G8B8,
                             rgba.data());
    texture.getBuffer()->blitFromMemory(
        box, Ogre::Box(0, static_cast<uint32_t>(top), static_cast<uint32_t>(width), static_cast<uint32_t>(top + count)));
}

} // namespace

COgreSurface::~COgreSurface()
{
    // Surfaces can outlive OGRE at shutdown, hence the test for the manager.
    if (m_texture && Ogre::TextureManager::getSingletonPtr()) Ogre::TextureManager::getSingleton().remove(m_texture);
}

// Only records the values; a texture held before is not removed, so the makers below call this on
// fresh surfaces.
void COgreSurface::SetTexture(uint32_t handle, int32_t width, int32_t height, int32_t kind)
{
    m_texture = handle;
    m_width = width;
    m_height = height;
    m_kind = kind;
}

// Needs no work beyond the size, because the display has already made the texture and set it
// through SetTexture.
bool COgreSurface::Init(CDisplay*, int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    return true;
}

// With alpha, colour and alpha are merged block by block, and the display's colour key applies.
// Without alpha the colour bytes go up in one piece and the key is not used. colour holds 3 bytes
// a pixel and alpha one, both without padding between rows.
bool COgreSurface::LoadPixels(CDisplay* display, int32_t width, int32_t height, const uint8_t* colour,
                              const uint8_t* alpha)
{
    Ogre::TexturePtr texture = TextureOf(m_texture);
    if (!texture || !colour || width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    try {
        if (alpha) {
            const size_t perBlock = RowsPerBlock(width);
            // A picture 1024 wide and 100 high goes up as blocks of 48, 48 and 4 rows. The colour
            // offset is three times the pixel offset, the alpha offset equals it.
            for (size_t top = 0; top < static_cast<size_t>(height); top += perBlock) {
                const size_t n = std::min(perBlock, static_cast<size_t>(height) - top);
                const size_t first = top * static_cast<size_t>(width);
                UploadRows(display, *texture, width, top, n, colour + first * 3, alpha + first);
            }
        } else {
            Ogre::PixelBox box(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, Ogre::PF_R8G8B8,
                               const_cast<uint8_t*>(colour));
            texture->getBuffer()->blitFromMemory(box);
        }
    } catch (const Ogre::Exception&) {
        return false;
    }
    return true;
}

// Pulls the picture from the callback from top to bottom, asking for n rows at a time, each of
// width * 4 bytes in the order red, green, blue, alpha. If the callback gives up, the result is
// false, but blocks uploaded before that stay in the texture and the new size stays recorded.
bool COgreSurface::LoadPixelRows(CDisplay* display, int32_t width, int32_t height, const PixelRowSource& rows)
{
    Ogre::TexturePtr texture = TextureOf(m_texture);
    if (!texture || !rows || width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    // The rows come as the upload takes them: decoded straight into the
    // block that is uploaded, with the colour key applied where it is on.
    thread_local std::vector<uint8_t> block;   // one block, kept for every picture
    const size_t perBlock = RowsPerBlock(width);
    // A picture lower than one block takes only the room it needs; n below never exceeds the rows
    // reserved here.
    block.resize(std::min(perBlock, static_cast<size_t>(height)) * static_cast<size_t>(width) * 4);
    const bool keyed = display && display->IsColorKeyEnabled();
    const uint32_t key = display ? display->GetColorKey() : 0;
    try {
        for (size_t top = 0; top < static_cast<size_t>(height); top += perBlock) {
            const size_t n = std::min(perBlock, static_cast<size_t>(height) - top);
            if (!rows(static_cast<int32_t>(n), block.data())) return false;
            if (keyed) {
                for (uint8_t* p = block.data(), *end = p + n * static_cast<size_t>(width) * 4; p != end; p += 4) {
                    // Red comes first here, so the third byte goes on top to give blue, green, red
                    // as in UploadRows.
                    const uint32_t rgb = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
                    if (rgb == key) p[3] = 0;
                }
            }
            // Bytes red, green, blue, alpha: the render system uploads them
            // as they are into the texture (of any 32-bit colour format).
            const Ogre::PixelBox box(static_cast<uint32_t>(width), static_cast<uint32_t>(n), 1, Ogre::PF_A8B8G8R8,
                                     block.data());
            texture->getBuffer()->blitFromMemory(box, Ogre::Box(0, static_cast<uint32_t>(top),
                                                                static_cast<uint32_t>(width),
                                                                static_cast<uint32_t>(top + n)));
        }
    } catch (const Ogre::Exception&) {
        return false;
    }
    return true;
}

// Replaces a rectangle that must lie wholly inside the surface; nothing is clipped, and the colour
// key is not applied.
bool COgreSurface::LoadPixelsAt(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour)
{
    Ogre::TexturePtr texture = TextureOf(m_texture);
    // The limits are written as subtractions because x + width could overflow. With a surface 100
    // wide and x at 10, the width may be at most 90; an x beyond the edge makes the limit
    // negative, which every positive width exceeds.
    if (!texture || !colour || width <= 0 || height <= 0 || x < 0 || y < 0 || width > m_width - x ||
        height > m_height - y)
        return false;
    try {
        const Ogre::PixelBox box(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, Ogre::PF_R8G8B8,
                                 const_cast<uint8_t*>(colour));
        texture->getBuffer()->blitFromMemory(
            box, Ogre::Box(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(x + width),
                           static_cast<uint32_t>(y + height)));
    } catch (const Ogre::Exception&) {
        return false;
    }
    return true;
}

// Gives write access to the whole texture, or null if it is gone. The old contents are discarded,
// so the caller has to write every pixel, step between rows by GetPitch and finish with Unlock.
void* COgreSurface::Lock()
{
    Ogre::TexturePtr texture = TextureOf(m_texture);
    if (!texture) return nullptr;
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer();
    const Ogre::PixelBox& box =
        buffer->lock(Ogre::Box(0, 0, buffer->getWidth(), buffer->getHeight()), Ogre::HardwareBuffer::HBL_DISCARD);
    // OGRE counts rowPitch in pixels, while GetPitch reports bytes: 256 pixels of 4 bytes give
    // 1024.
    m_lockPitch = static_cast<int32_t>(box.rowPitch) * GetBytesPerPixel();
    return box.data;
}

void COgreSurface::Unlock()
{
    Ogre::TexturePtr texture = TextureOf(m_texture);
    // Unlocking a buffer that is not locked is an error in OGRE, so a call without a matching Lock
    // does nothing.
    if (texture && texture->getBuffer()->isLocked()) texture->getBuffer()->unlock();
}

// Holds the value of the last successful Lock and means nothing before one.
int32_t COgreSurface::GetPitch() { return m_lockPitch; }

COgreDisplay::COgreDisplay(Ogre::SceneManager* sceneManager) : m_batcher(std::make_unique<Ogre2dManager>())
{
    m_batcher->Init(sceneManager);
}

// Defined here because destroying the unique_ptr needs the complete Ogre2dManager type.
COgreDisplay::~COgreDisplay() = default;

// The caller owns the returned character. If the model does not load, the unique_ptr destroys the
// view and null is returned.
CCharacter* COgreDisplay::CreateCharacter(const char* name, int32_t outline, int32_t thickness, int32_t width,
                                          int32_t height)
{
    if (!name || width <= 0 || height <= 0) return nullptr;
    auto view = std::make_unique<CVyOgreCharacter>(outline != 0, static_cast<float>(thickness), width, height);
    if (!view->LoadModel(name, 0)) return nullptr;
    return view.release();
}

// The width and height hold only until Draw finds a viewport, whose size then replaces them.
bool COgreDisplay::SetArea(int32_t, int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_areaX = x;
    m_areaY = y;
    m_areaWidth = width;
    m_areaHeight = height;
    return true;
}

// The common end of both draw methods. It queues the sprite in the batcher's current layer with
// the blend mode set at this moment, so later changes of either do not affect it. True means that
// a quad was computed and handed over; the batcher may still drop it if the layer is out of range.
bool COgreDisplay::Draw(const DrawState& state, double angle, int32_t x, int32_t y, CSurface* surface,
                        const IntRect* source, float scaleX, float scaleY, uint32_t colour, float depth)
{
    // Null and surfaces of another class both end up as a null pointer here.
    auto* ogreSurface = dynamic_cast<COgreSurface*>(surface);
    if (!ogreSurface) return false;
    Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
    double texelX = 0.0, texelY = 0.0;
    if (rs) {
        // The quad is computed for the viewport's current size, so a resized window or a render
        // target of another size is followed without a call to SetArea.
        if (Ogre::Viewport* viewport = rs->_getViewport()) {
            m_areaWidth = viewport->getActualWidth();
            m_areaHeight = viewport->getActualHeight();
        }
        texelX = rs->getHorizontalTexelOffset();
        texelY = rs->getVerticalTexelOffset();
    }
    SpriteQuad quad;
    // When no quad comes out, nothing is queued and the caller gets false.
    if (!ComputeSpriteQuad(state, x, y, surface->GetWidth(), surface->GetHeight(), source, scaleX, scaleY, colour,
                           m_areaWidth, m_areaHeight, texelX, texelY, quad))
        return false;
    m_batcher->SpriteBlt(ogreSurface->GetTextureHandle(), quad.x1, quad.y1, quad.x2, quad.y2, quad.tx1, quad.ty1,
                         quad.tx2, quad.ty2, quad.colour, angle, depth, m_blendMode);
    return true;
}

bool COgreDisplay::DrawSurface(int32_t x, int32_t y, CSurface* surface, const IntRect* source, float scaleX,
                               float scaleY, uint32_t colour, float depth)
{
    DrawState state;
    state.alpha = m_alpha;
    state.globalColour = m_globalColour;
    state.scaleX = m_scaleX;
    state.scaleY = m_scaleY;
    state.clip = GetClipRect();
    state.mirror = m_mirror;
    return Draw(state, 0.0, x, y, surface, source, scaleX, scaleY, colour, depth);
}

// Unlike DrawSurface, this does not pass on m_alpha and m_globalColour, so the defaults of
// DrawState stand for them. The state is marked as rotated even at angle 0.
bool COgreDisplay::DrawSurfaceRotated(double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source,
                                      float scaleX, float scaleY, uint32_t colour, float depth)
{
    DrawState state;
    state.scaleX = m_scaleX;
    state.scaleY = m_scaleY;
    state.clip = GetClipRect();
    state.mirror = m_mirror;
    state.rotated = true;
    return Draw(state, angle, x, y, surface, source, scaleX, scaleY, colour, depth);
}

// Makes an empty texture without extra mipmap levels and ties it to the surface. Names must be
// unique: OGRE throws on a name already in use, which ends here as false.
bool COgreDisplay::MakeTexture(COgreSurface* surface, int32_t width, int32_t height, const char* name, int32_t kind)
{
    if (width <= 0 || height <= 0 || !name) return false;
    try {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            name, kGroup, Ogre::TEX_TYPE_2D, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
            FormatOf(kind));
        if (!texture) return false;
        surface->SetTexture(static_cast<uint32_t>(texture->getHandle()), width, height, kind);
    } catch (const Ogre::Exception&) {
        return false;
    }
    return true;
}

// On success the caller owns the surface in out; on failure out is null. The pointer that out held
// before is overwritten and not deleted. The texture has to exist before Create is called, since
// the surface's pixel methods refuse to work without one.
bool COgreDisplay::CreateSurface(CSurface*& out, int32_t width, int32_t height, const char* name, int32_t kind)
{
    auto* surface = new COgreSurface();
    out = surface;
    if (!MakeTexture(surface, width, height, name, kind)) return Fail(out);
    return surface->Create(this, width, height, kind) ? true : Fail(out);
}

bool COgreDisplay::CreateSurfaceFromPixels(CSurface*& out, int32_t width, int32_t height, const uint8_t* colour,
                                           const uint8_t* alpha, const char* name, int32_t kind)
{
    auto* surface = new COgreSurface();
    out = surface;
    if (!MakeTexture(surface, width, height, name, kind)) return Fail(out);
    return surface->CreateWithPixels(this, width, height, colour, alpha, kind) ? true : Fail(out);
}

bool COgreDisplay::LoadSurface(CSurface*& out, const char* fileName)
{
    auto* surface = new COgreSurface();
    out = surface;
    if (!fileName) return Fail(out);
    try {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().load(
            fileName, kGroup, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_DXT5);
        if (!texture) return Fail(out);
        surface->SetTexture(static_cast<uint32_t>(texture->getHandle()), static_cast<int32_t>(texture->getWidth()),
                            static_cast<int32_t>(texture->getHeight()), kSurfaceDXT5);
    } catch (const Ogre::Exception&) {
        return Fail(out);
    }
    return true;
}

// Decodes a picture file held in memory. The name serves twice: as the texture's name and, through
// its extension, to choose the decoder, so a name without a dot is refused.
bool COgreDisplay::LoadSurfaceFromMemory(CSurface*& out, const void* bytes, int32_t size, const char* name)
{
    auto* surface = new COgreSurface();
    out = surface;
    if (!bytes || size <= 0 || !name) return Fail(out);
    const std::string fullName = name;
    const size_t dot = fullName.rfind('.');
    if (dot == std::string::npos) return Fail(out);
    try {
        // The stream reads the caller's bytes in place, read-only, and does not free them, so they
        // must stay valid until the image is loaded.
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(const_cast<void*>(bytes), static_cast<size_t>(size), false, true));
        Ogre::Image image;
        // The last dot counts: "frame.01.png" gives "png".
        image.load(stream, fullName.substr(dot + 1));
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().loadImage(
            fullName, kGroup, image, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, false, Ogre::PF_A8R8G8B8);
        if (!texture) return Fail(out);
        // The size comes from the decoded picture and not from the texture OGRE made of it.
        surface->SetTexture(static_cast<uint32_t>(texture->getHandle()), static_cast<int32_t>(image.getWidth()),
                            static_cast<int32_t>(image.getHeight()), kSurfaceA8R8G8B8);
    } catch (const Ogre::Exception&) {
        return Fail(out);
    }
    return true;
}

// With share the surface refers to the given texture itself and needs no name; otherwise it gets a
// copy of the same size, format and usage under the new name, and later changes to the source do
// not reach it.
bool COgreDisplay::CreateSurfaceFromTexture(CSurface*& out, uint32_t textureHandle, const char* name, bool share)
{
    auto* surface = new COgreSurface();
    out = surface;
    Ogre::TexturePtr source = TextureOf(textureHandle);
    if (!source) return Fail(out);
    const int32_t width = static_cast<int32_t>(source->getWidth());
    const int32_t height = static_cast<int32_t>(source->getHeight());
    const int32_t kind = KindOf(source->getFormat());
    if (share) {
        surface->SetTexture(textureHandle, width, height, kind);
        return true;
    }
    if (!name) return Fail(out);
    try {
        Ogre::TexturePtr copy = Ogre::TextureManager::getSingleton().createManual(
            name, kGroup, Ogre::TEX_TYPE_2D, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
            source->getFormat(), source->getUsage());
        source->copyToTexture(copy);
        surface->SetTexture(static_cast<uint32_t>(copy->getHandle()), width, height, kind);
    } catch (const Ogre::Exception&) {
        return Fail(out);
    }
    return true;
}

// Applies to sprites drawn from now on; those already queued stay in their layer.
void COgreDisplay::SetDrawLayer(int32_t layer) { m_batcher->SetLayer(layer); }

} // namespace VyLib
