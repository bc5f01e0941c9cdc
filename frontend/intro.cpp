/*
 * Plays the opening sequence: four logos, six scrolling scenes with moving actors, a title and a
 * last burst of static. stepIntro counts ticks in gIntro and goes to the next scene when the
 * current one's time in INTRO_SCENE_TICKS is up, filling gIntroActors for it. drawIntroFrame
 * places the backgrounds from the scene's tick, while the actors move as they are drawn.
 * enterIntro loads the pictures before the loop and leaveIntro frees them after it, whether the
 * intro ran out or was cut short by a key or button.
 */
#include "frontend/intro.h"

#include <allegro.h>
#include <cstdlib>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/blitters.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/random_table.h"
#include "services/screen_modes.h"
#include "services/startup.h"
#include "services/ticks.h"

// Scenes 0 to 3 are the logos, 4 to 9 the scrolling scenes, 10 the title and 11 the closing
// static: 2196 steps in all if nothing cuts the intro short.
const int INTRO_SCENE_TICKS[INTRO_SCENES] = {109, 109, 109, 109, 218, 218, 218, 218, 218, 218, 436, 16};
IntroActor gIntroActors[INTRO_ACTORS];
BITMAP *gIntroPictures[INTRO_PICTURES];
IntroState gIntro;

namespace {

enum IntroPicture
{
    LOGO_FIRST = 0,   // four logos, one per opening scene
    DESERT = 4,
    DESERT_LENS_FLARE,
    DESERT_SAND,
    DESERT_ROBOT_FAR,
    DESERT_ROBOT_MID,
    DESERT_MINIBOSS,
    JUNGLE,
    JUNGLE_CLOUDS,
    JUNGLE_STINGER_FAR,
    JUNGLE_STINGER_NEAR,
    JUNGLE_BUG_A,
    JUNGLE_BUG_B,
    DROSK,
    DROSK_GUY,
    DROSK_FREAK,
    ORIGIN,
    ORIGIN_CLOUDS,
    ORIGIN_SKY,
    ORIGIN_SHIP_SMALL,
    ORIGIN_SHIP_MID,
    ORIGIN_SHIP_BIG,
    CITY,
    CITY_FIRE,
    CITY_ENEMY_LARGE,
    CITY_ENEMY_SMALL,
    CORE,
    CORE_SKY,
    CORE_ENEMY_SMALL,
    CORE_ENEMY_MID_NEAR,
    CORE_ENEMY_MID_FAR,
    TITLE,
    PLANET,
    TITLE_BACKGROUND,
};
static_assert (TITLE_BACKGROUND + 1 == INTRO_PICTURES);

// Indexed by IntroPicture, so paths and enumerators must keep the same order. The static_assert
// checks the count only: two swapped paths would compile and show the wrong pictures.
const char *const PICTURE_PATHS[INTRO_PICTURES] = {
    "png/system/intro_qiv_logo_ku.png",
    "png/system/intro_qiv_logo_ai.png",
    "png/system/intro_qiv_logo_vi.png",
    "png/system/intro_qiv_logo_drosk.png",
    "png/system/intro_desert.png",
    "png/system/intro_desert_lensflare.png",
    "png/system/intro_desert_sand.png",
    "png/system/intro_desert_robot_far.png",
    "png/system/intro_desert_robot_mid.png",
    "png/system/intro_desert_miniboss.png",
    "png/system/intro_jungle.png",
    "png/system/intro_jungle_clouds.png",
    "png/system/intro_jungle_stinger_far.png",
    "png/system/intro_jungle_stinger_near.png",
    "png/system/intro_jungle_bug_a.png",
    "png/system/intro_jungle_bug_b.png",
    "png/system/intro_drosk.png",
    "png/system/intro_drosk_guy.png",
    "png/system/intro_drosk_freak.png",
    "png/system/intro_origin.png",
    "png/system/intro_origin_clouds.png",
    "png/system/intro_origin_sky.png",
    "png/system/intro_origin_ship_small.png",
    "png/system/intro_origin_ship_mid.png",
    "png/system/intro_origin_ship_big.png",
    "png/system/intro_city.png",
    "png/system/intro_city_fire.png",
    "png/system/intro_city_enemy_large.png",
    "png/system/intro_city_enemy_small.png",
    "png/system/intro_core.png",
    "png/system/intro_core_sky.png",
    "png/system/intro_core_enemy_small.png",
    "png/system/intro_core_enemy_mid_near.png",
    "png/system/intro_core_enemy_mid_far.png",
    "png/system/intro_qiv_title.png",
    "png/system/intro_planet.png",
    "png/system/intro_title_bg.png",
};

enum IntroScene
{
    SCENE_DESERT = 4,
    SCENE_JUNGLE,
    SCENE_DROSK,
    SCENE_ORIGIN,
    SCENE_CITY,
    SCENE_CORE,
    SCENE_TITLE,
    SCENE_LAST
};

constexpr int KIND_JUNGLE_BUG = 4;
constexpr int ACTOR_KINDS = 16;   // 1 to 15
// The picture of each kind (the jungle bug's is chosen per frame); -1: none.
const int KIND_PICTURES[ACTOR_KINDS] = {
    -1, DESERT_ROBOT_FAR, DESERT_ROBOT_MID, DESERT_MINIBOSS, JUNGLE_BUG_A, JUNGLE_STINGER_FAR,
    JUNGLE_STINGER_NEAR, DROSK_FREAK, ORIGIN_SHIP_SMALL, ORIGIN_SHIP_MID, ORIGIN_SHIP_BIG,
    CITY_ENEMY_LARGE, CITY_ENEMY_SMALL, CORE_ENEMY_SMALL, CORE_ENEMY_MID_NEAR, CORE_ENEMY_MID_FAR,
};
// Only kinds 8 to 10, the ships of the origin scene, are blended.
const bool KIND_BLENDED[ACTOR_KINDS] = {false, false, false, false, false, false, false, false,
                                        true,  true,  true,  false, false, false, false, false};

// A scene's scrolling pictures move until this tick, then the static shows.
constexpr int LAST_MOVING_TICK = 214;
// The logo shows for ticks 0 to 23, then the screen stays black, but for static at 64 to 67, until
// the scene ends at 109.
constexpr int LOGO_LAST_TICK = 23;
constexpr int STATIC_FIRST_LOGO_TICK = 64;
constexpr int STATIC_LAST_LOGO_TICK = 67;
constexpr int STATIC_FIRST_COLOUR = 15;
constexpr int STATIC_COLOURS = 12;
constexpr double SCROLL_RATE = -0.45454545;
constexpr double DESERT_SCROLL_RATE = -0.4587156;

struct ActorSetUp
{
    int scene;
    float x, y;
    int layer;
    float dx, dy, ddx, ddy;
    int kind;
};

// The scenes' fixed actors; the random groups are placed in setUpScene.
const ActorSetUp FIXED_ACTORS[] = {
    {SCENE_DESERT, 58, 291, 0, 0, -0.2f, 0, 0, 1},
    {SCENE_DESERT, 230, 296, 0, 0, -0.2f, 0, 0, 1},
    {SCENE_DESERT, 116, 296, 0, 0, -0.4f, 0, 0, 2},
    {SCENE_DESERT, 40, 420, 1, 0, -0.6f, 0, 0, 3},
    {SCENE_JUNGLE, 20, 295, 1, 0, -0.89f, 0, 0.008f, 5},
    {SCENE_JUNGLE, 228, 316, 1, 0, -0.9f, 0, 0.008f, 5},
    {SCENE_JUNGLE, 103, 324, 1, 0, -1.3f, 0, 0.008f, 6},
    {SCENE_DROSK, -32, 300, 0, 0, -0.8f, 0, 0, 7},
    {SCENE_DROSK, 194, 280, 0, 0, -0.4f, 0, 0, 7},
    {SCENE_ORIGIN, 11, 32, 0, 0, 0, 0, -0.004f, 8},
    {SCENE_ORIGIN, 243, 111, 0, 0, 0, 0, -0.004f, 8},
    {SCENE_ORIGIN, -32, 223, 2, 1.6f, 0, -0.006f, 0, 9},
    {SCENE_ORIGIN, 312, 310, 2, -1.6f, 0, 0.006f, 0, 9},
    {SCENE_ORIGIN, 41, 160, 1, 0, -0.02f, 0, -0.001f, 10},
    {SCENE_CITY, 50, 258, 1, 0, -0.4f, 0, 0, 11},
    {SCENE_CORE, 103, 295, 1, 0, -0.89f, 0, 0.004f, 14},
    {SCENE_CORE, 228, 316, 1, 0, -0.9f, 0, 0.004f, 15},
    {SCENE_CORE, 20, 324, 1, 0, -1.3f, 0, 0.004f, 15},
    {SCENE_CORE, -12, 295, 1, 0, -0.89f, 0, 0.006f, 14},
    {SCENE_CORE, 256, 316, 1, 0, -0.9f, 0, 0.008f, 15},
};

void resetActors ()
{
    for (IntroActor &actor : gIntroActors)
        actor = IntroActor {0, 0, 0, 0, 0, 0, 0, INTRO_ACTOR_INACTIVE, 0};
}

IntroActor *freeActor ()
{
    for (IntroActor &actor : gIntroActors)
        if (actor.state == INTRO_ACTOR_INACTIVE)
            return &actor;
    return nullptr;
}

void addActor (float x, float y, int layer, float dx, float dy, float ddx, float ddy, int kind)
{
    // With no slot free the new actor is dropped and the scene runs without it.
    IntroActor *actor = freeActor ();
    if (actor)
        *actor = IntroActor {x, y, (float) layer, dx, dy, ddx, ddy, INTRO_ACTOR_ACTIVE, kind};
}

// `count` actors at (cursor % xRange + x0, cursor % yRange + y0), x drawn before y.
void addRandomGroup (int count, int32_t (*take) (), int xRange, int x0, int yRange, int y0, int layer, float dy,
                     int kind)
{
    for (int k = 0; k < count; k++)
    {
        // A value of 160 with range 150 and base 67 gives x 77 (160 % 150 + 67). Taking the two
        // values in separate statements fixes their order; as two arguments of one call it would
        // be left to the compiler.
        const int x = take () % xRange + x0;
        const int y = take () % yRange + y0;
        addActor ((float) x, (float) y, layer, 0, dy, 0, 0, kind);
    }
}

void setUpScene (int scene)
{
    resetActors ();
    // The random group goes in first and so takes the lower slots. Since drawIntroActors walks the
    // slots in order, the random actors of the core scene lie beneath the fixed ones of the same
    // layer.
    if (scene == SCENE_JUNGLE)
        addRandomGroup (16, takeRandomA, 150, 67, 200, 82, 0, 0.1f, KIND_JUNGLE_BUG);
    if (scene == SCENE_CITY)
        addRandomGroup (12, takeRandomB, 260, 0, 200, 12, 0, -0.1f, 12);
    if (scene == SCENE_CORE)
        addRandomGroup (12, takeRandomA, 200, 32, 100, 32, 1, 0.1f, 13);
    for (const ActorSetUp &entry : FIXED_ACTORS)
        if (entry.scene == scene)
            addActor (entry.x, entry.y, entry.layer, entry.dx, entry.dy, entry.ddx, entry.ddy, entry.kind);
}

void freePictures ()
{
    for (BITMAP *&picture : gIntroPictures)
        if (picture)
        {
            destroy_bitmap (picture);
            picture = nullptr;
        }
}

void drawMasked (int picture, int x, int y)
{
    if (gIntroPictures[picture])
        drawMaskedSprite (gBackBuffer, gIntroPictures[picture], x, y);
}

void drawBlended (int picture, int x, int y)
{
    if (gIntroPictures[picture])
        drawBlendedSprite (gBackBuffer, gIntroPictures[picture], x, y);
}

// Blended through a map of its own; the scene's map holds again afterwards.
void drawBlendedThrough (COLOR_MAP *map, int picture, int x, int y)
{
    COLOR_MAP *sceneMap = color_map;
    color_map = map;
    drawBlended (picture, x, y);
    color_map = sceneMap;
}

// Every pixel blended with a random grey-blue through the current colour map.
void drawStatic ()
{
    // Colours 15 to 26 are picked with rand, not takeRandomA or takeRandomB, so the static uses up
    // none of the values that place and animate the actors.
    for (int y = 0; y < gBackBuffer->h; y++)
        for (int x = 0; x < gBackBuffer->w; x++)
            blendPixel (gBackBuffer, x, y, rand () % STATIC_COLOURS + STATIC_FIRST_COLOUR);
}

void drawLogo (int scene, int t)
{
    if (t <= LOGO_LAST_TICK)
    {
        // The first value shakes the logo vertically, the second horizontally. Values 7 and 5 give
        // y -5 (7 % 4 - 8) and x -7 (5 % 4 - 8) while it is blended; the masked ticks 6 to 11 use
        // the smaller shake of modulo 2.
        const int b = takeRandomA ();
        const int a = takeRandomA ();
        const int picture = LOGO_FIRST + scene;
        if (t >= 6 && t <= 11)
            drawMasked (picture, a % 2 - 4, b % 2 - 4);
        else
            drawBlended (picture, a % 4 - 8, b % 4 - 8);
    }
    else if (t >= STATIC_FIRST_LOGO_TICK && t <= STATIC_LAST_LOGO_TICK)
        drawStatic ();
}

// The moving part of scenes 4 to 9.
void drawMovingScene (int scene, int t)
{
    // By tick 214 the offset has run from 0 to -98 in the desert and to -97 at the other rate, so
    // the pictures rise. It is computed from the tick, not added up, so a dropped frame does not
    // shift the background.
    const int o = (int) ((scene == SCENE_DESERT ? DESERT_SCROLL_RATE : SCROLL_RATE) * t);
    switch (scene)
    {
    case SCENE_DESERT:
        drawMasked (DESERT, 0, o);
        // Layer 0 gets the scroll offset, so these robots move over the ground at their own speed;
        // layer 1 moves by its own speed alone.
        drawIntroActors (0, 0, o);
        drawMasked (DESERT_SAND, 0, o);
        drawIntroActors (1, 0, 0);
        drawBlendedThrough (&gLightMap, DESERT_LENS_FLARE, 0, o / 2);
        break;
    case SCENE_JUNGLE:
        drawMasked (JUNGLE, 0, o);
        drawIntroActors (0, 0, 0);
        drawBlended (JUNGLE_CLOUDS, (int) (-0.5 * t), o / 2);
        drawIntroActors (1, 0, 0);
        break;
    case SCENE_DROSK:
        drawMasked (DROSK, 0, o);
        drawIntroActors (0, 0, 0);
        drawBlended (DROSK_GUY, 0, (int) (SCROLL_RATE * t * -0.16666667) - 64);
        drawIntroActors (1, 0, 0);
        break;
    case SCENE_ORIGIN:
        drawMasked (ORIGIN_SKY, 0, o);
        drawIntroActors (0, 0, 0);
        drawBlendedThrough (&gTransMap218, ORIGIN_CLOUDS, (int) (-0.25 * t), o);
        drawIntroActors (1, 0, 0);
        drawMasked (ORIGIN, 0, o);
        drawIntroActors (2, 0, 0);
        break;
    case SCENE_CITY:
        drawMasked (CITY, 0, o);
        drawIntroActors (0, 0, 0);
        // At o = -97 this is 145.5 - 100, cut to 45: the fire comes down from -100 at one and a
        // half times the speed at which the city rises.
        drawBlended (CITY_FIRE, 0, (int) (o * -1.5 - 100));
        drawIntroActors (1, 0, 0);
        break;
    default:
    {
        // The default case is SCENE_CORE, the one left of scenes 4 to 9. It scrolls downward
        // instead, from -100 at tick 0 to -2 at tick 214, with the sky following at a quarter of
        // that.
        const double f = 0.45454545 * t - 100;
        drawMasked (CORE_SKY, (int) (-0.25 * t), (int) (0.25 * f) - 32);
        drawIntroActors (0, 0, (int) f);
        drawMasked (CORE, 0, (int) f);
        drawIntroActors (1, 0, 0);
        break;
    }
    }
}

}

