// The intro's logic steps and frames, driven without the timer: its
// timeline, the actors each scene sets up and how they move, and its exits.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/front_end.h"
#include "frontend/intro.h"
#include "frontend/main_menu.h"
#include "frontend/screen_loop.h"
#include "services/colour_tables.h"
#include "services/input.h"
#include "services/random_table.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/colour_maps.h"
#include "tests/support/picture_text.h"

namespace {

class IntroTest : public FrontEndTest
{
public:
    static void SetUpTestSuite () { saveColourMaps (); }
    static void TearDownTestSuite () { restoreColourMaps (); }

protected:
    void SetUp () override
    {
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
    }

    void TearDown () override
    {
        leaveIfEntered ();
        gFontSheet = mFixtureSheet;
    }

    void enter ()
    {
        enterIntro ();
        mEntered = true;
    }

    void leaveIfEntered ()
    {
        if (mEntered)
            leaveIntro ();
        mEntered = false;
    }

    // One timer tick through the front end's own loop step: 1 when the intro leaves.
    static int tick ()
    {
        gTimerTicks = 1;
        return runPendingSteps (stepIntro);
    }

    static int activeActors ()
    {
        int count = 0;
        for (const IntroActor &actor : gIntroActors)
            count += actor.state == INTRO_ACTOR_ACTIVE;
        return count;
    }

    bool mEntered = false;
    BITMAP *mFixtureSheet = nullptr;
};

TEST_F (IntroTest, theScenesFollowTheirLengthsAndTheIntroLeavesOnTheStepAfter2196)
{
    enter ();
    int sceneStarts[INTRO_SCENES + 1] = {};
    int step = 0;
    int scene = 0;
    while (!tick ())
    {
        step++;
        ASSERT_LE (step, 2196);
        if (gIntro.scene != scene)
        {
            ASSERT_EQ (gIntro.scene, scene + 1);
            scene = gIntro.scene;
            sceneStarts[scene] = step;
            EXPECT_EQ (gIntro.tick, 0);
        }
    }
    EXPECT_EQ (step, 2196) << "the step after the last one leaves";
    const int expected[INTRO_SCENES + 1] = {0, 109, 218, 327, 436, 654, 872, 1090, 1308, 1526, 1744, 2180, 2196};
    for (int s = 1; s <= INTRO_SCENES; s++)
        EXPECT_EQ (sceneStarts[s], expected[s]) << "scene " << s;
    EXPECT_EQ (gIntro.ended, 1);
    EXPECT_EQ (gFrameCounter, 2196u);
}

TEST_F (IntroTest, eachSceneSetsUpItsActorsAndOnlyThose)
{
    struct Case
    {
        int scene;
        int actors;
        int kinds[16];   // how many of each kind
        int layers[3];   // how many on layers 0, 1 and 2
    };
    const Case cases[] = {
        {4, 4, {0, 2, 1, 1}, {3, 1, 0}},
        {5, 19, {0, 0, 0, 0, 16, 2, 1}, {16, 3, 0}},
        {6, 2, {0, 0, 0, 0, 0, 0, 0, 2}, {2, 0, 0}},
        {7, 5, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1}, {2, 1, 2}},
        {8, 13, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 12}, {12, 1, 0}},
        {9, 17, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 2, 3}, {0, 17, 0}},
        {10, 0, {}, {0, 0, 0}},
        {11, 0, {}, {0, 0, 0}},
    };
    enter ();
    EXPECT_EQ (activeActors (), 0);
    int step = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.scene);
        while (gIntro.scene < c.scene)
        {
            ASSERT_EQ (tick (), 0);
            ASSERT_LT (++step, 2196);
        }
        int kinds[16] = {};
        int layers[3] = {};
        for (const IntroActor &actor : gIntroActors)
            if (actor.state == INTRO_ACTOR_ACTIVE)
            {
                ASSERT_TRUE (actor.kind > 0 && actor.kind < 16);
                kinds[actor.kind]++;
                ASSERT_TRUE (actor.layer == 0 || actor.layer == 1 || actor.layer == 2);
                layers[(int) actor.layer]++;
            }
            else
            {
                EXPECT_EQ (actor.x, 0);
                EXPECT_EQ (actor.dy, 0);
            }
        EXPECT_EQ (activeActors (), c.actors);
        for (int kind = 0; kind < 16; kind++)
            EXPECT_EQ (kinds[kind], c.kinds[kind]) << "kind " << kind;
        for (int layer = 0; layer < 3; layer++)
            EXPECT_EQ (layers[layer], c.layers[layer]) << "layer " << layer;
    }
}

