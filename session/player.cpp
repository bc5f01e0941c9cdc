/*
 * Moves the player's ship and runs its state from step to step: animation, timers, terrain hits,
 * death, respawn, game over and the blast rings. movePlayer() turns the input flags into position
 * and banking and then hands over to the firing code, while updatePlayer() advances everything
 * else in a fixed order. The two meet in shared globals, chiefly gPlayerArmour, gPlayerState and
 * gLevelState. Terrain only lowers the armour; checkArmour() later in the same step decides
 * whether the ship is lost. gLevelState is 0 in play, counts up after a death and counts down
 * after game over.
 */
#include "session/player.h"

#include <cstdint>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/demo_states.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/tiles.h"
#include "common/timing.h"
#include "engine/explosions.h"
#include "engine/scoring.h"
#include "engine/shrapnel.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/music.h"
#include "services/saturate.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "session/demo.h"
#include "session/draw_support.h"
#include "session/game_session.h"
#include "session/player_fire.h"

namespace {

constexpr int DESTROYED_SAMPLE_WORD = 3;
constexpr int ARMOUR_HIT_SAMPLE_WORD = 6;
constexpr int EXTEND_SAMPLE_WORD = 7;
constexpr int OVERDRIVE_END_SAMPLE_WORD = 10;
constexpr int DEATH_EXPLOSION_WORD = 5;   // of play.def record 1
constexpr int DEATH_SHRAPNEL_WORD = 11;
constexpr int SWING_SPEED_WORD = 5;       // of the weapon slot's record, 4 + slot
constexpr int SWING_LIMIT_WORD = 6;
constexpr int FIRST_WEAPON_RECORD = 4;
constexpr int SWINGING_SLOTS = 2;

constexpr int DEATH_ACT = 1;
constexpr int LIVES_NEVER_LOST = 100;
constexpr int RESPAWN_LEVEL_STATE = 100;
constexpr int GAME_OVER_LEVEL_STATE = -2;
// The count runs from -2 down to -320, which is 318 steps.
constexpr int LAST_GAME_OVER_LEVEL_STATE = -319;   // below it the menus come back
constexpr int RESPAWN_BLINK = 200;
constexpr float RESPAWN_Y = 256;
constexpr int RESPAWN_SHIELDS = 3;
constexpr int RANK_RESPAWN_SHIELDS = 2;
constexpr int DOOM_RESPAWN_SHIELDS = 1;
constexpr int CANCEL_HOLD_FIRE_SECONDS = 6;
constexpr int ARMOUR_HIT_STEPS = 5;
constexpr int TERRAIN_ARMOUR_COST = 2;
constexpr int AUTO_SHIELD_SKILLS = 2;     // skills below this refill the armour from a shield

constexpr int HITBOX_COLOUR_STEPS = 18;
constexpr int MAX_CAMERA_X = 120;
constexpr double CAMERA_SCALE = 0.3000300030003;
constexpr int MASSACRE_CHAIN_CAP = 120;
constexpr int EXHAUST_CIRCLES[] = { 1, 3 };
constexpr int MOVE_LIMIT_TOP = 0;
constexpr int MOVE_LIMIT_BOTTOM = 270;
constexpr int MOVE_LIMIT_LEFT = 8;
constexpr int MOVE_LIMIT_RIGHT = 368;
constexpr int BANK_UP = 10;
constexpr int BANK_DOWN = -10;

constexpr int RANK_BURST_ANGLE_STEP = 4;
constexpr int RANK_BURST_LAST_ANGLE = 256;
constexpr float RANK_BURST_SPEEDS[] = { -3.0f, -2.5f, -2.0f, -1.5f, -1.0f };
constexpr int RANK_BURST_LIFETIME_SECONDS = 4;

constexpr int NEUTRALIZED_BOSS_CLASS = 3;   // bullets of this class are stopped, whatever the mode
constexpr int UNHARMED_BOSS_CLASS = 2;
constexpr int DOOM_HARMED_BOSS_CLASS = 1;
constexpr int ITEM_KIND_1 = 1;
constexpr int RANK_RING_COMBO_COST = 6;
constexpr int RANK_RING_SCORE_FACTOR = 10;
constexpr int DOOM_RING_SCORE = 2000;
constexpr double RING_GROWTH_FALL = 0.08;
constexpr double RING_SHRINK_FALL = 0.02;

const char *const GAME_OVER_MUSIC = "mod/gameover.xm";

// ---- Movement ----

void bank (int state, int act)
{
    if (gPlayerState == state)
        return;
    startPlayerAnimation (act);
    gPlayerState = state;
}

// ---- Terrain ----

bool anyBlastRingRunning ()
{
    for (const BlastRing &ring : gBlastRings)
        if (ring.state != BLAST_RING_FREE)
            return true;
    return false;
}

// The map cell under (x, y) seen at depth z on the layer, or -1 outside the map.
long long layerCellAt (const TileLayer &layer, float x, float y, float z)
{
    if (layer.tileSize <= 0 || layer.columns <= 0)
        return -1;
    const float divisor = perspectiveDivisor (256 - z);
    long long px = saturateToInt ((x + layer.xPos) * 256 / divisor + 140);
    // Moves px by one wrap width at most: 400 on a layer 384 wide becomes 16.
    if (layer.xPos != 0 && layer.wrapWidth > 0)
    {
        if (px >= layer.wrapWidth)
            px -= layer.wrapWidth;
        else if (px < 0)
            px += layer.wrapWidth;
    }
    const long long py = saturateToInt (y * 256 / divisor + 150 - layer.yPos);
    // Rows count upward from the bottom of the view, hence the subtraction. With 32-pixel tiles,
    // 12 columns, 10 visible rows and current row 5, the point (70, 100) gives 2 + (10 - 3 + 5) *
    // 12 = 146.
    const long long cell = px / layer.tileSize + (layer.visibleRows - py / layer.tileSize + layer.currentRow) * layer.columns;
    if (cell < 0 || cell >= (long long) layer.columns * layer.rows)
        return -1;
    return cell;
}

void hitArmour (int cost)
{
    gPlayerArmour -= cost;
    // When the armour is used up neither flash nor sample starts here; checkArmour() handles that
    // case.
    if (gPlayerArmour > 0)
    {
        gArmourHitTimer = ARMOUR_HIT_STEPS;
        playPlayerSample (ARMOUR_HIT_SAMPLE_WORD);
    }
}

void checkPlayerTerrain ()
{
    // Starts from no shadow at each step. Where several layers qualify, the one with the highest
    // index keeps it.
    gPlayerShadowLayer = NO_SHADOW_LAYER;
    for (int index = 0; index < MAX_TILE_LAYERS; index++)
    {
        const TileLayer &layer = gTileLayers[index];
        if (layer.active != LAYER_ACTIVE)
            continue;
        // Terrain counts only while the ship's depth lies within the layer's thickness. A blinking
        // ship, an interlude and the start of a boss rush are exempt. Each solid layer met takes
        // its own 2 armour.
        if (layer.depthFar <= gPlayerZ && gPlayerZ <= layer.depth && gPlayerBlink == 0 && gInterlude == 0
            && gBossRushStart == 0)
        {
            // The ship's centre is at (+12, +16) from its position; taken from the view centre
            // (140, 150) that leaves -128 and -134.
            const long long cell = layerCellAt (layer, gPlayerX - 128, gPlayerY - 134, gPlayerZ);
            if (cell >= 0 && layerCellIsSolid (layer, cell))
                hitArmour (TERRAIN_ARMOUR_COST);
        }
        if (gPlayerZ >= layer.depth && layer.shadowMode != SHADOWS_NONE)
        {
            long long cell = layerCellAt (layer, gPlayerX - 140, gPlayerY - 150, (float) layer.depth);
            // Outside the map the first cell stands in, so layerCellIsFilled() gets a valid index.
            if (cell < 0)
                cell = 0;
            if (layer.shadowMode == SHADOWS_WHOLE_LAYER || layerCellIsFilled (layer, cell))
                gPlayerShadowLayer = index;
        }
    }
}

// ---- Death, respawn and game over ----

void fireRankBurst ()
{
    const int lifetime = RANK_BURST_LIFETIME_SECONDS * gFps;
    // Both ends are included, so 65 angles at 5 speeds make 325 attempts. A negative result from
    // the spawn means there is no slot to give a lifetime.
    for (int angle = 0; angle <= RANK_BURST_LAST_ANGLE; angle += RANK_BURST_ANGLE_STEP)
        for (float speed : RANK_BURST_SPEEDS)
        {
            const int shot = spawnTurnedPlayerShot (gFanShotType, gPlayerX + 9, gPlayerY - 3, speed, (float) angle);
            if (shot >= 0)
                gThings[shot].lifetime = lifetime;
        }
}

// Called by checkArmour() when nothing is left to save the ship. It stops firing and the rings,
// takes a life and starts the count in gLevelState that leads to a respawn or the end of the game.
void destroyShip ()
{
    gPlayerActLength = NEVER;
    gPlayerState = PLAYER_DESTROYED;
    gPlayerArmour = -1;
    gFireCountdown = 0;
    gFireHoldCount = 0;
    gAutofireLatch = 0;
    gShieldLatch = 0;
    for (BlastRing &ring : gBlastRings)
        ring.state = BLAST_RING_FREE;

    const int32_t *words = gPlayDefs[1].words;
    for (int burst = 0; burst < 2; burst++)
        spawnExplosionThings (saturateToInt (gPlayerX - 6), saturateToInt (gPlayerY - 1), saturateToInt (gPlayerZ),
                              words[DEATH_EXPLOSION_WORD], 0);
    spawnShrapnel (saturateToInt (gPlayerX + 12), saturateToInt (gPlayerY + 16), saturateToInt (gPlayerZ),
                   words[DEATH_SHRAPNEL_WORD], 0);
    playPlayerSample (DESTROYED_SAMPLE_WORD);

    // From 1, advanceLevelState() needs 99 further steps to reach 100.
    gLevelState = 1;
    // A count of exactly 100 lives is never reduced.
    if (gLives != LIVES_NEVER_LOST)
        gLives--;
    gPerfectBroken = 1;
    // Integer division: a combo of 10 drops to 2, and one below 4 is lost.
    if (gGameMode != GAME_MODE_DOOM)
        gCombo /= 4;
    if (gGameMode == GAME_MODE_RANK)
        fireRankBurst ();
    // Sets the death picture and an act length again, but advanceAnimation() does not move on
    // while the state is PLAYER_DESTROYED.
    startPlayerAnimation (DEATH_ACT);
    gOverdriveTimer = 0;
}

// Runs inside advanceLevelState(), ahead of the terrain and armour checks of the same step. Armour
// must therefore be full and the blink running on return, or the new ship could be hit or
// destroyed at once.
void respawnShip ()
{
    gPlayerArmour = PLAYER_FULL_ARMOUR;
    gPlayerBlink = RESPAWN_BLINK;
    gLevelState = 0;
    gPlayerState = PLAYER_LEVEL;
    gShieldStock = RESPAWN_SHIELDS;
    if (gGameMode == GAME_MODE_RANK)
        gShieldStock = RANK_RESPAWN_SHIELDS;
    else if (gGameMode == GAME_MODE_DOOM)
    {
        gShieldStock = DOOM_RESPAWN_SHIELDS;
        gCombo = 0;
    }
    else if (gGameMode == GAME_MODE_MASSACRE)
        gCombo = 0;
    else if (gGameMode == GAME_MODE_CANCEL)
        gHoldFire = CANCEL_HOLD_FIRE_SECONDS * gFps;
    gMainShotCooldown = 0;
    gMainShotCount = 0;
    gPlayerY = RESPAWN_Y;
    for (WeaponSlot &slot : gWeaponSlots)
        slot.cooldown = 0;
}

void startGameOver ()
{
    gPaused = 0;
    gLevelState = GAME_OVER_LEVEL_STATE;
    // Read before stopDemo(), so that the later test still sees whether this was a playback. A
    // playback saves no high scores.
    const int playback = gDemoPlayback;
    if (playback || gDemoRecordState == DEMO_RECORDING_NAMED)
        stopDemo ();
    if (!playback)
        saveHighScores ();
    if (gBestScore > gScore)
        gScore = gBestScore;
    playMusic (GAME_OVER_MUSIC);
}

// No continue is ever offered (gContinues stays 0): the prompt ends the game.
void runContinuePrompt ()
{
    startGameOver ();
}

// Returns false when the step ends here.
bool advanceLevelState ()
{
    if (gLevelState > 0)
    {
        gLevelState++;
        if (gLevelState >= RESPAWN_LEVEL_STATE)
        {
            if (gLives > 0)
                respawnShip ();
            else
            {
                gPaused = 1;
                gLevelState = LEVEL_STATE_CONTINUE;
            }
        }
    }
    else if (gLevelState == LEVEL_STATE_CONTINUE)
    {
        runContinuePrompt ();
        return false;
    }
    else if (gLevelState <= GAME_OVER_LEVEL_STATE)
    {
        gLevelState--;
        if (gLevelState < LAST_GAME_OVER_LEVEL_STATE)
        {
            resetPaletteAndFrame ();
            // False makes updatePlayer() skip terrain, armour and rings for the rest of this step.
            gScreenRequest = gReturnToMenuHook ();
            return false;
        }
    }
    return true;
}

void checkArmour ()
{
    // A running blast ring protects the ship: armour used up meanwhile is filled again. Since the
    // rings are updated after this check, the protection covers the step in which the last one
    // ends.
    if (anyBlastRingRunning ())
    {
        if (gPlayerArmour <= 0)
            gPlayerArmour = PLAYER_FULL_ARMOUR;
        return;
    }
    if (gPlayerArmour > 0)
        return;
    // The refill here leaves gShieldStock as it is.
    if (gShieldStock > 0 && gSkill >= 0 && gSkill < AUTO_SHIELD_SKILLS)
        gPlayerArmour = PLAYER_FULL_ARMOUR;
    else if (gPlayerState != PLAYER_DESTROYED)
        destroyShip ();
}

// ---- Blast rings ----

void ringMeetsBullet (int slot, const Tdef &tdef)
{
    if (tdef.bossClass == NEUTRALIZED_BOSS_CLASS)
    {
        neutralizeBullet (slot);
        return;
    }
    switch (gGameMode)
    {
    case GAME_MODE_CANCEL:
        turnThingIntoItem (slot, ITEM_KIND_1);
        break;
    case GAME_MODE_RANK:
        // A shield combo of 25 shows and scores 250. At zero the tag is still spawned but nothing
        // is added.
        spawnScoreTag (slot, RANK_RING_SCORE_FACTOR * gRankShieldCombo);
        if (gRankShieldCombo > 0)
            addToScore ((int64_t) RANK_RING_SCORE_FACTOR * gRankShieldCombo);
        // The multiplier is set from the combo after the cost, so a combo of 4 falls to 0 and not
        // to -2 before it is used.
        gCombo -= RANK_RING_COMBO_COST;
        if (gCombo < 0)
            gCombo = 0;
        setRankMultiplierFromCombo ();
        destroyThing (slot);
        break;
    case GAME_MODE_DOOM:
        if (gInterlude > 0)
            destroyThing (slot);
        else
            turnThingIntoItem (slot, ITEM_KIND_1);
        addToScore (DOOM_RING_SCORE);
        spawnScoreTag (slot, DOOM_RING_SCORE);
        break;
    default:
        reflectBullet (slot);
        break;
    }
}

// Damage is dealt per ring and per step of contact, so a thing with 1 hit point lasts about five
// steps at 0.2. In Doom mode only class 1 loses hit points, although the others still flash.
void ringMeetsThing (int slot, const Tdef &tdef)
{
    Thing &thing = gThings[slot];
    if (gFrameParity)
        thing.hitFlash = 1;
    if (gGameMode == GAME_MODE_CANCEL)
        thing.hitPoints = thing.hitPoints - 0.4;
    else if (gGameMode == GAME_MODE_DOOM)
    {
        if (tdef.bossClass == DOOM_HARMED_BOSS_CLASS)
            thing.hitPoints = thing.hitPoints - 0.8;
    }
    else
        thing.hitPoints = thing.hitPoints - 0.2;
    if (thing.hitPoints <= 0)
    {
        killThingIfAlive (slot);
        if (tdef.notCounted == 0)
            gEnemiesDestroyed++;
    }
}

void sweepBlastRing (const BlastRing &ring)
{
    // The test uses the square around the ring and not the circle: radius 50 covers 100 by 100
    // pixels centred on the ship, so things near the corners are caught too.
    const int side = saturateToInt (2 * ring.radius);
    const int left = saturateToInt (gPlayerX + 12 - ring.radius);
    const int top = saturateToInt (gPlayerY + 16 - ring.radius);
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        // State, freezing and overlap are tested anew for each ring, so a thing under two rings
        // can be affected twice in one step.
        const Thing &thing = gThings[slot];
        if (thing.state != STATE_NORMAL || thing.frozen != 0)
            continue;
        const bool overlaps = rectsOverlap (left, top, saturateToInt (thing.x + thing.hitBoxX1),
                                            saturateToInt (thing.y + thing.hitBoxY1), side, side, thing.hitBoxWidth,
                                            thing.hitBoxHeight);
        if (!overlaps)
            continue;
        const Tdef &tdef = tdefOfThing (thing);
        if (tdef.enemyBullet != 0)
            ringMeetsBullet (slot, tdef);
        else if (thing.hittable != 0 && tdef.bossClass != UNHARMED_BOSS_CLASS)
            ringMeetsThing (slot, tdef);
    }
}

