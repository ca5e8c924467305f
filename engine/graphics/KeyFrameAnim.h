// CKeyFrameAnim: an XML key-frame animation that places images of one image
// set on the screen and moves, scales, turns and fades each of them between
// key frames. Times are frames of 1/30 s of game time. The animation loads
// its image set (the file's name with ".imageData" for its four-character
// extension) under its own name and unloads it when destroyed.
//
// States: 0 stopped, 1 playing, 2 paused. The graphics facade keeps the
// animations by name, calls Update with the game time every frame and Draw
// on request. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

struct KeyFrame {
    uint32_t time = 0;   // frames
    int32_t x = 0;
    int32_t y = 0;
    int32_t scaleX = 100;   // percent
    int32_t scaleY = 100;
    double angle = 0;   // degrees
    int32_t alpha = 255;
};

class CKeyFrameTrack {
public:
    CKeyFrameTrack(const std::string& imageName, const std::string& setName, const VyLib::IntRect& size);

    void AddKeyFrame(const KeyFrame& frame) { m_keyFrames.push_back(frame); }
    void Update(double f);
    void Draw();
    // The rectangle the image is drawn into for the current frame.
    VyLib::IntRect GetDestination() const;

    const KeyFrame& GetCurrent() const { return m_current; }
    const std::vector<KeyFrame>& GetKeyFrames() const { return m_keyFrames; }
    const std::string& GetImageName() const { return m_imageName; }

private:
    std::vector<KeyFrame> m_keyFrames;
    VyLib::IntRect m_size;
    std::string m_imageName;
    std::string m_setName;
    KeyFrame m_current;
};

class CKeyFrameAnim {
public:
    enum State : int32_t { kStopped = 0, kPlaying = 1, kPaused = 2 };

    explicit CKeyFrameAnim(const std::string& path);
    ~CKeyFrameAnim();
    CKeyFrameAnim(const CKeyFrameAnim&) = delete;
    CKeyFrameAnim& operator=(const CKeyFrameAnim&) = delete;

    bool Load(const std::string& path);
    void Play();
    void Pause() { m_state = kPaused; }
    void Stop() { m_state = kStopped; }
    int32_t GetState() const { return m_state; }
    void SetPlayTimes(int32_t n) { m_playTimes = n; }
    void SetPlaySpeed(int32_t percent) { m_playSpeed = percent; }
    void Update(uint32_t gameTimeMs);
    void Draw();

    const std::string& GetName() const { return m_name; }
    const std::string& GetImageSetFile() const { return m_imageSetFile; }
    int32_t GetLength() const { return m_length; }
    int32_t GetPlayTimes() const { return m_playTimes; }
    int32_t GetPlaySpeed() const { return m_playSpeed; }
    double GetStart() const { return m_start; }
    const std::vector<std::unique_ptr<CKeyFrameTrack>>& GetTracks() const { return m_tracks; }

private:
    int32_t m_state = kStopped;
    std::string m_name;
    std::vector<std::unique_ptr<CKeyFrameTrack>> m_tracks;
    int32_t m_playSpeed = 100;
    int32_t m_playTimes = 1;
    double m_start = 0;
    int32_t m_length = 0;
    std::string m_imageSetFile;
};