ScreenRequest runIntro ()
{
    enterIntro ();
    // The loop's result is dropped: a 1 from stepIntro only means stop, and leaveIntro names what
    // runs next.
    runScreenLoop (stepIntro, drawIntroFrame);
    return leaveIntro ();
}

void enterIntro ()
{
    playMusic ("mod/intro.it");
    loadGamePalette ();
    loadSidebarImage ("png/system/sidebar_qivship.png");
    for (int picture = 0; picture < INTRO_PICTURES; picture++)
        if (!gIntroPictures[picture])
            gIntroPictures[picture] = loadScreenPicture (PICTURE_PATHS[picture]);
    // A confirm control still held would end the intro at its first step. The tick reset comes
    // after the wait, so that the time spent loading and waiting does not run off as steps of the
    // first logo.
    waitConfirmRelease ();
    gFrameCounter = 0;
    resetTimerTicks ();
    gIntro = IntroState {0, 0, 0};
    resetActors ();
}

int stepIntro ()
{
    IntroState &intro = gIntro;
    serviceFrontEndFrame ();
    if (gInputFire || (mouse_b & 1) || key[KEY_ESC] || intro.ended)
        return 1;
    intro.tick++;
    // The tick has just been raised, so scene 0 gives way on its 109th step and its drawing sees
    // ticks 0 to 108.
    if (intro.scene < INTRO_SCENES && intro.tick >= INTRO_SCENE_TICKS[intro.scene])
    {
        intro.scene++;
        // The last scene run out: the next step leaves, drawing indexes nothing past it.
        if (intro.scene >= INTRO_SCENES)
            intro.ended = 1;
        setUpScene (intro.scene);
        intro.tick = 0;
    }
    return 0;
}

