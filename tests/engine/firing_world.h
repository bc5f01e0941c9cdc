// The firing tests' world: the thing world plus every setting, player and
// stage global the shot code reads, at known values, put back after each
// test. The player sits far below the playfield so aims are plain numbers.
#pragma once

#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "engine/bullets.h"
#include "engine/firing.h"
#include "engine/nesting_bound.h"
#include "tests/engine/thing_world.h"

// Types and acts the firing tests use.
constexpr int SHOOTER = 1;
constexpr int BULLET = 2;
constexpr int SHOOTER_ACT = 1;
constexpr int BULLET_ACT = 5;

class FiringWorld : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        std::memcpy (mMoveDefs, gMoveDefs, sizeof gMoveDefs);
        mSkill = gSkill;
        mLevelId = gLevelId;
        mEarlyLevel = gEarlyLevel;
        mRankMultiplier = gRankMultiplier;
        mDemoPlayback = gDemoPlayback;
        mDemoVersion = gDemoVersion;
        mPlayerY = gPlayerY;
        mPlayerState = gPlayerState;
        mPlayerBlink = gPlayerBlink;
        mHoldFire = gHoldFire;
        mCameraX = gCameraX;
        mSpawnCounter = gSpawnCounter;
        gSkill = 5;
        gLevelId = 4;
        gEarlyLevel = 0;
        gRankMultiplier = 1.0f;
        gDemoPlayback = 0;
        gDemoVersion = 0;
        gPlayerX = 100.0f;
        gPlayerY = 200.0f;
        gPlayerState = 0;
        gPlayerBlink = 0.0f;
        gHoldFire = 0;
        gCameraX = 0;
        gSpawnCounter = 1;
        gLatchedPlayerX = 0;
        gLatchedPlayerY = 0;
        gEngineNesting = 0;
        // Bullets: type 2 in act 5, 4 x 6 pixels half size.
        Act &bullet = heldAct (BULLET_ACT);
        bullet.halfWidth = 4;
        bullet.halfHeight = 6;
        gTdefs[BULLET].defaultAct = BULLET_ACT;
        gTacts[BULLET].spawnAct = BULLET_ACT;
        gTdefs[BULLET].enemyBullet = 1;
    }

    void TearDown () override
    {
        gSkill = mSkill;
        gLevelId = mLevelId;
        gEarlyLevel = mEarlyLevel;
        gRankMultiplier = mRankMultiplier;
        gDemoPlayback = mDemoPlayback;
        gDemoVersion = mDemoVersion;
        gPlayerY = mPlayerY;
        gPlayerState = mPlayerState;
        gPlayerBlink = mPlayerBlink;
        gHoldFire = mHoldFire;
        gCameraX = mCameraX;
        gSpawnCounter = mSpawnCounter;
        gEngineNesting = 0;
        std::memcpy (gMoveDefs, mMoveDefs, sizeof gMoveDefs);
        ThingWorld::TearDown ();
    }

    // A shooter of type 1 at (x, y), 16 x 16 (half 8 x 8), in slot `slot`.
    Thing &placeShooter (int slot, float x = 100.0f, float y = 100.0f)
    {
        Act &act = heldAct (SHOOTER_ACT);
        act.halfWidth = 8;
        act.halfHeight = 8;
        Thing &shooter = placeThing (slot, SHOOTER);
        shooter.x = x;
        shooter.y = y;
        return shooter;
    }

    // A record that makes one bullet index of type 2 aimed straight down
    // at speed code 100, with a delay of 10 to itself.
    static ShotDef &plainShot (int record)
    {
        ShotDef &shot = gShotDefs[record];
        shot = ShotDef {};
        shot.thingType = BULLET;
        shot.fireDelay = 10;
        shot.nextShot = -999;
        shot.anchorX = 104;
        shot.anchorY = 500;
        shot.speedCode = 100;
        return shot;
    }

    // The live things of type 2 in slot order.
    static std::vector<int> bulletSlots ()
    {
        std::vector<int> slots;
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThings[slot].state != STATE_FREE && gThings[slot].type == BULLET)
                slots.push_back (slot);
        return slots;
    }

private:
    MoveDef mMoveDefs[MAX_MOVE_DEFS];
    int mSkill = 0, mLevelId = 0, mEarlyLevel = 0, mDemoPlayback = 0, mDemoVersion = 0;
    int mPlayerState = 0, mHoldFire = 0, mCameraX = 0, mSpawnCounter = 0;
    float mRankMultiplier = 0, mPlayerY = 0, mPlayerBlink = 0;
};
