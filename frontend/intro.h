// The animated intro before the main menu: twelve scenes of system pictures
// with a few moving sprites (the actors), and its music.
#pragma once

#include "common/screen_requests.h"

struct BITMAP;

constexpr int INTRO_SCENES = 12;
constexpr int INTRO_ACTORS = 64;
constexpr int INTRO_PICTURES = 37;
constexpr int INTRO_ACTOR_ACTIVE = 0;
constexpr int INTRO_ACTOR_INACTIVE = -1;

// Scene lengths in logic ticks (2,196 in all).
extern const int INTRO_SCENE_TICKS[INTRO_SCENES];

// A sprite of a scene; it moves once per drawn frame, not per logic tick.
struct IntroActor
{
    float x, y;
    float layer;       // drawn with the layer of that number
    float dx, dy;      // pixels per drawn frame
    float ddx, ddy;    // added to the velocity per drawn frame
    int state;         // INTRO_ACTOR_ACTIVE or INTRO_ACTOR_INACTIVE
    int kind;          // which picture, 1 to 15
};
extern IntroActor gIntroActors[INTRO_ACTORS];

// The intro's pictures, loaded at its start and freed when it ends.
extern BITMAP *gIntroPictures[INTRO_PICTURES];

struct IntroState
{
    int scene;     // 0 to 11; 12 once the last scene has run out
    int tick;      // within the scene
    int ended;
};
extern IntroState gIntro;

// Runs the intro to its end or a leaving input; hands over to the main menu.
ScreenRequest runIntro ();
// Music, panel and pictures, then the wait for the confirm controls' release.
void enterIntro ();
// One logic step without the tick bookkeeping: 1 when the intro is to end.
int stepIntro ();
void drawIntroFrame ();
// Frees the pictures and names the main menu through the router.
ScreenRequest leaveIntro ();
// Moves and draws the active actors of that layer, offset by (x, y).
void drawIntroActors (int layer, int xOffset, int yOffset);