void drawIntroFrame ()
{
    const IntroState &intro = gIntro;
    const int t = intro.tick;
    clear_to_color (gBackBuffer, 0);
    // Set before anything is drawn, since drawBlended and drawStatic both blend through this
    // global map.
    color_map = intro.scene == SCENE_CITY ? &gTransMap64 : &gTransMap128;
    if (intro.scene < SCENE_DESERT)
        drawLogo (intro.scene, t);
    else if (intro.scene < SCENE_TITLE)
    {
        if (t <= LAST_MOVING_TICK)
            drawMovingScene (intro.scene, t);
        else
            drawStatic ();
    }
    else if (intro.scene == SCENE_TITLE)
    {
        drawMasked (TITLE_BACKGROUND, 0, 0);
        drawBlended (PLANET, -26, (int) (-0.16666667 * t + 30));
        drawMasked (TITLE, 0, 0);
        drawTextMasked (gBackBuffer, "TAVOK", 234, 199, FONT_ROW_BRIGHT);
    }
    else
        drawStatic ();
    presentFrame ();
}

ScreenRequest leaveIntro ()
{
    freePictures ();
    resetActors ();
    clearPlayFrame ();
    // The control that skipped the intro must be up before the next screen runs, which could
    // otherwise take it as a confirm of its own.
    waitConfirmRelease ();
    resetPaletteAndFrame ();
    return returnToMenu ();
}

