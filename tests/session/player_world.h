// The player tests' world: the engine's clean thing table and sound log, a
// ship at its stage start, shot and item types with acts, and the player's
// play.def samples in slots of their own.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "engine/scoring.h"
#include "services/sound.h"
#include "session/game_session.h"
#include "session/player.h"
#include "tests/engine/thing_world.h"

// Puts the player code into a fixed, known state and lets a test run it one logic step at a time.
// SetUp copies the tables and settings it is about to disturb, then placeShipAtStageStart
// overwrites the globals with the values the constants here describe. A test sends control bits
// through step or steps, then reads the globals, the live things by type, or a sound line built by
// soundEvent. TearDown puts the copies back. The ship, things and weapons live in globals shared
// by the whole process, so one such world can exist at a time.
constexpr int SHOT_A_TYPE = 20;
constexpr int SHOT_B_TYPE = 21;
constexpr int FAN_TYPE = 22;
constexpr int REFLECTED_TYPE = 23;
constexpr int WEAPON_0_TYPE = 24;
constexpr int WEAPON_1_TYPE = 25;
constexpr int ITEM_TYPES[3] = { 30, 31, 32 };
constexpr int ENEMY_TYPE = 40;
constexpr int BULLET_TYPE = 41;
constexpr int MAIN_INTERVAL = 4;
constexpr int WEAPON_INTERVAL = 6;
constexpr int SHOT_HALF_WIDTH = 3;

// play.def record 0 word w names sample slot SAMPLE_BASE + w.
constexpr int SAMPLE_BASE = 40;
// The offsets must stay within 2 to 10, the words that placeShipAtStageStart fills and gives
// samples to. The shield, word 4, therefore plays slot 44.
constexpr int MAIN_SHOT_SOUND = SAMPLE_BASE + 2;
constexpr int DESTROYED_SOUND = SAMPLE_BASE + 3;
constexpr int SHIELD_SOUND = SAMPLE_BASE + 4;
constexpr int ARMOUR_HIT_SOUND = SAMPLE_BASE + 6;
constexpr int EXTEND_SOUND = SAMPLE_BASE + 7;
constexpr int OVERDRIVE_START_SOUND = SAMPLE_BASE + 9;
constexpr int OVERDRIVE_END_SOUND = SAMPLE_BASE + 10;

// Play acts: 0 level, 1 death, 2 and 3 the banks, 4 and 5 back from them.
constexpr int IDLE_ACT = 0;
constexpr int BANK_LEFT_ACT = 2;
constexpr int BANK_RIGHT_ACT = 3;
constexpr int UNBANK_LEFT_ACT = 4;
constexpr int UNBANK_RIGHT_ACT = 5;

// Builds the text for one sound played at centre pan: slot 42 gives "sound 42 " followed by the
// value of PAN_CENTRE.
inline std::string soundEvent (int slot)
{
    return "sound " + std::to_string (slot) + " " + std::to_string (PAN_CENTRE);
}

// Scans the whole table rather than stopping at the high-water mark. A slot whose state is -1 is
// free and may still hold an old type, so the state is tested too.
inline int countThingsOfType (int type)
{
    int n = 0;
    for (const Thing &thing : gThings)
        n += thing.state != -1 && thing.type == type;
    return n;
}

// Slots come back in ascending order, which is table order and need not be the order of spawning.
// The result is empty when no live thing has the type.
inline std::vector<int> slotsOfType (int type)
{
    std::vector<int> slots;
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (gThings[slot].state != -1 && gThings[slot].type == type)
            slots.push_back (slot);
    return slots;
}

// One bit per control, so masks combine with |, as in LEFT | FIRE. A control number must be below
// 8 for its bit to fit the byte.
constexpr unsigned char UP = 1 << CONTROL_UP;
constexpr unsigned char DOWN = 1 << CONTROL_DOWN;
constexpr unsigned char LEFT = 1 << CONTROL_LEFT;
constexpr unsigned char RIGHT = 1 << CONTROL_RIGHT;
constexpr unsigned char FIRE = 1 << CONTROL_FIRE;
constexpr unsigned char SHIELD = 1 << CONTROL_SHIELD;
constexpr unsigned char AUTOFIRE = 1 << CONTROL_AUTOFIRE;
constexpr unsigned char BOOST = 1 << CONTROL_BOOST;