// The random groups fall inside their ranges: bugs, city and core enemies.
TEST_F (IntroTest, theRandomGroupsLieInTheirRanges)
{
    struct Case
    {
        int scene, kind, left, right, top, bottom;
    };
    const Case cases[] = {
        {5, 4, 67, 216, 82, 281},
        {8, 12, 0, 259, 12, 211},
        {9, 13, 32, 231, 32, 131},
    };
    // The sample's table, whichever suite ran before.
    loadRandomTable ();
    enter ();
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.scene);
        while (gIntro.scene < c.scene)
            ASSERT_EQ (tick (), 0);
        std::set<std::pair<float, float>> places;
        for (const IntroActor &actor : gIntroActors)
            if (actor.state == INTRO_ACTOR_ACTIVE && actor.kind == c.kind)
            {
                EXPECT_GE (actor.x, c.left);
                EXPECT_LE (actor.x, c.right);
                EXPECT_GE (actor.y, c.top);
                EXPECT_LE (actor.y, c.bottom);
                EXPECT_EQ (actor.x, std::floor (actor.x));
                places.insert ({actor.x, actor.y});
            }
        EXPECT_GT (places.size (), 1u) << "the group is spread";
    }
}

// Steps move nothing; every drawn frame adds the acceleration to the
// velocity and the velocity to the position, on every layer the scene draws.
TEST_F (IntroTest, actorsMoveOncePerDrawnFrameAndNotPerStep)
{
    enter ();
    while (gIntro.scene < 5)
        ASSERT_EQ (tick (), 0);
    const IntroActor *stinger = nullptr;
    for (const IntroActor &actor : gIntroActors)
        if (actor.state == INTRO_ACTOR_ACTIVE && actor.kind == 6)
            stinger = &actor;
    ASSERT_NE (stinger, nullptr);
    EXPECT_FLOAT_EQ (stinger->y, 324);
    for (int step = 0; step < 10; step++)
        ASSERT_EQ (tick (), 0);
    EXPECT_FLOAT_EQ (stinger->y, 324) << "steps alone";
    EXPECT_FLOAT_EQ (stinger->x, 103);

    float y = 324, dy = -1.3f;
    for (int frame = 0; frame < 3; frame++)
    {
        drawIntroFrame ();
        dy += 0.008f;
        y += dy;
    }
    EXPECT_FLOAT_EQ (stinger->dy, dy);
    EXPECT_FLOAT_EQ (stinger->y, y);
    EXPECT_FLOAT_EQ (stinger->x, 103);
}

TEST_F (IntroTest, drawIntroActorsMovesAndDrawsOnlyTheLayerAskedAtItsOffset)
{
    BITMAP *dot = create_bitmap_ex (8, 2, 2);
    clear_to_color (dot, 77);
    // Kind 11 draws the city's large enemy: stand a 2 x 2 dot in for it.
    BITMAP *&slot = gIntroPictures[27];
    BITMAP *kept = slot;
    slot = dot;
    for (IntroActor &actor : gIntroActors)
        actor.state = INTRO_ACTOR_INACTIVE;
    gIntroActors[0] = IntroActor {10, 20, 1, 1, 2, 0, 0, INTRO_ACTOR_ACTIVE, 11};
    gIntroActors[1] = IntroActor {50, 60, 0, 1, 2, 0, 0, INTRO_ACTOR_ACTIVE, 11};
    gIntroActors[2] = IntroActor {90, 90, 1, 1, 1, 0, 0, INTRO_ACTOR_INACTIVE, 11};
    gIntroActors[3] = IntroActor {100, 100, 1, 0, 0, 0, 0, INTRO_ACTOR_ACTIVE, 99};   // no such kind
    clear_to_color (gBackBuffer, 0);
    drawIntroActors (1, 5, -3);
    EXPECT_EQ (getpixel (gBackBuffer, 11 + 5, 22 - 3), 77);
    EXPECT_EQ (getpixel (gBackBuffer, 12 + 5, 23 - 3), 77);
    EXPECT_EQ (getpixel (gBackBuffer, 51, 62), 0) << "layer 0 is not drawn";
    EXPECT_FLOAT_EQ (gIntroActors[1].x, 50) << "nor moved";
    EXPECT_FLOAT_EQ (gIntroActors[2].x, 90) << "an inactive actor stays";
    int drawn = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            drawn += getpixel (gBackBuffer, x, y) != 0;
    EXPECT_EQ (drawn, 4) << "the unknown kind draws nothing";
    slot = kept;
    destroy_bitmap (dot);
}

