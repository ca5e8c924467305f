// The picture side of the graphics facade: image sets, surfaces, sprites,
// key-frame animations and their drawing.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/graphics/Character.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageSetFile.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/graphics/SpriteFile.h"

namespace {

// Keeps named pictures and draws them through the display. Files, pixel arrays and textures become
// surfaces in one cache keyed by name, and an image record points at a rectangle of such a
// surface. Sprites are copied from a preloaded template and move from a live pool to an idle pool
// once their last outside holder lets go. UpdatePictures has to run regularly: it advances sprites
// and animations, then drops surfaces that the cache alone still holds. The free functions at the
// end build fitted, wiped, clipped and trailed drawing on top of the manager's draw calls.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr uint32_t kTemplateLifeMs = 180000;
const char* const kDefaultSet = "Default";

// The index beside an image-set file: the name without its last 9
// characters ("imageData") followed by "imageIdx".
std::string IndexFileOf(const std::string& file)
{
    // The length is tested first because size() - 9 is unsigned and would wrap for a shorter name.
    // "ui/imageData" gives "ui/imageIdx"; a name under 9 characters gives plain "imageIdx".
    return (file.size() >= 9 ? file.substr(0, file.size() - 9) : std::string()) + "imageIdx";
}

// The result tells whether the file could be opened. An empty file therefore gives true with an
// empty text.
bool ReadText(const std::string& path, std::string& out)
{
    CPackFileSystem* fs = GetPackFileSystem();
    if (!fs) return false;
    const int32_t handle = fs->Open(path, "r");
    if (handle < 0) return false;
    const int32_t size = fs->GetSize(handle);
    out.assign(static_cast<size_t>(std::max(size, 0)), '\0');
    const int32_t got = size > 0 ? fs->Read(handle, &out[0], size) : 0;
    // Cuts the buffer to the bytes really read, so a short read leaves no zero bytes at the end; a
    // negative result counts as 0.
    out.resize(static_cast<size_t>(std::max(got, 0)));
    fs->Close(handle);
    return true;
}

} // namespace

// The state shared by the picture methods. Ownership is by shared_ptr throughout, and the
// reference counts decide what UpdatePictures and ReleaseUnusedSurfaces may drop, so an extra copy
// of a pointer stored here would keep its object from being released.
struct CGraphicsManager::Pictures {
    struct Template {
        // The master copy of a sprite file. CreateSprite copies it for a new instance and does not
        // hand it out, so its play state stays untouched.
        std::shared_ptr<CSpriteAnim> sprite;
        uint32_t lastUse = 0;
    };

    // Set name, then image name, then record. A record holds its surface, which keeps that surface
    // in the cache while the image exists.
    std::map<std::string, std::map<std::string, ImageRecord>> sets;
    // Keyed by the name given at creation, shared by the different ways of making a surface; a
    // name in use yields the existing surface whichever method asks.
    std::map<std::string, std::shared_ptr<VyLib::CSurface>> surfaces;
    // Declared after the cache: it goes first.
    std::shared_ptr<VyLib::CSurface> lineSurface;
    // A multimap, because several instances of one sprite file can play at the same time.
    std::multimap<std::string, std::shared_ptr<CSpriteAnim>> liveSprites;
    std::multimap<std::string, std::shared_ptr<CSpriteAnim>> idleSprites;
    std::map<std::string, Template> templates;
    // The real clock at the last UpdatePictures. Templates are stamped with it, so their times of
    // use are as coarse as the updates.
    uint32_t spriteTime = 0;
    std::map<std::string, std::shared_ptr<CKeyFrameAnim>> animations;
};

CGraphicsManager::Pictures& CGraphicsManager::GetPictures() const
{
    // Created on first use, even from const methods, so callers can take the reference without a
    // null test.
    if (!m_pictures) m_pictures = std::make_shared<Pictures>();
    return *m_pictures;
}

void CGraphicsManager::UpdatePictures()
{
    Pictures& p = GetPictures();
    const uint32_t game = static_cast<uint32_t>(GetGameTime());
    const uint32_t real = GetRealTime();

    // Stored before the templates are aged, so the stamps that CreateSprite and PreloadSprite
    // write later are not newer than the clock of the next update.
    p.spriteTime = real;
    for (auto it = p.liveSprites.begin(); it != p.liveSprites.end();) {
        CSpriteAnim& sprite = *it->second;
        // The live pool holds the last reference, so nobody is showing this sprite any more. It is
        // reset and kept for CreateSprite to reuse instead of being freed.
        if (it->second.use_count() == 1) {
            sprite.Reset();
            // The pointer is copied into the idle pool before the live entry is erased; the other
            // order would destroy the sprite that the local reference still names.
            p.idleSprites.emplace(sprite.GetName(), it->second);
            it = p.liveSprites.erase(it);
            continue;
        }
        // The clock was chosen per sprite in CreateSprite: game time for sprites that follow the
        // game, real time for the others.
        sprite.Update(sprite.IsGameClock() ? game : real);
        ++it;
    }
    for (auto it = p.templates.begin(); it != p.templates.end();) {
        // The age must exceed the limit: a template last used at 20000 stays at 200000 and goes at
        // 200001. The unsigned difference also holds when the clock wraps past its maximum.
        const bool unused = it->second.sprite.use_count() == 1 && real - it->second.lastUse > kTemplateLifeMs;
        it = unused ? p.templates.erase(it) : std::next(it);
    }

    for (auto it = p.animations.begin(); it != p.animations.end();) {
        // An animation that no caller holds is dropped without a last update; asking for its name
        // again starts a new one.
        if (it->second.use_count() == 1) {
            it = p.animations.erase(it);
            continue;
        }
        it->second->Update(game);
        ++it;
    }
    // Runs last because a template dropped above may have been the last holder of its frames'
    // surfaces, which can then go in the same update.
    ReleaseUnusedSurfaces();
}