void updateBlastRings ()
{
    for (BlastRing &ring : gBlastRings)
    {
        if (ring.state == BLAST_RING_FREE)
            continue;
        // Applies per ring and step, so the combo collapses quickly: 100, 50, 25, 12.
        if (gGameMode == GAME_MODE_MASSACRE)
            gCombo /= 2;
        ring.radius += ring.growth;
        // Growth falls faster while positive than afterwards, so the ring opens quickly and closes
        // slowly. Starting from radius 0 with growth 4 it expands for about 50 steps and needs
        // about 100 to shrink away.
        ring.growth = ring.growth - (ring.growth > 0 ? RING_GROWTH_FALL : RING_SHRINK_FALL);
        if (ring.radius <= 0)
        {
            ring.state = BLAST_RING_FREE;
            continue;
        }
        sweepBlastRing (ring);
    }
}

// ---- The per-step update ----

void advanceAnimation ()
{
    // A length of NEVER holds the picture until another act is started from outside.
    if (gPlayerActLength == NEVER || gPlayerState == PLAYER_DESTROYED)
        return;
    gPlayerActTimer++;
    if (gPlayerActTimer < gPlayerActLength)
        return;
    startPlayerAnimation (gPlayerNextAct);
    // Back on the idle act, the state is levelled too, so that bank() accepts the next turn.
    if (gPlayerAct == gPlayerIdleAct && gPlayerState != PLAYER_LEVEL)
        gPlayerState = PLAYER_LEVEL;
}