class PlayerWorld : public ThingWorld
{
protected:
    void SetUp () override
    {
        // The base world is set up first, and the copies are taken before placeShipAtStageStart,
        // which zeroes these same tables. Copying later would save the test values instead.
        ThingWorld::SetUp ();
        std::memcpy (mPlayDefs, gPlayDefs, sizeof gPlayDefs);
        std::memcpy (mPlayerActs, gPlayerActs, sizeof gPlayerActs);
        std::memcpy (mWeaponSlots, gWeaponSlots, sizeof gWeaponSlots);
        mSkill = gSkill;
        mFps = gFps;
        mLives = gLives;
        mAutoOverdrive = gAutoOverdrive;
        mReturnToMenu = gReturnToMenuHook;
        placeShipAtStageStart ();
    }

    void TearDown () override
    {
        std::memcpy (gPlayDefs, mPlayDefs, sizeof gPlayDefs);
        std::memcpy (gPlayerActs, mPlayerActs, sizeof gPlayerActs);
        std::memcpy (gWeaponSlots, mWeaponSlots, sizeof gWeaponSlots);
        gSkill = mSkill;
        gFps = mFps;
        gLives = mLives;
        gAutoOverdrive = mAutoOverdrive;
        gReturnToMenuHook = mReturnToMenu;
        // From here on nothing was saved: these globals go to fixed resting values, whatever they
        // held before the test.
        gLevelState = 0;
        gPaused = 0;
        gPlayerState = PLAYER_LEVEL;
        gScore = 0;
        gCombo = 0;
        gSingleLevelRun = gBossRush = 0;
        gDemoPlayback = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        for (BlastRing &ring : gBlastRings)
            ring.state = BLAST_RING_FREE;
        // The base teardown runs last, mirroring SetUp.
        ThingWorld::TearDown ();
    }

    // The half width is stored on the act, not on the type, so two types sharing an act would also
    // share a width. Each type defined below therefore has an act of its own.
    static void defineType (int type, int act, int halfWidth = 0)
    {
        gTdefs[type].defaultAct = act;
        heldAct (act).halfWidth = halfWidth;
    }