// ---- image sets ------------------------------------------------------------

const ImageRecord* CGraphicsManager::FindImage(const std::string& name, const char* set) const
{
    const Pictures& p = GetPictures();
    // A null set means the default one. find is used instead of operator[] so that asking for an
    // unknown set does not create it.
    const auto s = p.sets.find(set ? set : kDefaultSet);
    if (s == p.sets.end()) return nullptr;
    const auto i = s->second.find(name);
    // The pointer leads into the map. Adding other images leaves it valid, but removing this image
    // ends it, so it should not be kept across an unload.
    return i == s->second.end() ? nullptr : &i->second;
}

bool CGraphicsManager::LoadImageSet(const std::string& file, const std::string& set)
{
    // operator[] creates the set if it is new. The reference stays good while records are added,
    // since map entries do not move.
    std::map<std::string, ImageRecord>& images = GetPictures().sets[set];

    // Checked whole, then decoded a block of rows at a time straight into
    // the surface: no plane of the whole picture is held (fresh memory of
    // that size costs more to map than the decoding). A surface of the
    // file that is still held (a set unloaded and loaded again before the
    // unused surfaces are let go) is taken as it is, nothing decoded.
    CImageSetFile reader;
    if (!reader.Open(file)) {
        LogLine("Load ImageSet %s Failed", file.c_str());
        return false;
    }
    // The file name is the cache key. The callback refers to the local reader, which outlives this
    // call, and it is not run when the surface is already cached.
    const std::shared_ptr<VyLib::CSurface> surface = CreateSurfaceFromRows(
        file, reader.GetWidth(), reader.GetHeight(),
        [&reader](int32_t rows, uint8_t* pixels) { return reader.ReadPixelRows(rows, pixels); }, 0);
    if (!surface) return false;

    std::string index;
    // If the index cannot be read, no image is added; the surface just made has no holder but the
    // cache and goes at the next release of unused surfaces.
    if (!ReadText(IndexFileOf(file), index)) return false;
    std::istringstream in(index);
    std::string line;
    int row = 0;
    for (const VyLib::IntRect& rect : reader.GetRects()) {
        ++row;
        std::string name;
        int32_t ox = 0, oy = 0;
        // One line per rectangle: a name and two offsets; the rest is ignored.
        if (!std::getline(in, line)) {
            LogLine("%s row %d: the index ends before the image set's %d rectangles", IndexFileOf(file).c_str(), row,
                    reader.GetRectCount());
            // A short index is not a failure: the images named so far stay and the method returns
            // true.
            break;
        }
        std::istringstream fields(line);
        if (!(fields >> name >> ox >> oy)) {
            LogLine("%s row %d: expected a name and two offsets", IndexFileOf(file).c_str(), row);
            continue;
        }
        // The first image of a name wins, whether it came from this file or from one loaded into
        // the set earlier.
        if (images.count(name)) {
            LogLine("same image %s when load imageSet %s", name.c_str(), file.c_str());
            continue;
        }
        images[name] = ImageRecord{surface, rect, ox, oy};
    }
    return true;
}

// The records do not note which file they came from, so the index is read again to learn the names
// to remove. It must still be readable at that time. The surface stays cached until
// ReleaseUnusedSurfaces finds no other holder.
bool CGraphicsManager::UnloadImageSet(const std::string& file, const std::string& set)
{
    Pictures& p = GetPictures();
    const auto s = p.sets.find(set);
    if (s == p.sets.end()) return false;
    std::string index;
    if (!ReadText(IndexFileOf(file), index)) return false;
    std::istringstream in(index);
    std::string name;
    int32_t ox = 0, oy = 0;
    while (in >> name >> ox >> oy) s->second.erase(name);
    return true;
}

bool CGraphicsManager::RemoveImage(const std::string& name, const std::string& set)
{
    Pictures& p = GetPictures();
    const auto s = p.sets.find(set);
    // The end test comes first so that a missing set is not dereferenced. erase returns 1 or 0,
    // which makes the result true when the image existed.
    return s != p.sets.end() && s->second.erase(name) > 0;
}

std::vector<std::string> CGraphicsManager::GetImageNames(const std::string& set) const
{
    // The names come out in ascending order because the set is a std::map; an unknown set gives an
    // empty list.
    std::vector<std::string> names;
    const Pictures& p = GetPictures();
    const auto s = p.sets.find(set);
    if (s != p.sets.end())
        for (const auto& image : s->second) names.push_back(image.first);
    return names;
}