// A template because the counters need not share a type. Values at or below zero are left alone.
template <typename T>
void countDown (T &counter)
{
    if (counter > 0)
        counter -= 1;
}

void countDownTimers ()
{
    if (gOverdriveTimer > 0)
    {
        gOverdriveTimer -= 1;
        // Sits inside the test for a running timer, so the sample plays once, on the step that
        // ends the overdrive.
        if (gOverdriveTimer <= 0)
            playPlayerSample (OVERDRIVE_END_SAMPLE_WORD);
    }
    gGrazeCount = 0;
    gHitboxColourCycle = (gHitboxColourCycle + 1) % HITBOX_COLOUR_STEPS;
    countDown (gArmourHitTimer);
    countDown (gMainShotCooldown);
    // Only the selected weapon cools down; the other slots keep their remaining time until they
    // are selected.
    if (gWeaponIndex >= 0 && gWeaponIndex < MAX_WEAPON_SLOTS)
        countDown (gWeaponSlots[gWeaponIndex].cooldown);
    countDown (gPlayerBlink);
    countDown (gHoldFire);
}

void updateChainTimer ()
{
    if (gGameMode != GAME_MODE_MASSACRE)
    {
        gChainTimer -= 2;
        if (gChainTimer < 0)
            gChainTimer = 0;
        return;
    }
    // In Massacre mode a full timer of 120 lasts 60 steps at skill 6, 40 at skill 5 and 30
    // otherwise. Once it is empty the combo loses 1 at every step until the timer is raised again.
    if (gChainTimer > MASSACRE_CHAIN_CAP)
        gChainTimer = MASSACRE_CHAIN_CAP;
    gChainTimer -= gSkill == 6 ? 2 : gSkill == 5 ? 3 : 4;
    if (gChainTimer <= 0)
    {
        gChainTimer = 0;
        if (gCombo > 0)
            gCombo--;
    }
}