    static void placeShipAtStageStart ()
    {
        // Words not set below read as 0, including words 0 and 1 of record 0.
        std::memset (gPlayDefs, 0, sizeof gPlayDefs);
        for (int word = 2; word <= 10; word++)
        {
            gPlayDefs[0].words[word] = SAMPLE_BASE + word;
            giveSample (SAMPLE_BASE + word);
        }
        gPlayDefs[4].words[5] = 10;   // slot 0 swings a turn unit a step, up to 3
        gPlayDefs[4].words[6] = 3;
        gPlayDefs[5].words[5] = 5;
        gPlayDefs[5].words[6] = 2;

        std::memset (gPlayerActs, 0, sizeof gPlayerActs);
        for (int act = 0; act < 6; act++)
        {
            // Each act has its own frame, so the frame shown tells which act is running: the left
            // bank, act 2, shows frame 52. Each act also names itself as the next, so the table
            // holds no link from one act to another.
            gPlayerActs[act].frame = 50 + act;
            gPlayerActs[act].length = 666;
            gPlayerActs[act].nextAct = act;
            gPlayerActs[act].command = 666;
        }
        gPlayerIdleAct = IDLE_ACT;
        gPlayerBankLeftAct = BANK_LEFT_ACT;
        gPlayerBankRightAct = BANK_RIGHT_ACT;
        gPlayerUnbankLeftAct = UNBANK_LEFT_ACT;
        gPlayerUnbankRightAct = UNBANK_RIGHT_ACT;

        defineType (SHOT_A_TYPE, 100);
        defineType (SHOT_B_TYPE, 101);
        defineType (FAN_TYPE, 102);
        defineType (REFLECTED_TYPE, 103);
        defineType (WEAPON_0_TYPE, 104, SHOT_HALF_WIDTH);
        defineType (WEAPON_1_TYPE, 105, SHOT_HALF_WIDTH);
        for (int kind = 0; kind < 3; kind++)
        {
            // Kind 1, for example, becomes type 31 with act 111, and gItemTypes[1] then holds 31.
            defineType (ITEM_TYPES[kind], 110 + kind);
            gItemTypes[kind] = ITEM_TYPES[kind];
        }
        defineType (ENEMY_TYPE, 120);
        gTdefs[ENEMY_TYPE].hittable = 1;
        defineType (BULLET_TYPE, 121);
        gTdefs[BULLET_TYPE].enemyBullet = 1;
        gMainShotTypeA = SHOT_A_TYPE;
        gMainShotTypeB = SHOT_B_TYPE;
        gFanShotType = FAN_TYPE;
        gPlayerShotType = REFLECTED_TYPE;
        gMainShotInterval = MAIN_INTERVAL;
        std::memset (gWeaponSlots, 0, sizeof gWeaponSlots);
        // The two weapon slots share an interval but fire different types, so a test can tell them
        // apart by counting things of each type.
        gWeaponSlots[0].shotType = WEAPON_0_TYPE;
        gWeaponSlots[0].interval = WEAPON_INTERVAL;
        gWeaponSlots[1].shotType = WEAPON_1_TYPE;
        gWeaponSlots[1].interval = WEAPON_INTERVAL;
        gWeaponSetA = 0;
        gWeaponSetB = 1;
        gWeaponIndex = 0;

        gSkill = 3;
        gGameMode = GAME_MODE_ORIGINAL;
        gAutoOverdrive = 0;
        gFps = 60;
        // The mark sits on the last slot, so a loop bounded by it covers the whole table.
        gThingHighWater = MAX_THINGS - 1;
        gPlayerX = 188;
        gPlayerY = 256;
        gPlayerZ = 0;
        gPlayerState = PLAYER_LEVEL;
        gLevelState = 0;
        gPaused = 0;
        gPlayerArmour = PLAYER_FULL_ARMOUR;
        gArmourHitTimer = 0;
        gPlayerBlink = 0;
        gShieldStock = 3;
        gShieldLatch = 0;
        gLives = 3;
        gExtendsGiven = 0;
        gScore = 0;
        gBestScore = 0;
        gCombo = 0;
        gChainTimer = 0;
        gHoldFire = 0;
        gPerfectBroken = 0;
        gGrazeGauge = 0;
        gGrazeGaugeMax = 720;
        gGrazeCount = 0;
        gOverdriveTimer = 0;
        gMainShotCooldown = 0;
        gMainShotCount = 0;
        gMainShotBurst = 8;
        gFireHoldCount = gFireCountdown = gAutofireLatch = gWeaponDelay = 0;
        gBoostActive = 0;
        // The current speeds start equal to the normal pair. Diagonal speed is 0.7 of straight
        // speed (2.5 gives 1.75, 3.75 gives 2.625) and boost is 1.5 times normal. All four values
        // are exact in binary floating point.
        gShipSpeedNormal[0] = gShipSpeedStraight = 2.5f;
        gShipSpeedNormal[1] = gShipSpeedDiagonal = 1.75f;
        gShipSpeedBoost[0] = 3.75f;
        gShipSpeedBoost[1] = 2.625f;
        gBankCounter = 0;
        gInterlude = 0;
        gBossRushStart = 0;
        gSingleLevelRun = 0;
        gBossRush = 0;
        gDemoPlayback = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gScrollTarget = gScrollRate = 0;
        gEnemiesDestroyed = 0;
        gLayerOrderCount = 0;
        for (BlastRing &ring : gBlastRings)
            ring = { BLAST_RING_FREE, 0, 0 };
        // Comes after the player acts are filled, so the idle animation starts with its table
        // entry in place.
        startPlayerAnimation (IDLE_ACT);
    }

public:
    // One logic step as the session gives it: the controls, the move and fire
    // (while the ship flies), then the ship's update.
    static void step (unsigned char controls = 0)
    {
        setControlsFromByte (controls);
        // The test uses the state left by the previous step. A ship destroyed inside updatePlayer
        // has already moved in that step and stops moving from the next one, while updatePlayer
        // keeps running.
        if (gPlayerState != PLAYER_DESTROYED && gLevelState == 0 && !gPaused)
            movePlayer ();
        updatePlayer ();
        // Ends each step with no sound cooldown pending, so one step's sounds do not hold back
        // those of the next.
        clearSoundCooldowns ();
    }

    // Holds the same controls for the whole run: steps (MAIN_INTERVAL, FIRE) keeps fire down for 4
    // steps. A count of 0 does nothing.
    static void steps (int count, unsigned char controls = 0)
    {
        for (int n = 0; n < count; n++)
            step (controls);
    }

protected:
private:
    // These arrays must keep the same element types and sizes as the globals, because the memcpy
    // calls in both directions take their length from the global.
    PlayDef mPlayDefs[MAX_PLAY_DEFS];
    Act mPlayerActs[MAX_PLAYER_ACTS];
    WeaponSlot mWeaponSlots[MAX_WEAPON_SLOTS];
    int mSkill = 0;
    int mFps = 0;
    int mLives = 0;
    int mAutoOverdrive = 0;
    // Saved although placeShipAtStageStart leaves the hook alone, so a test can install its own
    // and have the former one restored.
    ScreenRequest (*mReturnToMenu) () = nullptr;
};