bool CGraphicsManager::AddImageFromPixels(const uint8_t* colour, const uint8_t* alpha, int32_t width, int32_t height,
                                          const std::string& name, const std::string& set)
{
    // The cache key joins both names, so "icon" in set "Default" uses "iconDefault". If that
    // surface is still cached it is taken as it is and the pixels passed in are not read.
    const std::shared_ptr<VyLib::CSurface> surface =
        CreateSurfaceFromPixels(name + set, width, height, colour, alpha, 0);
    if (!surface) return false;
    GetPictures().sets[set][name] = ImageRecord{surface, VyLib::IntRect(0, 0, width, height), 0, 0};
    return true;
}

bool CGraphicsManager::AddImageOnSurface(const std::shared_ptr<VyLib::CSurface>& surface,
                                         const VyLib::IntRect& source, const std::string& name,
                                         const std::string& set)
{
    // The rectangle must have a positive size and lie wholly on the surface. On a 64 by 64 surface
    // a right edge of 64 is accepted and 65 refused. The null test has to precede the calls on the
    // surface.
    if (!surface || source.left < 0 || source.top < 0 || source.Width() <= 0 || source.Height() <= 0 ||
        source.right > surface->GetWidth() || source.bottom > surface->GetHeight())
        return false;
    GetPictures().sets[set][name] = ImageRecord{surface, source, 0, 0};
    return true;
}

// ---- surfaces --------------------------------------------------------------

std::shared_ptr<VyLib::CSurface> CGraphicsManager::CreateSurface(const std::string& name, int32_t width,
                                                                 int32_t height, int32_t kind)
{
    Pictures& p = GetPictures();
    // The name alone decides: a cached surface is returned even when the size or kind asked for
    // differs from its own.
    const auto kept = p.surfaces.find(name);
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* surface = nullptr;
    if (!display || !display->CreateSurface(surface, width, height, name.c_str(), kind) || !surface) return nullptr;
    // From here the shared pointer owns the raw surface and deletes it when the last holder lets
    // go.
    return p.surfaces[name] = std::shared_ptr<VyLib::CSurface>(surface);
}

std::shared_ptr<VyLib::CSurface> CGraphicsManager::CreateSurfaceFromPixels(const std::string& name, int32_t width,
                                                                           int32_t height, const uint8_t* colour,
                                                                           const uint8_t* alpha, int32_t kind)
{
    Pictures& p = GetPictures();
    const auto kept = p.surfaces.find(name);
    // A cached surface wins over the pixels passed in, so new content needs a new name or the old
    // surface released first.
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* surface = nullptr;
    if (!display || !display->CreateSurfaceFromPixels(surface, width, height, colour, alpha, name.c_str(), kind) ||
        !surface)
        return nullptr;
    return p.surfaces[name] = std::shared_ptr<VyLib::CSurface>(surface);
}

std::shared_ptr<VyLib::CSurface> CGraphicsManager::CreateSurfaceFromRows(const std::string& name, int32_t width,
                                                                         int32_t height,
                                                                         const VyLib::PixelRowSource& rows,
                                                                         int32_t kind)
{
    Pictures& p = GetPictures();
    const auto kept = p.surfaces.find(name);
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* made = nullptr;
    if (!display || !display->CreateSurface(made, width, height, name.c_str(), kind) || !made) return nullptr;
    // Owned before the rows are loaded, so a failed load frees the surface on return. It enters
    // the cache once it is filled, which keeps a half-loaded surface from being found by name.
    std::shared_ptr<VyLib::CSurface> surface(made);
    if (!surface->LoadPixelRows(display, width, height, rows)) return nullptr;
    return p.surfaces[name] = surface;
}

std::shared_ptr<VyLib::CSurface> CGraphicsManager::LoadSurfaceFromFile(const std::string& name)
{
    Pictures& p = GetPictures();
    // The file name doubles as the cache key, so loading the same file again costs a lookup while
    // its surface is held.
    const auto kept = p.surfaces.find(name);
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* surface = nullptr;
    if (!display || !display->LoadSurface(surface, name.c_str()) || !surface) return nullptr;
    return p.surfaces[name] = std::shared_ptr<VyLib::CSurface>(surface);
}

// A surface stays while an image record, a sprite frame or a caller holds it. The line surface
// stays too, through its own pointer in the shared state.
void CGraphicsManager::ReleaseUnusedSurfaces()
{
    Pictures& p = GetPictures();
    for (auto it = p.surfaces.begin(); it != p.surfaces.end();)
        it = it->second.use_count() == 1 ? p.surfaces.erase(it) : std::next(it);
}

size_t CGraphicsManager::GetSurfaceCount() const { return GetPictures().surfaces.size(); }

// ---- sprites ---------------------------------------------------------------