void followWithCamera ()
{
    // Scrolls by about 0.3 of the ship's movement: the side limits 8 and 368 put the camera at 6
    // and 114, inside the clamp.
    gCameraX = clampToRange (saturateToInt (CAMERA_SCALE * (gPlayerX + 12)), 0, MAX_CAMERA_X);
}

void swingWeapon ()
{
    // Only slots 0 and 1 swing; their settings are in play definition records 4 and 5.
    if (gWeaponIndex < 0 || gWeaponIndex >= SWINGING_SLOTS)
        return;
    WeaponSlot &weapon = gWeaponSlots[gWeaponIndex];
    const int32_t *words = gPlayDefs[FIRST_WEAPON_RECORD + gWeaponIndex].words;
    const int limit = words[SWING_LIMIT_WORD];
    if (weapon.swingDirection == 0)
    {
        // The speed word is in tenths, so 20 turns the weapon by 2 per step. The angle is not
        // clamped at the limit: it may pass it by part of a step before the direction changes.
        weapon.swingAngle = weapon.swingAngle + words[SWING_SPEED_WORD] * 0.1;
        if (weapon.swingAngle >= limit)
            weapon.swingDirection = 1;
    }
    else
    {
        weapon.swingAngle = weapon.swingAngle - words[SWING_SPEED_WORD] * 0.1;
        if (weapon.swingAngle <= -limit)
            weapon.swingDirection = 0;
    }
}

