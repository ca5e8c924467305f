// CStoryPlayer: plays the story's cut-scenes. While the play state is 2
// (story) the game step is only its Update and Draw. One per game, made by
// the game area's constructor and deleted by its destructor.
//
// Stories themselves (their items, pictures and texts) are not loaded yet:
// the player has nothing to play, and its steps do nothing.
// Main thread only.
#pragma once

class CStoryPlayer {
public:
    CStoryPlayer() = default;
    CStoryPlayer(const CStoryPlayer&) = delete;
    CStoryPlayer& operator=(const CStoryPlayer&) = delete;

    void Update() {}
    void Draw() {}
};