std::shared_ptr<CSpriteAnim> CGraphicsManager::CreateSprite(const std::string& file, bool gameClock,
                                                            int32_t startFrame)
{
    Pictures& p = GetPictures();
    std::shared_ptr<CSpriteAnim> sprite;
    // An idle instance of the same file is preferred to a new copy; it was reset when it entered
    // the idle pool.
    const auto idle = p.idleSprites.find(file);
    if (idle != p.idleSprites.end()) {
        sprite = idle->second;
        p.idleSprites.erase(idle);
    } else {
        // PreloadSprite returns false for a template that already exists as well as for a failed
        // load, so the count is tested first to tell the two apart.
        if (!p.templates.count(file) && !PreloadSprite(file)) return nullptr;
        sprite = std::make_shared<CSpriteAnim>(*p.templates[file].sprite);
    }
    // A reused sprite can outlive its template. find leaves a missing template missing, where
    // operator[] would add one with a null sprite that a later copy would dereference.
    const auto t = p.templates.find(file);
    if (t != p.templates.end()) t->second.lastUse = p.spriteTime;
    // Clock and start frame are set on reused and new sprites alike, so an instance does not
    // depend on what its previous user chose.
    sprite->SetGameClock(gameClock);
    sprite->SetStartFrame(startFrame);
    // The pool's own reference lets UpdatePictures advance the sprite and notice, by the count
    // falling to 1, that the caller has let go.
    p.liveSprites.emplace(file, sprite);
    return sprite;
}

bool CGraphicsManager::PreloadSprite(const std::string& file)
{
    Pictures& p = GetPictures();
    // A loaded template is left alone, and the result is then false although the sprite can be
    // used.
    if (p.templates.count(file)) return false;
    CSpriteFile reader;
    if (!reader.Load(file)) return false;
    std::vector<SpriteFrame> frames(static_cast<size_t>(reader.GetFrameCount()));
    for (int32_t i = 0; i < reader.GetFrameCount(); ++i) {
        const SpriteFrameRecord& r = reader.GetFrame(i);
        SpriteFrame& frame = frames[static_cast<size_t>(i)];
        frame.offsetX = r.offsetX;
        frame.offsetY = r.offsetY;
        // A frame without a picture keeps its place and offsets, so the frame numbers still match
        // the file. Its surface stays null and the draw methods skip it.
        if (!r.HasPicture()) continue;
        // The surface is cached under file name, dash and frame index: frame 3 of "fire" is
        // "fire-3". A surface that cannot be made leaves the frame empty without failing the whole
        // load.
        frame.surface = CreateSurfaceFromPixels(file + "-" + std::to_string(i), r.width, r.height,
                                                reader.GetColour(i).data(), reader.GetAlpha(i).data(), 0);
        frame.source = VyLib::IntRect(0, 0, r.width, r.height);
    }
    auto sprite = std::make_shared<CSpriteAnim>();
    sprite->SetFrames(file, reader.GetHeader().frameTime, reader.GetBlendMode(), reader.GetHeader().offsetX,
                      reader.GetHeader().offsetY, std::move(frames));
    // The stamp starts the template's life now, so a sprite preloaded ahead of its first use is
    // not dropped at the next update.
    p.templates[file] = Pictures::Template{sprite, p.spriteTime};
    return true;
}

// Takes the sprite out of the live pool, so it is no longer updated and does not pass to the idle
// pool. The caller's pointer stays valid.
bool CGraphicsManager::RemoveSprite(const std::shared_ptr<CSpriteAnim>& sprite)
{
    Pictures& p = GetPictures();
    for (auto it = p.liveSprites.begin(); it != p.liveSprites.end(); ++it) {
        // Compared by pointer, since the file name can stand for several live instances. Returning
        // right after the erase avoids using the dead iterator.
        if (it->second == sprite) {
            p.liveSprites.erase(it);
            return true;
        }
    }
    return false;
}

// ---- key-frame animations --------------------------------------------------

std::shared_ptr<CKeyFrameAnim> CGraphicsManager::GetAnimation(const std::string& name)
{
    Pictures& p = GetPictures();
    // A reference to the map's slot, so the assignment below stores the new animation. The caller
    // has to keep the returned pointer, or the next UpdatePictures drops the animation.
    std::shared_ptr<CKeyFrameAnim>& anim = p.animations[name];
    if (!anim) anim = std::make_shared<CKeyFrameAnim>(name);
    return anim;
}

void CGraphicsManager::DrawAnimations()
{
    // The map fixes the drawing order: ascending by name, not by creation.
    for (auto& anim : GetPictures().animations) anim.second->Draw();
}

// ---- drawing ---------------------------------------------------------------

void CGraphicsManager::DrawImage(const ImageRecord* image, int32_t x, int32_t y, uint32_t colour)
{
    VyLib::CDisplay* display = GetDisplay();
    // An unknown image name arrives here as null, which makes the by-name calls draw nothing for
    // it.
    if (!image || !image->surface || !display) return;
    // The record's offsets shift the picture from the given point, and the caller's colour is
    // combined with the manager's current one.
    display->DrawSurface(x + image->offsetX, y + image->offsetY, image->surface.get(), &image->source, 1.0f, 1.0f,
                         ModulateColor(GetCurrentColor(), colour), GetDrawDepth());
}