// Fire (bound key, ENTER or Z), mouse button 1 and ESC leave at once; the
// directions do not.
TEST_F (IntroTest, eachLeavingInputEndsTheIntroAtTheStepItIsDown)
{
    struct Case
    {
        const char *name;
        int code;   // a key, or -1 for mouse button 1
        bool leaves;
    };
    const Case cases[] = {
        {"fire", DEFAULT_KEY_BINDINGS[CONTROL_FIRE], true},
        {"ENTER", KEY_ENTER, true},
        {"Z", KEY_Z, true},
        {"ESC", KEY_ESC, true},
        {"mouse button 1", -1, true},
        {"mouse button 2", -2, false},
        {"up", DEFAULT_KEY_BINDINGS[CONTROL_UP], false},
        {"space", KEY_SPACE, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        enter ();
        for (int step = 0; step < 500; step++)
            ASSERT_EQ (tick (), 0);
        if (c.code == -1)
            mouse_b = 1;
        else if (c.code == -2)
            mouse_b = 2;
        else
            key[c.code] = 1;
        EXPECT_EQ (tick (), c.leaves ? 1 : 0);
        releaseEverything ();
        EXPECT_EQ (gIntroPictures[0] != nullptr, true);
        EXPECT_EQ (leaveIntro (), SCREEN_MAIN_MENU);
        mEntered = false;
        for (BITMAP *picture : gIntroPictures)
            EXPECT_EQ (picture, nullptr) << "the pictures are freed";
    }
}

// Fire still held from before: the intro waits for its release, so the key
// that led here does not skip it.
TEST_F (IntroTest, fireHeldAtTheStartIsWaitedOutAndDoesNotSkip)
{
    static int turns;
    turns = 0;
    void (*kept) () = gWaitTurnHook;
    gWaitTurnHook = [] {
        if (++turns == 5)
            releaseEverything ();
    };
    key[KEY_ENTER] = 1;
    enter ();
    gWaitTurnHook = kept;
    EXPECT_EQ (turns, 5);
    EXPECT_EQ (tick (), 0);
    EXPECT_EQ (gIntro.tick, 1);
}

TEST_F (IntroTest, everyPictureLoadsFromTheSampleArchiveAtItsEntry)
{
    enter ();
    for (int picture = 0; picture < INTRO_PICTURES; picture++)
    {
        ASSERT_NE (gIntroPictures[picture], nullptr) << picture;
        EXPECT_GE (gIntroPictures[picture]->w, 8);
    }
    // The scrolling pictures cover the frame down to their last moving tick.
    for (int picture : {4, 10, 16, 19, 21, 25, 29})
        EXPECT_GE (gIntroPictures[picture]->h, 300 + 97) << picture;
}

// The frames: the title scene prints its word, an opening scene's quiet
// ticks are black, and the static blends every pixel with the black below.
TEST_F (IntroTest, theFramesShowTheTitleTheQuietLogoTicksAndTheStatic)
{
    enter ();
    buildStartupColourMaps ();
    while (!(gIntro.scene == 0 && gIntro.tick == 40))
        ASSERT_EQ (tick (), 0);
    drawIntroFrame ();
    int lit = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            lit += getpixel (gBackBuffer, x, y) != 0;
    EXPECT_EQ (lit, 0) << "between the logo and its static";

    while (!(gIntro.scene == 0 && gIntro.tick == 65))
        ASSERT_EQ (tick (), 0);
    drawIntroFrame ();
    std::set<int> allowed;
    for (int colour = 15; colour < 27; colour++)
        allowed.insert (gTransMap128.data[colour][0]);
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            ASSERT_TRUE (allowed.count (getpixel (gBackBuffer, x, y))) << x << ", " << y;

    while (gIntro.scene < 10)
        ASSERT_EQ (tick (), 0);
    for (int step = 0; step < 100; step++)
        ASSERT_EQ (tick (), 0);
    drawIntroFrame ();
    EXPECT_EQ (readMaskedText (gBackBuffer, gFontSheet, 234, 199, 5, 64), "TAVOK");
    EXPECT_EQ (getpixel (gBackBuffer, 5, 5), getpixel (gIntroPictures[36], 5, 5)) << "the title background";
}

TEST_F (IntroTest, theLoopFromTheIntroReachesTheMainMenuWithoutInput)
{
    EXPECT_EQ (runScreen (SCREEN_INTRO), SCREEN_MAIN_MENU);
    // One idle turn a step: the 2,196 steps, then the one that leaves.
    EXPECT_EQ (sIdleTurns, 2197);
    for (BITMAP *picture : gIntroPictures)
        EXPECT_EQ (picture, nullptr);
}


std::vector<uintptr_t> gMenuEntryDepths;

// The address of a local here marks how deep the stack is at the menu's entry.
__attribute__ ((noinline)) void recordMenuEntryDepth ()
{
    volatile int marker = 0;
    gMenuEntryDepths.push_back ((uintptr_t) &marker);
}

// The program's own order: the intro, the menu idling 51 seconds into the
// intro again from its first scene, and so on, the stack where it was.
TEST_F (IntroTest, theMenusIdleBringsTheIntroBackFromItsStartWithoutTheStackGrowing)
{
    gMenuEntryDepths.clear ();
    gMainMenuEntryObserver = recordMenuEntryDepth;
    sIdleScript = [] (int) {
        releaseEverything ();
        if (gMenuEntryDepths.size () == 3)
            key[KEY_ESC] = 1;
    };
    runFrontEnd (SCREEN_INTRO);
    gMainMenuEntryObserver = nullptr;
    sIdleScript = nullptr;
    ASSERT_EQ (gMenuEntryDepths.size (), 3u);
    EXPECT_EQ (gMenuEntryDepths[1], gMenuEntryDepths[0]);
    EXPECT_EQ (gMenuEntryDepths[2], gMenuEntryDepths[0]);
    // Three whole intros and two idle spells of the menu.
    const int introTurns = 2197;
    const int idleTurns = MENU_IDLE_SECONDS * 60;
    EXPECT_GE (sIdleTurns, 3 * introTurns + 2 * idleTurns);
    EXPECT_LT (sIdleTurns, 3 * introTurns + 2 * idleTurns + 100);
}

}
