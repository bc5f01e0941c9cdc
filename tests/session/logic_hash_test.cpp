// The logic hash: every hashed part changes it, what drawing writes does not;
// and a level played headless gives the same hashes however many frames are
// drawn, whatever the clock seeds, and with paused steps between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/player.h"
#include "common/random_table.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/tiles.h"
#include "common/timing.h"
#include "services/definition_tables.h"
#include "services/input.h"
#include "session/headless_runner.h"
#include "session/logic_hash.h"
#include "session/map_layers.h"
#include "tests/session/level_fixture.h"
#include "tests/session/traces.h"

namespace {

// A change to one global paired with its undo. Both closures refer to the object itself, so it
// must outlive the list that holds them.
struct Touch
{
    std::string name;
    std::function<void ()> change;
    std::function<void ()> undo;
};

// Changes one object, and puts it back afterwards.
template <class T>
Touch touch (const std::string &name, T &object, std::function<void (T &)> change)
{
    // The copy is taken when the Touch is built, not when it is changed, so whatever a test sets
    // up must be in place before its list. The shared pointer keeps that copy alive for as long as
    // the undo closure, or a copy of it, exists.
    auto saved = std::make_shared<T> (object);
    return { name, [&object, change] { change (object); }, [&object, saved] { object = *saved; } };
}

template <class T>
Touch bump (const std::string &name, T &value)
{
    // Small integer types are widened by the addition, so the result is cast back: a byte of 255
    // becomes 0, which still differs. T is named outright because a lambda cannot be deduced as a
    // std::function parameter.
    return touch<T> (name, value, [] (T &v) { v = (T) (v + 1); });
}

class LogicHashTest : public ::testing::Test
{
protected:
    // Builds one small layer by hand: 2 columns by 4 rows make the 8 tile cells, with one trigger
    // byte to a row. A layer-order count of 3 puts entry 0 inside the hashed range and entry 7
    // outside it, which two tests rely on.
    void SetUp () override
    {
        releaseTileLayers ();
        gLayerOrderCount = 3;
        // Static, because the layer keeps pointers to these arrays after SetUp has returned.
        static uint8_t triggers[4] = { 0, 1, 2, 3 };
        static uint8_t tiles[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        TileLayer &layer = gTileLayers[2];
        layer.active = LAYER_ACTIVE;
        layer.columns = 2;
        layer.bufferRows = 4;
        layer.triggers = triggers;
        layer.tiles = tiles;
        mTriggers = triggers;
        mTiles = tiles;
    }

    void TearDown () override
    {
        // The buffers are the test's own.
        gTileLayers[2] = TileLayer {};
        // Set by name, so an unused layer does not depend on what a value-initialised one holds in
        // this field.
        gTileLayers[2].active = LAYER_INACTIVE;
    }

    uint8_t *mTriggers = nullptr;
    uint8_t *mTiles = nullptr;
};

TEST_F (LogicHashTest, everyHashedPartChangesTheHash)
{
    // Must come before the list. The type decides whether the effect's parameters are hashed:
    // param[2] of a row wave is logic, while the same word of a noise effect is left out.
    gTileLayers[5].effect[1].type = LAYER_EFFECT_ROW_WAVE;
    // Many entries sit at the end of their table, such as thing 4095, event 511 and shot record
    // 1599, so a hash that stops short is caught. A new piece of logic state belongs here, and one
    // that drawing writes belongs in the list of whatDrawingWritesLeavesTheHash.
    const std::vector<Touch> touches = {
        bump ("a thing's x", gThings[17].x),
        bump ("a thing's state", gThings[4095].state),
        touch<Tdef *> ("a thing's definition", gThings[3].tdef, [] (Tdef *&t) { t = &gTdefs[9]; }),
        bump ("the thing high water", gThingHighWater),
        bump ("the boss", gBossThing),
        bump ("a layer's position", gTileLayers[7].yPos),
        bump ("a layer's current row", gTileLayers[0].currentRow),
        bump ("a layer effect", gTileLayers[5].effect[1].param[2]),
        bump ("a trigger byte", mTriggers[3]),
        bump ("a tile cell", mTiles[7]),
        bump ("the layer order", gLayerOrder[0].depth),
        bump ("the layer count", gLayerOrderCount),
        bump ("an event's delay", gDelayedEvents[511].delay),
        bump ("an event's owner", gDelayedEvents[3].owner),
        bump ("a script word", gScriptEntries[255].args[29]),
        bump ("a script link", gScriptEntries[0].next),
        bump ("a tile animation counter", gTileDefs[127].counter),
        bump ("a cycle variable", gCycleVars[63]),
        bump ("circle 4", gCircles[4].timer),
        bump ("circle 511", gCircles[511].size),
        bump ("cursor A", gRandCursorA),
        bump ("cursor C", gRandCursorC),
        bump ("the transition", gTransition),
        bump ("the scroll speed", gScrollSpeed),
        bump ("the interlude", gInterlude),
        bump ("the shake", gShake),
        bump ("the step count", gFrameCounter),
        bump ("the lives", gLives),
        bump ("a stage-list entry", gStageLevels[15]),
        bump ("the stage position", gStageIndex),
        bump ("the level state", gLevelState),
        bump ("a playback", gDemoPlayback),
        bump ("the ship's x", gPlayerX),
        bump ("the score", gScore),
        bump ("the combo", gCombo),
        bump ("a weapon slot", gWeaponSlots[7].damage),
        bump ("a player circle entry", gPlayerCircles[5]),
        bump ("the best score", gBestScore),
        bump ("the extends given", gExtendsGiven),
        bump ("the chain timer", gChainTimer),
        bump ("the shield stock", gShieldStock),
        bump ("the armour", gPlayerArmour),
        bump ("the rank multiplier", gRankMultiplier),
        bump ("the graze gauge", gGrazeGauge),
        bump ("the graze gauge's top", gGrazeGaugeMax),
        bump ("the grazes this step", gGrazeCount),
        bump ("the overdrive", gOverdriveTimer),
        bump ("the armour-hit flash", gArmourHitTimer),
        bump ("the bullet hold", gHoldFire),
        bump ("a life lost this stage", gPerfectBroken),
        bump ("the enemies destroyed", gEnemiesDestroyed),
        bump ("the continues", gContinues),
        bump ("the weapon slot in use", gWeaponIndex),
        bump ("the tap weapon", gWeaponSetA),
        bump ("the hold weapon", gWeaponSetB),
        bump ("a weapon slot's swing", gWeaponSlots[0].swingAngle),
        bump ("a weapon slot's cooldown", gWeaponSlots[1].cooldown),
        bump ("a blast ring's state", gBlastRings[0].state),
        bump ("a blast ring's growth", gBlastRings[2].growth),
        bump ("a blast ring's radius", gBlastRings[3].radius),
        bump ("the ship's act", gPlayerAct),
        bump ("the ship's picture", gPlayerPicture),
        bump ("the layer under the ship", gPlayerShadowLayer),
        bump ("the bank counter", gBankCounter),
        bump ("an item type", gItemTypes[2]),
        bump ("a reflected shot's damage", gReflectShotDamage),
        bump ("a shot record's anchor", gShotDefs[1].anchorY),
        bump ("a shot record's spin", gShotDefs[800].spin),
        bump ("a shot record's drift", gShotDefs[1599].angleDrift),
        bump ("a shot record's first word", gShotDefs[0].thingType),
        bump ("an explosion record's depth", gExpDefs[255].offsetZ),
        bump ("an explosion record's last word", gExpDefs[1].lifetimeOrGroup),
        bump ("the logic rate", gFps),
    };
    for (const Touch &t : touches)
    {
        // Taken afresh for each entry, so a failed undo is reported against its own entry and does
        // not spoil the ones after it.
        const uint64_t before = hashLogicState ();
        const LogicHash partsBefore = hashLogicParts ();
        t.change ();
        EXPECT_NE (hashLogicState (), before) << t.name;
        // Exactly one part names the change.
        const LogicHash partsAfter = hashLogicParts ();
        int changed = 0;
        for (int part = 0; part < LOGIC_PARTS; part++)
            changed += partsAfter.part[part] != partsBefore.part[part];
        // More than one changed part would mean that a value is hashed twice, and a trace
        // difference could then no longer point to a single place.
        EXPECT_EQ (changed, 1) << t.name;
        t.undo ();
        // The undo must bring back the old hash, which also shows that hashing itself leaves no
        // mark on the state.
        EXPECT_EQ (hashLogicState (), before) << t.name;
    }
}

// A trace line holds every part and reads back as written; a line that is
// not one is refused; two traces are told apart by step and part.
TEST (LogicTraceLine, readsBackAndNamesTheFirstDifferingStepAndPart)
{
    LogicHash hash;
    // Gives the parts differing values through unsigned multiplication, which wraps by definition,
    // so parts written or read in the wrong order would not compare equal.
    for (int part = 0; part < LOGIC_PARTS; part++)
        hash.part[part] = 0x9e3779b9u * (uint32_t) (part + 1);
    // Zero and all ones are the extremes of the fixed width: zero must still print as eight
    // digits, or the columns and the line length would shift.
    hash.part[0] = 0;
    hash.part[LOGIC_PARTS - 1] = 0xffffffffu;
    char line[LOGIC_TRACE_LINE];
    formatLogicHash (hash, line);
    // LOGIC_TRACE_LINE counts the terminating zero, so the text is one character shorter than the
    // buffer.
    EXPECT_EQ (strlen (line), (size_t) LOGIC_TRACE_LINE - 1);
    EXPECT_EQ (std::string (line, 9), "00000000 ");
    LogicHash back {};
    ASSERT_TRUE (parseLogicHash (line, &back));
    EXPECT_TRUE (back == hash);

    std::string text = line;
    // Refused in turn: an empty line, one digit too few, one too many, a lone first part, sixteen
    // digits without a separator, a letter that is not hexadecimal, and a wrong separator. The
    // length and the characters must therefore both be checked.
    for (const std::string &bad : std::vector<std::string> { std::string (""), text.substr (0, text.size () - 1), text + "0", text.substr (0, 8),
                                    std::string ("0123456789abcdef"), std::string (text).replace (3, 1, "G"),
                                    std::string (text).replace (8, 1, "-") })
        EXPECT_FALSE (parseLogicHash (bad.c_str (), &back)) << bad;
    // A line end is accepted where an extra digit was not, so a line can be parsed as read from a
    // file.
    EXPECT_TRUE (parseLogicHash ((text + "\n").c_str (), &back));

    const LogicTrace trace (5, hash);
    LogicTrace other = trace;
    EXPECT_EQ (traceDifference (trace, other, true), "");
    // Two differences are planted and the earlier step must be the one reported, although the
    // later one lies in another part. Steps are counted from 0.
    other[3].part[LOGIC_PART_CIRCLES] ^= 1;
    other[4].part[LOGIC_PART_THINGS] ^= 1;
    EXPECT_EQ (traceDifference (trace, other, true), "step 3, part circles");
    // Cut to two steps that match. With the last argument false a shorter trace passes as far as
    // it goes, and with true the missing step 2 is itself a difference.
    other = LogicTrace (trace.begin (), trace.begin () + 2);
    EXPECT_EQ (traceDifference (trace, other, false), "");
    EXPECT_NE (traceDifference (trace, other, true).find ("step 2, where the run ended"), std::string::npos);
}

TEST_F (LogicHashTest, whatDrawingWritesLeavesTheHash)
{
    // The noise type takes param[2] and param[3] out of the hash. It is set before the first hash
    // is taken, so the type change itself is not measured.
    gTileLayers[4].effect[2].type = LAYER_EFFECT_NOISE;
    // The counterpart of the list of hashed parts, drawn close to the border: circles 0 and 3 are
    // left out where circle 4 counts, and cursor B where A and C do.
    const std::vector<Touch> touches = {
        bump ("cursor B", gRandCursorB),
        bump ("a draw-list key", gDrawList[0].key),
        bump ("the draw count", gDrawCount),
        bump ("things changed", gThingsChanged),
        bump ("player circle 0", gCircles[0].timer),
        bump ("player circle 3", gCircles[3].flicker),
        bump ("a noise effect's frame counter", gTileLayers[4].effect[2].param[2]),
        bump ("a noise effect's second counter", gTileLayers[4].effect[2].param[3]),
        bump ("the ship's flash", gPlayerFlash),
        bump ("frames drawn", gFramesDrawn),
        bump ("the shown rate", gFpsShown),
        bump ("the pause", gPaused),
        bump ("the recording state", gDemoRecordState),
        bump ("a layer-order entry past the count", gLayerOrder[7].depth),
        bump ("Simulate Lag", gSimulateLag),
        bump ("the lag rate", gLagRate),
    };
    // One hash serves the whole list, because each entry is undone before the next is changed.
    const uint64_t before = hashLogicState ();
    for (const Touch &t : touches)
    {
        t.change ();
        EXPECT_EQ (hashLogicState (), before) << t.name;
        t.undo ();
    }
    // The same counters of any other effect are logic.
    gTileLayers[4].effect[2].type = LAYER_EFFECT_PULSE;
    const uint64_t pulse = hashLogicState ();
    gTileLayers[4].effect[2].param[2]++;
    EXPECT_NE (hashLogicState (), pulse);
    // Cleared by hand, since TearDown resets just layer 2 and this effect would otherwise stay for
    // later tests.
    gTileLayers[4].effect[2] = TileLayerEffect {};
}

// Shrapnel comes from the C library's generator and no logic reads it, so
// neither a particle nor the pool's bound is part of a step's result.
TEST_F (LogicHashTest, theShrapnelLeavesTheHash)
{
    ShrapnelParticle &particle = gShrapnel[9];
    const ShrapnelParticle saved = particle;
    const int savedBound = gShrapnelHighWater;
    const uint64_t before = hashLogicState ();
    // The particle's fields and the pool's bound are changed together, so a single comparison
    // covers them. Both are put back afterwards because the pool is global.
    particle.shape = 1;
    particle.x += 99;
    particle.life = 3;
    particle.colours[3]++;
    gShrapnelHighWater = 77;
    EXPECT_EQ (hashLogicState (), before);
    particle = saved;
    gShrapnelHighWater = savedBound;
}

class HeadlessLevelTest : public ::testing::Test, protected LevelFixture
{
protected:
    // The order matters: the level is added before the archive is opened, and the definitions are
    // loaded after that. The two layers scroll at different speeds, 15 and 7, so the hashes have
    // movement to record.
    void SetUp () override
    {
        FixtureLevelFiles files;
        MapFile ground = plainMap (40, 20, 14);
        ground.ySpeed = 15;
        files.maps[0] = ground;
        MapFile far = plainMap (20, 30, 10);
        far.ySpeed = 7;
        far.depth = -40;
        files.maps[2] = far;
        addLevel (FIXTURE_LEVEL, files);
        openArchive ();
        // As at start-up: a new game reads the ship's speeds from the loaded tables.
        loadGameDefinitions ();
        mMusicDisabled = gMusicDisabled;
        mWaitTurn = gWaitTurnHook;
        gMusicDisabled = 1;
        gCourse = 0;
        gBossRush = 0;
        gSingleLevelRun = 1;
        gStageIndex = FIXTURE_LEVEL;
        gDemoRecordState = 0;
        gDemoPlayback = 0;
        // A fixed pattern, the same for each run. As 37 is odd, the first 256 steps pass through
        // each byte value once: step 6 gives 222, and step 7 gives 259 - 256 = 3.
        for (int n = 0; n < STEPS; n++)
            mControls.push_back ((uint8_t) (n * 37 % 256));
    }

