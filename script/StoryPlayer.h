// CStoryPlayer: the story pieces scripts queue: full-screen movies and
// full-screen 2-D animations, played one after another, with story dialogs
// that appear at given times while they play. Queuing a piece switches the
// game to the story state (2), in which the game step is only this player's
// Update and Draw. A due dialog pauses the piece until the dialog board is
// over, and the paused time does not count as story time. When the last
// piece ends, or Escape skips a skippable movie, the last play state
// returns and the global script hears "ShowStoryOver".
//
// Times are game time (ms from the start of the story). Movies play through
// the story host's movie player, animations are the graphics facade's
// key-frame animations. One per game: the game area makes it and deletes
// it. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>

class CKeyFrameAnim;

class CStoryPlayer {
public:
    enum Kind : int32_t { kNone = -1, kMovie = 0, kAnimation = 1 };
    struct TimedDialog {
        int32_t dialog = -1;
        int32_t time = 0;
    };
    struct Item {
        std::string name;
        int32_t kind = kMovie;
    };

    CStoryPlayer() = default;
    ~CStoryPlayer();
    CStoryPlayer(const CStoryPlayer&) = delete;
    CStoryPlayer& operator=(const CStoryPlayer&) = delete;

    // What a story holds at once: timed dialogs, queued videos and
    // animations, and the length of a video's or animation's name.
    static constexpr size_t kMostTimedDialogs = 1024;
    static constexpr size_t kMostQueuedItems = 64;
    static constexpr size_t kMostNameBytes = 1024;
    // A dialog at that many ms of story time.
    void AddDialog(int32_t dialog, int32_t time);
    void AddVideo(const std::string& name, bool canSkip);
    void AddAnimation(const std::string& name);

    void Update();
    void Draw();
    // Escape while a story plays: only a skippable story stops.
    void Skip();

    int32_t GetCurrentKind() const { return m_currentKind; }
    bool IsPaused() const { return m_paused; }
    bool CanSkip() const { return m_canSkip; }
    uint32_t GetPlayClock() const { return m_playClock; }
    int32_t GetEarliestDialogTime() const { return m_earliestDialog; }
    const std::list<TimedDialog>& GetTimedDialogs() const { return m_dialogs; }
    const std::deque<Item>& GetQueue() const { return m_queue; }

private:
    void StartItem(const Item& item);
    void ShowDueDialogs(int64_t elapsed);
    void Pause();
    void Resume();
    void StopMedia();
    // Back to the last play state, the clocks reset, "ShowStoryOver".
    void EndStory();
    void Finish();

    std::list<TimedDialog> m_dialogs;
    int32_t m_earliestDialog = -1;
    std::deque<Item> m_queue;
    std::shared_ptr<CKeyFrameAnim> m_animation;
    uint32_t m_playClock = 0;
    int32_t m_currentKind = kNone;
    bool m_paused = false;
    bool m_canSkip = true;
};
