/*
 * Loads a key-frame animation from XML and plays it by interpolating between key frames. Load
 * brings in the image set next to the file and builds one track per image element. Play notes the
 * starting time, Update turns game time into a position in frames of 1/30 s and passes it to the
 * tracks, and Draw shows the state each track last computed. Update therefore has to run before
 * Draw for the picture to move. The destructor unloads the image set under the same file and name
 * that Load used.
 */
#include "engine/graphics/KeyFrameAnim.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/XmlText.h"

namespace {

// Game milliseconds to frames of 1/30 s.
constexpr double kFramesPerMs = 0.03;

// Values from the file may lie anywhere in the int range: arithmetic on them
// is done wider and the result kept within int.
int32_t ClampToInt(double value)
{
    if (!(value >= INT32_MIN)) return INT32_MIN;   // NaN too
    if (value > INT32_MAX) return INT32_MAX;
    // Both bounds are tested by now; converting a double outside the int range would be undefined.
    return static_cast<int32_t>(value);
}

int32_t ClampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The step is cut toward zero, so it leans to the starting value: halfway from 5 to 10 gives 7,
// and from 10 to 5 gives 8. Subtracting as doubles avoids int overflow.
int32_t Lerp(int32_t from, int32_t to, double a)
{
    return ClampToInt(from + std::trunc(a * (static_cast<double>(to) - from)));
}

// An attribute present in the element replaces the carried value; a missing
// one keeps it. A present value that is not a number is reported.
void ReadInt(const TiXmlElement* e, const char* name, int32_t& value, const std::string& file)
{
    const char* text = e->Attribute(name);
    if (!text) return;
    // Read into a local so that a malformed attribute leaves the carried value alone.
    int v = 0;
    if (e->QueryIntAttribute(name, &v) != TIXML_SUCCESS) {
        LogLine("%s row %d column %d: attribute \"%s\" is not a number: \"%s\"", file.c_str(), e->Row(), e->Column(),
                name, text);
        return;
    }
    value = v;
}

void ReadDouble(const TiXmlElement* e, const char* name, double& value, const std::string& file)
{
    const char* text = e->Attribute(name);
    if (!text) return;
    double v = 0;
    if (e->QueryDoubleAttribute(name, &v) != TIXML_SUCCESS) {
        LogLine("%s row %d column %d: attribute \"%s\" is not a number: \"%s\"", file.c_str(), e->Row(), e->Column(),
                name, text);
        return;
    }
    value = v;
}

} // namespace

CKeyFrameTrack::CKeyFrameTrack(const std::string& imageName, const std::string& setName, const VyLib::IntRect& size)
    : m_size(size), m_imageName(imageName), m_setName(setName)
{
}

// Expects the key frames in ascending time, since the first and last are taken as the ends of the
// track and nothing here sorts them. Without key frames the loop does not run and m_current stays
// as it was.
void CKeyFrameTrack::Update(double f)
{
    const KeyFrame* previous = nullptr;
    for (const KeyFrame& k : m_keyFrames) {
        if (previous && f < k.time && previous->time < f) {
            const KeyFrame& p = *previous;
            // f lies strictly between the two times, so the divisor cannot be 0. With keys at 10
            // and 20, f = 12.5 gives a = 0.25, and x going from 100 to 200 becomes 125.
            const double a = (f - p.time) / static_cast<double>(static_cast<uint32_t>(k.time - p.time));
            m_current.time = static_cast<uint32_t>(f);
            m_current.x = Lerp(p.x, k.x, a);
            m_current.y = Lerp(p.y, k.y, a);
            m_current.scaleX = Lerp(p.scaleX, k.scaleX, a);
            m_current.scaleY = Lerp(p.scaleY, k.scaleY, a);
            m_current.alpha = Lerp(p.alpha, k.alpha, a);
            m_current.angle = p.angle + a * (k.angle - p.angle);
            return;
        }
        // Up to the first key the track holds that key's values, and from the last key on it holds
        // the last one's; nothing is extrapolated.
        if (f <= m_keyFrames.front().time) {
            m_current = m_keyFrames.front();
            return;
        }
        if (f >= m_keyFrames.back().time) {
            m_current = m_keyFrames.back();
            return;
        }
        previous = &k;
    }
}