void CGraphicsManager::DrawImageStretched(const ImageRecord* image, const VyLib::IntRect& destination,
                                          uint32_t colour)
{
    VyLib::CDisplay* display = GetDisplay();
    // The size test guards the two divisions below.
    if (!image || !image->surface || !display || image->GetWidth() == 0 || image->GetHeight() == 0) return;
    // The scale is the wanted size over the source size: an image 100 wide in a destination 200
    // wide gets 2.0. The record's offsets are not added here, so the picture starts at the
    // rectangle's corner.
    const float sx = static_cast<float>(destination.Width()) / static_cast<float>(image->GetWidth());
    const float sy = static_cast<float>(destination.Height()) / static_cast<float>(image->GetHeight());
    display->DrawSurface(destination.left, destination.top, image->surface.get(), &image->source, sx, sy,
                         ModulateColor(GetCurrentColor(), colour), GetDrawDepth());
}

void CGraphicsManager::DrawImageRotated(double angle, const ImageRecord* image, const VyLib::IntRect& destination,
                                        uint32_t colour)
{
    VyLib::CDisplay* display = GetDisplay();
    if (!image || !image->surface || !display || image->GetWidth() == 0 || image->GetHeight() == 0) return;
    const float sx = static_cast<float>(destination.Width()) / static_cast<float>(image->GetWidth());
    const float sy = static_cast<float>(destination.Height()) / static_cast<float>(image->GetHeight());
    // The angle comes in degrees and the display gets radians; 90 becomes about 1.5708.
    display->DrawRotated(angle * kDegreesToRadians, destination.left, destination.top, image->surface.get(),
                         &image->source, sx, sy, ModulateColor(GetCurrentColor(), colour), GetDrawDepth());
}

void CGraphicsManager::DrawImageAt(const ImageRecord* image, int32_t x, int32_t y, uint32_t colour)
{
    VyLib::CDisplay* display = GetDisplay();
    if (!image || !image->surface || !display) return;
    // Unlike DrawImage, this adds no offsets and passes the colour on without combining it with
    // the current one.
    display->DrawSurface(x, y, image->surface.get(), &image->source, 1.0f, 1.0f, colour, GetDrawDepth());
}

void CGraphicsManager::DrawImageByName(const std::string& name, int32_t x, int32_t y, uint32_t colour,
                                       const char* set)
{
    DrawImage(FindImage(name, set), x, y, colour);
}

void CGraphicsManager::DrawImageByNameAt(const std::string& name, const VyLib::IntPos& position, uint32_t colour,
                                         const char* set)
{
    DrawImage(FindImage(name, set), position.x, position.y, colour);
}

void CGraphicsManager::DrawImageByNameStretched(const std::string& name, const VyLib::IntRect& destination,
                                                uint32_t colour, const char* set)
{
    DrawImageStretched(FindImage(name, set), destination, colour);
}

void CGraphicsManager::DrawImageByNameRotated(double angle, const std::string& name,
                                              const VyLib::IntRect& destination, uint32_t colour, const char* set)
{
    DrawImageRotated(angle, FindImage(name, set), destination, colour);
}

void CGraphicsManager::DrawImageByNameUnshifted(const std::string& name, int32_t x, int32_t y, uint32_t colour,
                                                const char* set)
{
    const ImageRecord* image = FindImage(name, set);
    // The offsets are taken away here because DrawImage adds them again: with x 100 and offset 5
    // it is given 95 and draws at 100. The current colour still applies, which sets this apart
    // from DrawImageAt.
    if (image) DrawImage(image, x - image->offsetX, y - image->offsetY, colour);
}

namespace {

// Saves the display's blend mode, sets the sprite's while it draws.
class BlendModeScope {
public:
    // The display must not be null, since its flag is read at once. That happens before the new
    // mode is set, so the saved value is the one to return to.
    BlendModeScope(VyLib::CDisplay* display, uint8_t mode) : m_display(display), m_saved(display->GetDrawFlag())
    {
        // Mode 0 leaves the display's flag as it is, both on entry and on exit.
        m_active = mode != 0;
        if (m_active) display->SetDrawFlag(mode);
    }
    ~BlendModeScope()
    {
        if (m_active) m_display->SetDrawFlag(m_saved);
    }

private:
    VyLib::CDisplay* m_display;
    uint8_t m_saved;
    bool m_active = false;
};

} // namespace

void CGraphicsManager::DrawSprite(const CSpriteAnim* sprite, int32_t x, int32_t y, float sx, float sy,
                                  uint32_t colour)
{
    // The angle is passed as an exact 0.0, which selects the unrotated call in DrawSpriteRotated.
    DrawSpriteRotated(0.0, sprite, x, y, sx, sy, colour);
}

void CGraphicsManager::DrawSpriteRotated(double angle, const CSpriteAnim* sprite, int32_t x, int32_t y, float sx,
                                         float sy, uint32_t colour)
{
    VyLib::CDisplay* display = GetDisplay();
    const SpriteFrame* frame = sprite ? sprite->GetCurrent() : nullptr;
    if (!display || !frame || !frame->surface) return;
    // Lives until the method returns, so the previous blend mode is back after either draw call.
    BlendModeScope blend(display, sprite->GetBlendMode());
    // The sprite's and the frame's offsets are added, scaled with the picture and cut towards
    // zero: offsets 3 and 4 at scale 1.5 give 10.5, so x moves by 10.
    const int32_t px = x + static_cast<int32_t>((sprite->GetOffsetX() + frame->offsetX) * sx);
    const int32_t py = y + static_cast<int32_t>((sprite->GetOffsetY() + frame->offsetY) * sy);
    const uint32_t tinted = ModulateColor(GetCurrentColor(), colour);
    if (angle == 0.0)
        display->DrawSurface(px, py, frame->surface.get(), &frame->source, sx, sy, tinted, GetDrawDepth());
    else
        display->DrawRotated(angle * kDegreesToRadians, px, py, frame->surface.get(), &frame->source, sx, sy, tinted,
                             GetDrawDepth());
}

