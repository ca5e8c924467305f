/*
 * Plays queued movies and animations in turn and lays timed dialogs over them. The Add methods
 * only fill the lists and switch the play state; the first Update after that finds no current
 * piece and lets Finish start one. Finish is the single step forward: it starts the next piece or,
 * with the queue empty, ends the story. m_playClock holds the game time at which the story began,
 * pushed forward during pauses, and dialog times are measured against it.
 */
#include "script/StoryPlayer.h"

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "script/StoryHost.h"

namespace {

// Without a dialog board the answer is true, so a story never waits for a dialog that cannot
// close.
bool IsDialogOver()
{
    const CDialogBoard* board = GetDialogBoard();
    return !board || board->IsDialogOver();
}

} // namespace

CStoryPlayer::~CStoryPlayer()
{
    // The host runs the movie, so it would play on after this object; the animation is simply
    // released by its shared pointer.
    if (m_currentKind == kMovie) GetStoryHost().StopMovie();
}

void CStoryPlayer::AddDialog(int32_t dialog, int32_t time)
{
    m_dialogs.push_back(TimedDialog{dialog, time});
    // Keeps the smallest time as a cheap test for Update; -1 means that no dialog is timed.
    if (m_earliestDialog == -1 || m_earliestDialog > time) m_earliestDialog = time;
}

void CStoryPlayer::AddVideo(const std::string& name, bool canSkip)
{
    // The flag belongs to the player, not to the piece: the latest AddVideo decides for the whole
    // story, and AddAnimation leaves it alone.
    m_canSkip = canSkip;
    StartItem(Item{name, kMovie});
}

void CStoryPlayer::AddAnimation(const std::string& name) { StartItem(Item{name, kAnimation}); }

void CStoryPlayer::StartItem(const Item& item)
{
    m_queue.push_back(item);
    GetStoryHost().SetPlayState(2);
    // Zero tells Finish to stamp the clock when it next starts a piece.
    m_playClock = 0;
}

void CStoryPlayer::Update()
{
    if (m_paused) {
        // Moving the start forward by each paused frame keeps the pause out of story time. With a
        // start of 1000 and a pause of 300 ms the clock reads 1300, so at game time 2000 the story
        // is 700 ms old.
        if (const CGraphicsManager* graphics = GetGraphicsManager())
            m_playClock += static_cast<uint32_t>(graphics->GetFrameDelta());
        if (IsDialogOver()) Resume();
    }
    if (!IsDialogOver()) return;
    if (m_currentKind == kNone) {
        Finish();
        return;
    }
    CStoryHost& host = GetStoryHost();
    // A movie or animation that failed to start looks the same as one that has ended, so the story
    // moves on at the next Update.
    if (m_currentKind == kMovie) {
        if (host.IsMoviePlaying())
            host.AdvanceMovie();
        else
            Finish();
    } else if (!m_animation || m_animation->GetState() == CKeyFrameAnim::kStopped) {
        Finish();
    }
    // A story that has just ended has no dialogs left to time.
    if (m_currentKind == kNone) return;
    // Signed 64-bit, so a clock ahead of the game time gives a negative age instead of wrapping to
    // a huge one.
    const int64_t elapsed = static_cast<int64_t>(CurrentGameTime()) - m_playClock;
    if (m_earliestDialog != -1 && m_earliestDialog < elapsed) ShowDueDialogs(elapsed);
}

void CStoryPlayer::ShowDueDialogs(int64_t elapsed)
{
    CDialogBoard* board = GetDialogBoard();
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
        // Strictly less: a dialog timed at 500 appears once the story is 501 ms old. Dialogs due
        // together all go to the board in one pass.
        if (it->time < elapsed) {
            if (board) board->AddDialog(it->dialog);
            it = m_dialogs.erase(it);
            Pause();
        } else {
            ++it;
        }
    }
}

void CStoryPlayer::Pause()
{
    m_paused = true;
    if (m_currentKind == kMovie)
        GetStoryHost().PauseMovie();
    else if (m_animation)
        m_animation->Pause();
}

void CStoryPlayer::Resume()
{
    m_paused = false;
    if (m_currentKind == kMovie)
        GetStoryHost().ResumeMovie();
    else if (m_animation)
        m_animation->Play();
}

// Relies on m_currentKind to tell which player runs, so call it before that field changes.
void CStoryPlayer::StopMedia()
{
    if (m_currentKind == kMovie) {
        GetStoryHost().StopMovie();
    } else if (m_animation) {
        m_animation->Stop();
        m_animation.reset();
    }
}

void CStoryPlayer::EndStory()
{
    StopMedia();
    GetStoryHost().RestoreLastState();
    m_earliestDialog = -1;
    m_currentKind = kNone;
    m_playClock = 0;
    m_paused = false;
    // The script is called last: a story queued from "ShowStoryOver" sets its own play state,
    // which the steps above would otherwise undo.
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (scripts && scripts->HasScript(ScriptSlot::kGlobalEvents))
        scripts->CallFunction(ScriptSlot::kGlobalEvents, "ShowStoryOver");
}

void CStoryPlayer::Finish()
{
    if (m_queue.empty()) {
        EndStory();
        return;
    }
    StopMedia();
    // A copy, because pop_front destroys the queued element.
    const Item item = m_queue.front();
    m_queue.pop_front();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (item.kind == kMovie) {
        GetStoryHost().StartMovie(item.name);
    } else if (graphics) {
        m_animation = graphics->GetAnimation(item.name);
        if (m_animation) {
            // One run only, as Update waits for the stopped state to go on.
            m_animation->SetPlayTimes(1);
            m_animation->Stop();
            m_animation->Play();
        }
    }
    m_currentKind = item.kind;
    // Only the first piece stamps the clock; later pieces keep it, so dialog times run across the
    // whole queue.
    if (m_playClock == 0) {
        if (graphics) graphics->UpdateFrameTime(60, 10);
        m_playClock = CurrentGameTime();
    }
}

void CStoryPlayer::Skip()
{
    if (!m_canSkip) return;
    EndStory();
}

void CStoryPlayer::Draw()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    if (m_currentKind == kMovie) {
        const VyLib::IntPos screen = ScreenSize();
        GetStoryHost().DrawMovie(VyLib::IntRect(0, 0, screen.x, screen.y));
    } else if (m_currentKind == kAnimation) {
        graphics->DrawAnimations();
    }
    // Drawn last so that the dialog lies over the picture.
    if (!IsDialogOver())
        if (CDialogBoard* board = GetDialogBoard()) board->Draw();
}