// Scales in percent about the image's centre by moving opposite edges equally. An image 100 wide
// at scaleX 150 has dx = 50 * 50 / 100 = 25, so it spans x - 25 to x + 125. A scale of 100 leaves
// the size alone, and a smaller one makes dx negative.
VyLib::IntRect CKeyFrameTrack::GetDestination() const
{
    const KeyFrame& c = m_current;
    const int64_t halfWidth = (int64_t{m_size.right} - m_size.left) >> 1;
    const int64_t halfHeight = (int64_t{m_size.bottom} - m_size.top) >> 1;
    const int64_t dx = (int64_t{c.scaleX} - 100) * halfWidth / 100;
    const int64_t dy = halfHeight * (int64_t{c.scaleY} - 100) / 100;
    return VyLib::IntRect(ClampToInt(int64_t{c.x} + m_size.left - dx), ClampToInt(int64_t{c.y} + m_size.top - dy),
                          ClampToInt(int64_t{c.x} + m_size.right + dx),
                          ClampToInt(int64_t{c.y} + m_size.bottom + dy));
}

void CKeyFrameTrack::Draw()
{
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm) return;
    // Only the low 8 bits of alpha count, placed in the top byte over white, which leaves the
    // image's own colours.
    const uint32_t colour = static_cast<uint32_t>(m_current.alpha & 0xff) << 24 | 0x00ffffff;
    gm->DrawImageByNameRotated(m_current.angle, m_imageName, GetDestination(), colour, m_setName.c_str());
}

CKeyFrameAnim::CKeyFrameAnim(const std::string& path) { Load(path); }

CKeyFrameAnim::~CKeyFrameAnim()
{
    m_tracks.clear();
    CGraphicsManager* gm = GetGraphicsManager();
    if (gm && !m_imageSetFile.empty()) gm->UnloadImageSet(m_imageSetFile, m_name);
}