void CGraphicsManager::DrawSpriteInRect(const CSpriteAnim* sprite, const VyLib::IntRect& destination,
                                        uint32_t colour)
{
    DrawSpriteRotatedInRect(0.0, sprite, destination, colour);
}

void CGraphicsManager::DrawSpriteRotatedInRect(double angle, const CSpriteAnim* sprite,
                                               const VyLib::IntRect& destination, uint32_t colour)
{
    const SpriteFrame* frame = sprite ? sprite->GetCurrent() : nullptr;
    if (!frame || frame->source.Width() == 0 || frame->source.Height() == 0) return;
    // The scale follows the current frame's own size, so frames of different sizes are each
    // stretched to the rectangle's size. DrawSpriteRotated then still adds the scaled offsets to
    // the corner.
    const float sx = static_cast<float>(destination.Width()) / static_cast<float>(frame->source.Width());
    const float sy = static_cast<float>(destination.Height()) / static_cast<float>(frame->source.Height());
    DrawSpriteRotated(angle, sprite, destination.left, destination.top, sx, sy, colour);
}

// ---- pictures from encoded files and textures, lines, character views ----

namespace {

// The line surface's key in the common cache. A surface already cached under this name would be
// taken as the line surface.
const char* const kLineSurface = "LineSurface";

} // namespace

bool CGraphicsManager::AddImageFromMemory(const void* data, int32_t size, const std::string& surfaceName,
                                          const std::string& name, const std::string& set)
{
    const std::shared_ptr<VyLib::CSurface> surface = LoadSurfaceFromMemory(surfaceName, data, size);
    if (!surface) {
        LogLine("%s: the picture cannot be decoded", surfaceName.c_str());
        return false;
    }
    // An image of the same name is replaced, whereas LoadImageSet keeps the first one. The record
    // covers the whole surface, without offsets.
    GetPictures().sets[set][name] =
        ImageRecord{surface, VyLib::IntRect(0, 0, surface->GetWidth(), surface->GetHeight()), 0, 0};
    return true;
}

bool CGraphicsManager::AddImageFromFile(const std::string& file, const std::string& name, const std::string& set)
{
    CPackFileSystem* fs = GetPackFileSystem();
    std::string bytes;
    if (!fs || !fs->ReadWholeFile(file, bytes)) {
        LogLine("%s: the picture file cannot be opened", file.c_str());
        return false;
    }
    // The file name becomes the surface's cache key. The bytes are a local copy that lives until
    // the decoding call returns.
    return AddImageFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), file, name, set);
}

bool CGraphicsManager::AddImageFromSurfaceFile(const std::string& file, const std::string& name,
                                               const std::string& set)
{
    // Here the display opens the file itself, while AddImageFromFile reads it through the pack
    // file system and decodes it from memory.
    const std::shared_ptr<VyLib::CSurface> surface = LoadSurfaceFromFile(file);
    if (!surface) {
        LogLine("%s: the picture file cannot be loaded", file.c_str());
        return false;
    }
    GetPictures().sets[set][name] =
        ImageRecord{surface, VyLib::IntRect(0, 0, surface->GetWidth(), surface->GetHeight()), 0, 0};
    return true;
}

std::shared_ptr<VyLib::CSurface> CGraphicsManager::LoadSurface(const std::string& name, uint32_t textureHandle,
                                                               bool share)
{
    Pictures& p = GetPictures();
    // A cached name is answered before the texture is looked at, so a new handle under an old name
    // gives the old surface.
    const auto kept = p.surfaces.find(name);
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* surface = nullptr;
    if (!display || !display->CreateSurfaceFromTexture(surface, textureHandle, name.c_str(), share) || !surface)
        return nullptr;
    return p.surfaces[name] = std::shared_ptr<VyLib::CSurface>(surface);
}

std::shared_ptr<VyLib::CSurface> CGraphicsManager::LoadSurfaceFromMemory(const std::string& name, const void* data,
                                                                         int32_t size)
{
    Pictures& p = GetPictures();
    const auto kept = p.surfaces.find(name);
    if (kept != p.surfaces.end()) return kept->second;
    VyLib::CDisplay* display = GetDisplay();
    VyLib::CSurface* surface = nullptr;
    // Null data and sizes of 0 or less are refused before the display is asked. They matter just
    // for a name that is not cached, as the lookup above comes first.
    if (!display || !data || size <= 0 || !display->LoadSurfaceFromMemory(surface, data, size, name.c_str()) ||
        !surface)
        return nullptr;
    return p.surfaces[name] = std::shared_ptr<VyLib::CSurface>(surface);
}