    void TearDown () override
    {
        releaseTileLayers ();
        gMusicDisabled = mMusicDisabled;
        gWaitTurnHook = mWaitTurn;
        // Lets go of the keys, so a P left down by a test that stopped early does not pause the
        // next one.
        for (int code = 0; code < KEY_MAX; code++)
            key[code] = 0;
    }

    // Plays the level from its start and returns one hash a step. framesPerStep may be 0, which
    // steps the logic without drawing.
    LogicTrace run (int framesPerStep)
    {
        startHeadlessLevel (FIXTURE_LEVEL);
        // Set after the start, so that starting the level cannot replace the speed and the shake
        // the test asks for.
        gScrollSpeed = 3.0f;
        gShake = mShake;
        LogicTrace hashes (STEPS);
        EXPECT_EQ (runHeadlessSteps (mControls.data (), STEPS, framesPerStep, hashes.data ()), STEPS);
        return hashes;
    }

    static constexpr int STEPS = 300;
    std::vector<uint8_t> mControls;
    float mShake = 0.0f;
    int mMusicDisabled = 0;
    void (*mWaitTurn) () = nullptr;
};

TEST_F (HeadlessLevelTest, framesDrawnAndClockSeedsChangeNoStep)
{
    const LogicTrace first = run (1);
    // Guards the comparisons below: if nothing moved, equal traces would prove nothing.
    EXPECT_NE (first.front (), first.back ()) << "the layers moved";
    EXPECT_EQ (run (1), first);
    EXPECT_EQ (run (0), first);
    EXPECT_EQ (run (3), first);
    // Puts the C library's generator in another state, which the logic must not notice.
    srand (12345);
    EXPECT_EQ (run (1), first);

    // A shaking screen takes its values in logic steps, not in drawn frames.
    mShake = 12.0f;
    const LogicTrace shaken = run (1);
    // The shake has to alter the trace, or the two comparisons after it would only repeat the
    // earlier ones.
    EXPECT_NE (shaken, first);
    EXPECT_EQ (run (0), shaken);
    EXPECT_EQ (run (3), shaken);
}

TEST_F (HeadlessLevelTest, pausedStepsBetweenLeaveTheLogicStepsAlike)
{
    const LogicTrace straight = run (1);

    startHeadlessLevel (FIXTURE_LEVEL);
    gScrollSpeed = 3.0f;
    LogicTrace logic;
    LogicHash hash {};
    const int pauseAt = 100;
    // Steps singly, so the key can be pressed at a chosen step. The level carries on between calls
    // and is started just once.
    for (int n = 0; n < pauseAt; n++)
    {
        runHeadlessSteps (&mControls[n], 1, 1, &hash);
        logic.push_back (hash);
    }
    // P is let go during the wait for its release.
    gWaitTurnHook = [] { key[KEY_P] = 0; };
    key[KEY_P] = 1;
    // The step that sees P still runs its logic and leaves the game paused afterwards, so its hash
    // belongs to the trace as step 100.
    runHeadlessSteps (&mControls[pauseAt], 1, 1, &hash);
    logic.push_back (hash);
    ASSERT_EQ (gPaused, 1);
    const uint8_t held = 0x6f;   // everything but fire, which would resume
    // Fifty paused steps of two frames each. Their hashes are not kept, as no logic step takes
    // place in them.
    for (int n = 0; n < 50; n++)
        runHeadlessSteps (&held, 1, 2, nullptr);
    key[KEY_P] = 1;
    // The second press ends the pause but uses up its own step without logic, so the hash is not
    // kept and the controls go on at 101.
    runHeadlessSteps (&held, 1, 1, nullptr);
    ASSERT_EQ (gPaused, 0);
    for (int n = pauseAt + 1; n < STEPS; n++)
    {
        runHeadlessSteps (&mControls[n], 1, 1, &hash);
        logic.push_back (hash);
    }
    // Also compares the lengths: 100 steps, the pausing one and the 199 after it make the 300 of
    // the straight run.
    EXPECT_EQ (logic, straight);
}

}