void drawIntroActors (int layer, int xOffset, int yOffset)
{
    for (IntroActor &actor : gIntroActors)
    {
        if (actor.state != INTRO_ACTOR_ACTIVE || actor.layer != (float) layer)
            continue;
        // An actor advances once per drawn frame, and only when its layer is drawn. Drawing a
        // layer twice in one frame would double its speed, and during the static the actors stand
        // still. The speed changes before the position: a stinger with dy -0.89 and ddy 0.008 goes
        // from y 295 to 294.118 on its first frame, and turns back after about 111 frames.
        actor.dx += actor.ddx;
        actor.dy += actor.ddy;
        actor.x += actor.dx;
        actor.y += actor.dy;
        if (actor.kind <= 0 || actor.kind >= ACTOR_KINDS)
            continue;
        int picture = KIND_PICTURES[actor.kind];
        // A random value is taken only for the bugs, as && stops before the call for other kinds.
        // An odd value shows the second picture, so each bug flickers between the two.
        if (actor.kind == KIND_JUNGLE_BUG && takeRandomB () % 2 != 0)
            picture = JUNGLE_BUG_B;
        const int x = (int) actor.x + xOffset;
        const int y = (int) actor.y + yOffset;
        if (KIND_BLENDED[actor.kind])
            drawBlended (picture, x, y);
        else
            drawMasked (picture, x, y);
    }
}