void CGraphicsManager::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    Pictures& p = GetPictures();
    VyLib::CDisplay* display = GetDisplay();
    // The line is drawn on a surface of its own, made at the first call with the display area's
    // size at that moment. If creation fails, the next call tries again.
    if (!p.lineSurface && display)
        p.lineSurface = CreateSurface(kLineSurface, display->GetAreaWidth(), display->GetAreaHeight(),
                                      VyLib::kSurfaceA8R8G8B8);
    if (p.lineSurface) p.lineSurface->FillAndDrawLine(0, x1, y1, x2, y2, colour);
}

// Null until a DrawLine call has managed to create the surface.
std::shared_ptr<VyLib::CSurface> CGraphicsManager::GetLineSurface() const { return GetPictures().lineSurface; }

void CGraphicsManager::DrawCharacter(VyLib::CCharacter* view, int32_t x, int32_t y)
{
    VyLib::CDisplay* display = GetDisplay();
    if (view && display) view->Draw(x, y, display);
}

// ---- end of pictures from encoded files and textures, lines, character views

void DrawImageFitted(const ImageRecord* image, const VyLib::IntRect& destination, uint32_t colour, int32_t alignment)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm || !image || image->GetWidth() == 0 || image->GetHeight() == 0) return;
    VyLib::IntRect r = destination;
    // Alignments 0 to 8 number a three by three grid row by row: alignment / 3 is the row and
    // alignment % 3 the column, so 4 is the centre. Other values skip the fitting and stretch the
    // image over the whole rectangle.
    if (alignment >= 0 && alignment <= 8) {
        // 64-bit values keep the products below from overflowing with large rectangles.
        const int64_t W = r.Width(), H = r.Height(), w = image->GetWidth(), h = image->GetHeight();
        // Compares W / w with H / h without dividing. For a 100 by 50 image in a 200 by 200
        // rectangle it is 10000 < 20000, so the width limits the size and f, the fitted height, is
        // 200 * 50 / 100 = 100.
        if (W * h < H * w) {
            const int32_t f = static_cast<int32_t>(static_cast<double>(W) * h / w);
            if (alignment <= 2) {
                r.bottom = r.top + f;
            } else if (alignment <= 5) {
                // Half the spare height goes above and half below: in that example 50 each. An odd
                // remainder is cut, so a spare height of 101 also gives 50 and the picture ends up
                // one pixel taller than f.
                const int32_t d = static_cast<int32_t>((H - f) / 2);
                r.top += d;
                r.bottom -= d;
            } else {
                r.top = r.bottom - f;
            }
        } else if (H * w < W * h) {
            // The mirrored case: a 50 by 100 image in 200 by 200 gets the full height and a width
            // of 200 * 50 / 100 = 100. The row no longer matters, just the column.
            const int32_t f = static_cast<int32_t>(static_cast<double>(H) * w / h);
            const int32_t column = alignment % 3;
            if (column == 0) {
                r.right = r.left + f;
            } else if (column == 2) {
                r.left = r.right - f;
            } else {
                const int32_t d = static_cast<int32_t>((W - f) / 2);
                r.left += d;
                r.right -= d;
            }
        }
    }
    // When the proportions match, neither branch ran and the image fills the rectangle as given.
    gm->DrawImageStretched(image, r, colour);
}

void DrawImageFittedAt(const ImageRecord* image, const VyLib::IntPos& position, int32_t width, int32_t height,
                       uint32_t colour, int32_t alignment)
{
    DrawImageFitted(image, VyLib::IntRect(position.x, position.y, position.x + width, position.y + height), colour,
                    alignment);
}

VyLib::IntRect WipeRect(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole, int32_t kind)
{
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    // A whole of 0 reveals nothing rather than dividing by zero.
    const int32_t fx = whole == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(dx) * part / whole);
    // Multiplied in 64 bits before dividing, so precision is kept and large values do not
    // overflow. part is not limited, so a part above whole reaches beyond the full rectangle.
    const int32_t fy = whole == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(dy) * part / whole);
    // The kind picks the edge or corner from which the area grows. From (0,0) to (100,50) with
    // part 1 of 4, fx is 25 and fy 12: kind 1 grows from the right edge as (75,0,100,50), kind 6
    // from the top right corner as (75,0,100,12). Unlisted kinds grow from the left edge.
    switch (kind) {
    case 1: return VyLib::IntRect(to.x - fx, from.y, to.x, to.y);
    case 2: return VyLib::IntRect(from.x, from.y, to.x, from.y + fy);
    case 3: return VyLib::IntRect(from.x, to.y - fy, to.x, to.y);
    case 4: return VyLib::IntRect(from.x, from.y, from.x + fx, from.y + fy);
    case 5: return VyLib::IntRect(to.x - fx, to.y - fy, to.x, to.y);
    case 6: return VyLib::IntRect(to.x - fx, from.y, to.x, from.y + fy);
    case 7: return VyLib::IntRect(from.x, to.y - fy, from.x + fx, to.y);
    default: return VyLib::IntRect(from.x, from.y, from.x + fx, to.y);
    }
}

void DrawImageWipeStretched(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole,
                            const std::string& name, int32_t kind, uint32_t colour)
{
    CGraphicsManager* gm = GetGraphicsManager();
    // The whole image is squeezed into the growing rectangle, in contrast to DrawImageClipped,
    // which uncovers it at its own size.
    if (gm) gm->DrawImageByNameStretched(name, WipeRect(from, to, part, whole, kind), colour);
}