void updateScrollSpeed ()
{
    if (gScrollSpeed < gScrollTarget)
    {
        // The rate is in hundredths per step. The clamp stops the speed from swinging back and
        // forth around its target.
        gScrollSpeed = gScrollSpeed + gScrollRate * 0.01;
        if (gScrollSpeed > gScrollTarget)
            gScrollSpeed = gScrollTarget;
    }
    else if (gScrollSpeed > gScrollTarget)
    {
        gScrollSpeed = gScrollSpeed - gScrollRate * 0.01;
        if (gScrollSpeed < gScrollTarget)
            gScrollSpeed = gScrollTarget;
    }
    for (int circle : EXHAUST_CIRCLES)
        gCircles[circle].size = saturateToInt (gBankCounter + 6 * gScrollSpeed);
}

}

// Applies the input flags for one step. Limits are tested before moving, so the ship can end up to
// one step beyond them. The firing code comes last and sees any flags changed here.
void movePlayer ()
{
    gBankCounter = 0;
    const bool vertical = gInputUp || gInputDown;
    const bool horizontal = gInputLeft || gInputRight;
    // Counts axes, not directions: up and down held together with left still gives the diagonal
    // speed.
    const float step = vertical && horizontal ? gShipSpeedDiagonal : gShipSpeedStraight;
    if (gInputUp && gPlayerY > MOVE_LIMIT_TOP)
    {
        gPlayerY -= step;
        gBankCounter = BANK_UP;
    }
    if (gInputDown && gPlayerY < MOVE_LIMIT_BOTTOM)
    {
        gPlayerY += step;
        gBankCounter = BANK_DOWN;
    }

    // Left wins when both sides are held.
    if (gInputLeft)
    {
        if (gPlayerX > MOVE_LIMIT_LEFT)
            gPlayerX -= step;
        bank (PLAYER_BANK_LEFT, gPlayerBankLeftAct);
    }
    else if (gInputRight)
    {
        if (gPlayerX < MOVE_LIMIT_RIGHT)
            gPlayerX += step;
        bank (PLAYER_BANK_RIGHT, gPlayerBankRightAct);
    }
    else
    {
        // The unbanking act is started from the state of the previous step, so it must come before
        // the state is levelled.
        if (gPlayerState == PLAYER_BANK_LEFT)
            startPlayerAnimation (gPlayerUnbankLeftAct);
        else if (gPlayerState == PLAYER_BANK_RIGHT)
            startPlayerAnimation (gPlayerUnbankRightAct);
        gPlayerState = PLAYER_LEVEL;
    }

    // With a shield in stock, spent armour is refilled and a shield press is forced before
    // updatePlayerFire() runs. Needs a skill below 2 and the first ring free.
    if (gBlastRings[0].state == BLAST_RING_FREE && gShieldStock > 0 && gPlayerArmour <= 0 && gSkill < AUTO_SHIELD_SKILLS)
    {
        gPlayerArmour = PLAYER_FULL_ARMOUR;
        gInputShield = 1;
    }
    // With a full gauge and automatic overdrive off, either fire input counts as both.
    if (gAutoOverdrive == 0 && gGameMode == GAME_MODE_ORIGINAL && gGrazeGauge == gGrazeGaugeMax
        && (gInputFire || gInputAutofire))
        gInputFire = gInputAutofire = 1;

    if (gLevelState == 0)
        updatePlayerFire ();
}