bool CKeyFrameAnim::Load(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    m_name = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string();
    // Four characters are cut as the extension: "ani/walk.xml" gives the set name "walk" and the
    // file "ani/walk.imageData".
    m_imageSetFile = (path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string()) + ".imageData";

    CPackFileSystem* fs = GetPackFileSystem();
    std::string text;
    if (!fs || !fs->ReadWholeFile(path, text)) {
        LogLine("%s: cannot open the key-frame animation: %s", path.c_str(),
                fs ? fs->GetLastError().c_str() : "no files");
        return false;
    }
    TiXmlDocument doc(path.c_str());
    std::string refusal;
    if (!ParseXmlText(doc, text, refusal)) {
        LogLine("%s: %s", path.c_str(), refusal.c_str());
        return false;
    }
    if (doc.Error()) {
        LogLine("%s row %d column %d: %s", path.c_str(), doc.ErrorRow(), doc.ErrorCol(), doc.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root) return false;

    CGraphicsManager* gm = GetGraphicsManager();
    // Must come before the tracks are built, as their sizes come from images found in this set.
    if (gm) gm->LoadImageSet(m_imageSetFile, m_name);

    const TiXmlElement* info = root->FirstChildElement("FileInfo");
    if (!info) {
        // Nothing to animate: an empty animation of length 0.
        LogLine("%s row %d: no \"FileInfo\" element", path.c_str(), root->Row());
        return true;
    }
    // Attributes that are absent leave these at 0, and a play count of 0 makes Update stop the
    // animation at once.
    m_playSpeed = 0;
    m_playTimes = 0;
    int32_t minutes = 0, seconds = 0;
    ReadInt(info, "PlaySpeed", m_playSpeed, path);
    ReadInt(info, "PlayTimes", m_playTimes, path);
    ReadInt(info, "TimeMinLength", minutes, path);
    ReadInt(info, "TimeSecLength", seconds, path);
    // Length in frames of 1/30 s: 1 minute 5 seconds is 1800 + 150 = 1950. The sum is done in 64
    // bits and clamped.
    m_length = ClampToInt(int64_t{minutes} * 1800 + int64_t{seconds} * 30);

    // Missing key-frame attributes carry over from the previous key frame
    // read, across images too; before the first they are all 0.
    int32_t time = 0, x = 0, y = 0, scaleX = 0, scaleY = 0, alpha = 0;
    double angle = 0;
    for (const TiXmlElement* obj = info->FirstChildElement("ImageObj"); obj;
         obj = obj->NextSiblingElement("ImageObj")) {
        const char* imageName = obj->Attribute("Name");
        const std::string name = imageName ? imageName : "";
        const ImageRecord* image = gm ? gm->FindImage(name, m_name.c_str()) : nullptr;
        // A missing image still gets a track, of size 0. Its key frames have to be read anyway,
        // because later images inherit attributes they leave out.
        if (!image)
            LogLine("%s row %d: image \"%s\" is not in the image set %s", path.c_str(), obj->Row(), name.c_str(),
                    m_imageSetFile.c_str());
        const VyLib::IntRect size(0, 0, image ? image->GetWidth() : 0, image ? image->GetHeight() : 0);
        m_tracks.push_back(std::make_unique<CKeyFrameTrack>(name, m_name, size));
        CKeyFrameTrack& track = *m_tracks.back();
        for (const TiXmlElement* k = obj->FirstChildElement("Keyframe"); k; k = k->NextSiblingElement("Keyframe")) {
            ReadInt(k, "time", time, path);
            ReadInt(k, "x", x, path);
            ReadInt(k, "y", y, path);
            ReadInt(k, "scalex", scaleX, path);
            ReadInt(k, "scaley", scaleY, path);
            ReadDouble(k, "angle", angle, path);
            ReadInt(k, "alpha", alpha, path);
            KeyFrame frame;
            frame.time = static_cast<uint32_t>(time);
            frame.x = x;
            frame.y = y;
            frame.scaleX = scaleX;
            frame.scaleY = scaleY;
            frame.angle = angle;
            frame.alpha = alpha;
            track.AddKeyFrame(frame);
        }
    }
    return true;
}

void CKeyFrameAnim::Play()
{
    // Only a stopped animation takes a new start time; calling Play while it is already playing
    // does not restart it.
    if (m_state == kStopped) {
        CGraphicsManager* gm = GetGraphicsManager();
        m_start = (gm ? gm->GetGameTime() : 0) * kFramesPerMs;
    }
    m_state = kPlaying;
}

void CKeyFrameAnim::Update(uint32_t gameTimeMs)
{
    const double e = gameTimeMs * kFramesPerMs;
    // The position in frames since the start: at speed 100, 1000 ms after Play gives 30.
    const double f = static_cast<double>(m_playSpeed / 100) * (e - m_start);
    if (m_playTimes == 0) {
        m_state = kStopped;
        return;
    }
    if (m_state == kPlaying) {
        if (f <= m_length) {
            for (auto& track : m_tracks) track->Update(f);
        } else {
            // One pass is over: it is counted off and the next starts from now, while the tracks
            // keep their last state for this call. A count of 3 plays three times, and the Update
            // after it reaches 0 stops. Negative counts are held at -1, never reach 0 and so
            // repeat without end.
            --m_playTimes;
            if (m_playTimes < 0) m_playTimes = -1;
            m_start = e;
        }
    } else if (m_state == kPaused) {
        m_start += f;
    }
}

void CKeyFrameAnim::Draw()
{
    // A paused animation is still drawn, in the state its tracks last computed.
    if (m_state == kStopped) return;
    for (auto& track : m_tracks) track->Draw();
}