void DrawImageClipped(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t part, int32_t whole,
                      const std::string& name, int32_t kind, uint32_t colour)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm) return;
    const VyLib::IntRect* previous = gm->GetClipRect();
    const bool hadClip = previous != nullptr;
    // The rectangle is copied, because the pointer belongs to the manager and what it points at
    // may change with the SetClipRect call below.
    const VyLib::IntRect saved = hadClip ? *previous : VyLib::IntRect();
    const VyLib::IntRect clip = WipeRect(from, to, part, whole, kind);
    gm->SetClipRect(&clip);
    // Drawn at the same place for each part, so the picture stands still while the clip rectangle
    // uncovers it.
    gm->DrawImageByName(name, from.x, from.y, colour);
    // Puts the previous state back; null stands for no clipping, as it did on entry.
    gm->SetClipRect(hadClip ? &saved : nullptr);
}

uint32_t FadeColorByDistance(uint32_t a, uint32_t b, uint32_t length)
{
    // The smaller is taken from the larger because an unsigned difference would otherwise wrap.
    const uint32_t distance = a > b ? a - b : b - a;
    // Beyond the length the colour is full white; a length of 0 is caught here too, before it
    // could be a divisor.
    if (distance > length || length == 0) return 0xffffffff;
    // The top byte grows with the distance while the other three stay full: 50 of 100 gives 12750
    // / 100 = 127, so 0x7fffffff. A distance of 0 gives a top byte of 0, the full length 255.
    return static_cast<uint32_t>(static_cast<uint64_t>(distance) * 255 / length) << 24 | 0x00ffffff;
}

// ---- trails ----------------------------------------------------------------

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// Calls drawAt at `from` and then every step along the line towards `to`
// while the distance left along the line's longer axis stays positive.
template <class DrawAt>
void WalkTrail(const VyLib::IntPos& from, const VyLib::IntPos& to, int32_t step, DrawAt drawAt)
{
    // A step of 0 or less would not bring the walk nearer to its end.
    if (step <= 0) return;
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    // The values for a vertical line, where the slope below would divide by zero.
    double vx = 0.0, vy = step;
    if (dx != 0.0) {
        // Taken from absolute values, so the angle lies between 0 and 90 degrees and the signs are
        // put back below. For dx 30, dy -40 and step 10 the parts are 6 and 8, and then 6 and -8.
        const double theta = std::atan(std::fabs(dy / dx));
        vx = std::cos(theta) * step;
        vy = std::sin(theta) * step;
    }
    if (dx <= 0.0) vx = -vx;
    if (dy <= 0.0) vy = -vy;
    // Progress is measured along the longer axis, where the step's share is larger. In that
    // example this is y: distance 40 with an advance of 8 gives five copies, at 0, 8, 16, 24 and
    // 32, and none on the end point.
    const bool alongX = std::fabs(dy) < std::fabs(dx);
    const double distance = alongX ? std::fabs(dx) : std::fabs(dy);
    const double advance = alongX ? std::fabs(vx) : std::fabs(vy);
    // Without some advance the loop below would not end.
    if (advance <= 0.0) return;
    // Rounding in the step's sine and cosine must not add a copy on `to`
    // itself when the steps cover the distance exactly.
    constexpr double kSlack = 1e-6;
    double x = from.x, y = from.y;
    for (double covered = 0.0; distance - covered > kSlack; covered += advance) {
        // The rounding applies to the drawn position alone; x and y keep their fractions, so
        // errors do not add up along the trail.
        drawAt(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
        x += vx;
        y += vy;
    }
}

} // namespace

void DrawImageTrail(const VyLib::IntPos& from, const VyLib::IntPos& to, const ImageRecord* image, int32_t step,
                    uint32_t colour, bool rotate)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm || !image) return;
    // Turns the trail's direction into the image's angle in degrees: with to.x greater and equal y
    // the result is 270, with to.y greater and equal x it is 180.
    const double angle = 270.0 - std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x) *
                                     kRadiansToDegrees;
    const int32_t w = image->GetWidth(), h = image->GetHeight();
    WalkTrail(from, to, step, [&](int32_t x, int32_t y) {
        if (rotate) {
            // Centres the image on the trail point. The far edges are the near ones plus the full
            // size, so odd sizes are kept: a width of 5 spans x - 2 to x + 3.
            const VyLib::IntRect centred(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h);
            gm->DrawImageRotated(angle, image, centred, colour);
        } else {
            // Without rotation the point is the image's origin, shifted by its own offsets, and
            // not its centre.
            gm->DrawImage(image, x, y, colour);
        }
    });
}

void DrawSpriteTrail(const VyLib::IntPos& from, const VyLib::IntPos& to, const CSpriteAnim* sprite, int32_t step,
                     uint32_t tint)
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm || !sprite) return;
    // The sprite is not advanced between the copies, so the whole trail shows the same frame.
    WalkTrail(from, to, step, [&](int32_t x, int32_t y) { gm->DrawSprite(sprite, x, y, 1.0f, 1.0f, tint); });
}