void startPlayerAnimation (int act)
{
    // An index out of range leaves the current act running.
    if (act < 0 || act >= MAX_PLAYER_ACTS)
        return;
    const Act &record = gPlayerActs[act];
    gPlayerActTimer = 0;
    gPlayerAct = act;
    gPlayerPicture = record.frame;
    gPlayerActLength = record.length;
    gPlayerFrameOffset[0] = record.offsetX;
    gPlayerFrameOffset[1] = record.offsetY;
    gPlayerNextAct = record.nextAct;
    // NEVER in this field means the record carries no circle positions, so the circles stay where
    // the earlier act put them.
    if (record.command == NEVER)
        return;
    const auto place = [] (int circle, int x, int y)
    {
        gCircles[circle].x = x;
        gCircles[circle].y = y;
    };
    // The command and its five parameters hold three x, y pairs relative to the ship. Circle 0
    // shares the last pair, one pixel to the right.
    place (3, record.command, record.param1);
    place (1, record.param2, record.param3);
    place (2, record.param4, record.param5);
    place (0, record.param4 + 1, record.param5);
}

// Grants at most two lives in a run: skill 0 earns them at 5 and 10 million points, skill 2 at 15
// and 30 million. A score that jumps past both marks gets the second life at the next call.
void checkExtends ()
{
    if (gSingleLevelRun || gBossRush)
        return;
    const int64_t step = ((int64_t) gSkill + 1) * 5000000;
    const bool first = gExtendsGiven == 0 && gScore >= step;
    const bool second = gExtendsGiven == 1 && gScore >= 2 * step;
    if (!first && !second)
        return;
    gLives++;
    gExtendsGiven++;
    playPlayerSample (EXTEND_SAMPLE_WORD);
}

// Timers run before advanceLevelState(), so a respawn keeps its full blink for the checks that
// follow. Terrain must precede checkArmour() for a hit to count in the same step.
void updatePlayer ()
{
    if (gTransitionType == TRANSITION_TIME_OUT)
        return;
    advanceAnimation ();
    countDownTimers ();
    updateChainTimer ();
    checkExtends ();
    followWithCamera ();
    swingWeapon ();
    if (gLevelState != LEVEL_STATE_CONTINUE)
        updateScrollSpeed ();
    if (!advanceLevelState ())
        return;
    checkPlayerTerrain ();
    checkArmour ();
    updateBlastRings ();
}
