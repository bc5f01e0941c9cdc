// Firing: a shot record sets up the shooter's cycle (next shot, delay,
// repeats, chain) by skill, tempo and mode, applies its side effects on the
// shooter, makes its bullets and may chain straight into the next record.
#include "engine/firing.h"

#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/demo_states.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/bullets.h"
#include "engine/links.h"
#include "engine/moves.h"
#include "engine/nesting_bound.h"
#include "engine/shrapnel.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/saturate.h"
#include "services/sound.h"

// ShotDef.nextShot codes (and any negative v, record 1000 - v).
constexpr int NEXT_SHOT_FOLLOWING = 888;
constexpr int NEXT_SHOT_SAME = -999;

// ShotDef.triggerGroup: 1 to 900 fire the group, from 901 its idle things.
constexpr int TRIGGER_IDLE_FROM = 901;
constexpr int TRIGGER_IDLE_BASE = 900;

// The highest sample a sound code plays (-127 to -1 play sample -v).
constexpr int LAST_SHOT_SAMPLE = 127;

constexpr int LAST_SKILL = 6;
constexpr int SKILL_EXPERT = 5;
constexpr int SKILL_MASTER = 6;
// Delays, boss repeat divisors and cycle pauses scale by skill 0 to 6.
constexpr int SKILL_SCALE[LAST_SKILL + 1] = { 10, 8, 6, 4, 2, 1, 1 };
constexpr double ENEMY_BULLET_DELAY_SCALE[LAST_SKILL + 1] = { 8, 6, 4, 2, 1.5, 1, 1 };

constexpr int RAISED_REPEATS_UP_TO = 6;   // repeat counts of 1 become 2 for records up to this many
constexpr float MIN_TEMPO = 0.25f;
constexpr float MAX_TEMPO = 3.75f;
constexpr double REPEAT_ROUND_UP = 0.625;    // a scaled repeat count rounds up from this fraction

namespace {

// One row of the tempo table: classes 1 to 9, then the early value of class
// 0 (0 where the level is never early).
constexpr int TEMPO_CLASSES = 9;
struct TempoRow
{
    float byClass[TEMPO_CLASSES];
    float early;
};

constexpr TempoRow TEMPO_LEVEL_2 = { { 0.85f, 1.05f, 0.95f, 1.0f, 0.95f, 1.15f, 1.1f, 1.55f, 0.75f }, 1.1f };
constexpr TempoRow TEMPO_LEVEL_2_BOSS = { { 0.9f, 1.1f, 1.0f, 1.0f, 1.0f, 1.2f, 1.1f, 1.6f, 0.8f }, 1.15f };
constexpr TempoRow TEMPO_LEVEL_10 = { { 0.75f, 0.95f, 0.85f, 1.0f, 0.85f, 1.05f, 1.1f, 1.45f, 0.65f }, 0.0f };
constexpr TempoRow TEMPO_LEVEL_10_BOSS = { { 0.7f, 0.9f, 0.8f, 1.0f, 0.8f, 1.0f, 1.1f, 1.4f, 0.6f }, 0.0f };
constexpr TempoRow TEMPO_LEVEL_3 = { { 1.025f, 1.225f, 1.125f, 1.0f, 1.125f, 1.325f, 1.1f, 1.725f, 0.925f }, 1.275f };
constexpr TempoRow TEMPO_LEVEL_3_BOSS = { { 1.0f, 1.2f, 1.1f, 1.0f, 1.1f, 1.3f, 1.1f, 1.7f, 0.9f }, 1.25f };
constexpr TempoRow TEMPO_LEVEL_5 = { { 1.15f, 1.35f, 1.25f, 1.0f, 1.25f, 1.45f, 1.1f, 1.85f, 1.05f }, 0.0f };
constexpr TempoRow TEMPO_LEVEL_7 = { { 1.05f, 1.25f, 1.15f, 1.0f, 1.15f, 1.35f, 1.1f, 1.75f, 0.95f }, 0.0f };
constexpr TempoRow TEMPO_OTHER = { { 1.0f, 1.2f, 1.1f, 1.0f, 1.1f, 1.3f, 1.1f, 1.7f, 0.9f }, 0.0f };
// The early value of the other levels' row, by level.
constexpr float TEMPO_EARLY_LEVEL_0 = 1.45f;
constexpr float TEMPO_EARLY_LEVEL_1 = 1.35f;

// Shot records fired since the outermost fireShot began.
int gVolleyShots;
int gFireShotDepth;

int skillColumn ()
{
    return clampToRange (gSkill, 0, LAST_SKILL);
}

bool isBossGrade (const Thing &thing)
{
    return tdefOfThing (thing).bossClass != 0;
}

bool isEnemyBullet (const Thing &thing)
{
    return tdefOfThing (thing).enemyBullet != 0;
}

bool playingOldDemo ()
{
    return gDemoPlayback == 1 && (gDemoVersion == DEMO_LETTER_G || gDemoVersion == DEMO_LETTER_H);
}

bool playingDemoG ()
{
    return gDemoPlayback == 1 && gDemoVersion == DEMO_LETTER_G;
}

// A negative shot code v names record 1000 - v (wrapping, not overflowing).
int32_t recordFromCode (int32_t code)
{
    return code < 0 ? (int32_t) (1000u - (uint32_t) code) : code;
}

const TempoRow &tempoRow (bool boss)
{
    switch (gLevelId)
    {
    case 2:
        return boss ? TEMPO_LEVEL_2_BOSS : TEMPO_LEVEL_2;
    case 10:
        return boss ? TEMPO_LEVEL_10_BOSS : TEMPO_LEVEL_10;
    case 3:
        return boss ? TEMPO_LEVEL_3_BOSS : TEMPO_LEVEL_3;
    case 5:
        return boss ? TEMPO_OTHER : TEMPO_LEVEL_5;
    case 7:
        return boss ? TEMPO_OTHER : TEMPO_LEVEL_7;
    default:
        return TEMPO_OTHER;
    }
}

float earlyTempo (const TempoRow &row)
{
    if (row.early != 0.0f)
        return row.early;
    if (gLevelId == 0)
        return TEMPO_EARLY_LEVEL_0;
    if (gLevelId == 1)
        return TEMPO_EARLY_LEVEL_1;
    // A level that is never early reads the class 1 value.
    return row.byClass[0];
}

float tableTempo (const Thing &shooter)
{
    const TempoRow &row = tempoRow (isBossGrade (shooter));
    int fireClass = tactOfThing (shooter).fireClass;
    if (fireClass == 0 && gEarlyLevel == 1 && !isEnemyBullet (shooter))
        return earlyTempo (row);
    if (fireClass < 1 || fireClass > TEMPO_CLASSES)
        return row.byClass[0];
    return row.byClass[fireClass - 1];
}

// Step 2: the following shot and the raw delay.
void setNextShot (Thing &shooter, const ShotDef &shot, int record)
{
    shooter.fireTimer = 0;
    shooter.fireDelay = shot.fireDelay;
    int next = shot.nextShot;
    if (next == NEXT_SHOT_FOLLOWING)
        next = record + 1;
    else if (next == NEXT_SHOT_SAME)
        next = record;
    shooter.shot = recordFromCode (next);
}

void scaleDelayBySkill (Thing &shooter)
{
    double scale = isEnemyBullet (shooter) ? ENEMY_BULLET_DELAY_SCALE[skillColumn ()] : SKILL_SCALE[skillColumn ()];
    shooter.fireDelay = saturateToInt (shooter.fireDelay * scale);
}

// The delay divided by T, its fraction carried to the following shots.
void scaleDelayByTempo (Thing &shooter, float t)
{
    if (t == 1.0f || shooter.fireDelay <= 0)
        return;
    float q = shooter.fireDelay / t;
    int k = saturateToInt (q);
    // The fraction of q, not q - k: past the int range k saturates, and
    // q - k would feed the carry loop more than it can ever count down.
    shooter.fireDelayCarry += q - std::trunc (q);
    while (shooter.fireDelayCarry >= 1)
    {
        q += 1;
        shooter.fireDelayCarry -= 1;
        k = saturateToInt (q);
    }
    shooter.fireDelay = k < 1 ? 1 : k;
}

// Step 9: a record with repeats starts a series when none runs.
void setRepeats (Thing &shooter, const ShotDef &shot, float t)
{
    int r = shot.repeatCount;
    if (r == 0)
        return;
    if (shooter.repeatCount != 0)
    {
        if (shooter.repeatCount < 0)
            shooter.repeatCount = 1;
        return;
    }
    int count = r;
    shooter.fireDelayCarry = 0.0f;
    if (isBossGrade (shooter))
    {
        count = r / SKILL_SCALE[skillColumn ()];
        if (count < 1)
            count = 1;
        if (count == 1 && r <= RAISED_REPEATS_UP_TO)
            count = 2;
    }
    if (t != 1.0f && count > 0)
    {
        float x = count * t;
        int whole = saturateToInt (x);
        if (x - std::trunc (x) >= REPEAT_ROUND_UP)
            whole = saturateToInt (x + 1);
        count = whole < 1 ? 1 : whole;
    }
    if (playingDemoG ())
    {
        if (count < 1)
            count = 1;
    }
    else if (count <= 1)
        count = r <= RAISED_REPEATS_UP_TO ? 2 : 1;
    shooter.repeatCount = count;
}

// Step 10: the chain and the pause at the cycle's end.
void setChainAndPause (Thing &shooter, const ShotDef &shot)
{
    if (shot.chainShot != 0)
    {
        shooter.chainShot = recordFromCode (shot.chainShot);
        shooter.cycleShot = shooter.chainShot;
    }
    if (shot.soundCode >= 1)
    {
        int64_t scale = isBossGrade (shooter) ? 1 : SKILL_SCALE[skillColumn ()];
        shooter.cyclePause = clampToInt (shot.soundCode * scale);
    }
}

// Step 11; 0 when the firing act took the shooter out of the table.
int startFiringAct (int slot)
{
    Thing &shooter = gThings[slot];
    int firingAct = tactOfThing (shooter).firingAct;
    if (firingAct <= 0 || shooter.state == STATE_FIRING)
        return 1;
    startAct (slot, firingAct);
    // An act that sets the state free leaves the slot free, not firing.
    if (shooter.state == STATE_FREE)
        return 0;
    shooter.state = STATE_FIRING;
    return 1;
}

void triggerGroup (int slot, int group)
{
    if (group == 0 || group == gThings[slot].group)
        return;
    for (int other = 0; other < gThingHighWater && other < MAX_THINGS; other++)
    {
        Thing &thing = gThings[other];
        if (thing.state == STATE_FREE)
            continue;
        if (group < 0)
        {
            if (thing.group == negatedCode (group))
                thing.fireDelay = NEVER;
        }
        else if (group < TRIGGER_IDLE_FROM)
        {
            if (thing.group == group)
                fireShot (other, thing.cycleShot);
        }
        else if (thing.group == group - TRIGGER_IDLE_BASE && thing.repeatCount == 0)
            fireShot (other, thing.cycleShot);
    }
}

void applyCircleCode (int slot, const ShotDef &shot)
{
    Thing &shooter = gThings[slot];
    int code = shot.circleCode;
    if (code > 0)
        attachCircles (slot, code);
    if (code >= 0 || code == CIRCLE_CODE_AT_OFFSET || code == CIRCLE_CODE_GROUP_80)
        return;
    if (code == CIRCLE_CODE_FLIP_SPIN)
    {
        for (int other = 0; other < gThingHighWater && other < MAX_THINGS; other++)
            if (gThings[other].state == STATE_NORMAL && gThings[other].group == BULLET_GROUP)
                gThings[other].spin = -gThings[other].spin;
        return;
    }
    int circle = findFreeCircle ();
    if (circle == 0 || !circleInRange (circle))
        return;
    attachCircles (slot, negatedCode (code));
    int x = shotOffset (shot.offsetX, shooter.halfWidth);
    if (shooter.creationParam == CREATION_MIRRORED)
        x = clampToInt ((int64_t) thingSpriteWidth (shooter) - x);
    gCircles[circle].x = x;
    gCircles[circle].y = shotOffset (shot.offsetY, shooter.halfHeight);
}

// A record word moved by a rewrite stops at the int range's ends.
void addToWord (int32_t &word, int step)
{
    word = clampToInt ((int64_t) word + step);
}

// The record codes of baseAngle that change the record itself.
void rewriteRecord (ShotDef &shot, const Thing &shooter)
{
    switch (shot.baseAngle)
    {
    case 768:
        addToWord (shot.anchorY, 10);
        break;
    case -768:
        addToWord (shot.spin, -1);
        break;
    case -512:
        addToWord (shot.spin, 1);
        break;
    case -256:
        addToWord (shot.angleDrift, -1);
        break;
    case -258:
        addToWord (shot.angleDrift, -4);
        break;
    case -260:
        addToWord (shot.angleDrift, 6);
        break;
    case -262:
        addToWord (shot.angleDrift, 3);
        break;
    case -264:
        addToWord (shot.angleDrift, 12);
        break;
    case -254:
        if (shooter.repeatCount % 2 == 0)
            addToWord (shot.angleDrift, -1);
        break;
    default:
        break;
    }
}

// Step 12: the shot's effects on the shooter, in their order.
void applySideEffects (int slot, ShotDef &shot)
{
    triggerGroup (slot, shot.triggerGroup);
    Thing &shooter = gThings[slot];
    if (shot.shrapCode > 0)
        spawnShrapnel (saturateToInt (shooter.x + shooter.halfWidth), saturateToInt (shooter.y + shooter.halfHeight),
                       saturateToInt (shooter.z), shot.shrapCode, slot);
    else if (shot.shrapCode < 0)
        spawnLinks (slot, negatedCode (shot.shrapCode));
    applyCircleCode (slot, shot);
    if (shot.soundCode >= -LAST_SHOT_SAMPLE && shot.soundCode <= -1)
        playSound (-shot.soundCode, saturateToInt ((shooter.x + shooter.halfWidth - gPlayerX) * 0.25 + 128));
    if (shot.moveCode < 0)
        startMove (slot, negatedCode (shot.moveCode));
    rewriteRecord (shot, shooter);
}

// Steps 1 to 13 of one record; 0 when the shooter cannot fire it (dying,
// free, or freed by its firing act) or the record is out of range.
int fireOneRecord (int slot, int record)
{
    Thing &shooter = gThings[slot];
    if (shooter.state == STATE_DYING || shooter.state == STATE_FREE || !shotRecordInRange (record))
        return 0;
    ShotDef &shot = gShotDefs[record];
    setNextShot (shooter, shot, record);
    scaleDelayBySkill (shooter);
    float t = shotTempo (shooter, shot);
    scaleDelayByTempo (shooter, t);
    setRepeats (shooter, shot, t);
    setChainAndPause (shooter, shot);
    if (!startFiringAct (slot))
        return 0;
    applySideEffects (slot, shot);
    spawnShotBullets (slot, record);
    return 1;
}

void fireRecords (int slot, int record)
{
    for (int chained = 1;; chained++)
    {
        if (gVolleyShots >= MAX_VOLLEY_SHOTS)
        {
            // A chain the volley bound cuts ends as a bounded chain does;
            // with delay 0 left the shooter would never fire again.
            if (chained > 1)
                gThings[slot].fireDelay = 1;
            return;
        }
        gVolleyShots++;
        if (!fireOneRecord (slot, record))
            return;
        Thing &shooter = gThings[slot];
        if (shooter.fireDelay != 0)
            return;
        if (shooter.shot == 0 || shooter.shot == record || chained >= MAX_CHAINED_SHOTS)
        {
            shooter.fireDelay = 1;
            return;
        }
        record = shooter.shot;
    }
}

}

float shotTempo (const Thing &shooter, const ShotDef &shot)
{
    float t = tableTempo (shooter);
    // Each adjustment is one statement with a double constant, as the game
    // has always worked it out: demos replay on these exact values.
    switch (shot.tempoCode)
    {
    case 100:
        t = t - 0.4;
        break;
    case 101:
        t = t - 0.3;
        break;
    case 102:
        t = t - 0.2;
        break;
    case 103:
        t = t - 0.1;
        break;
    case 104:
        t = t + 0.1;
        break;
    case 105:
        t = t + 0.2;
        break;
    case 106:
        t = t + 0.3;
        break;
    case 107:
        t = t + 0.4;
        break;
    case 108:
        t = t + 0.15;
        break;
    default:
        break;
    }
    switch (gGameMode)
    {
    case GAME_MODE_DOOM:
        t = t + 0.15;
        break;
    case GAME_MODE_RANK:
        t = t + gRankMultiplier - 1.0;
        break;
    case GAME_MODE_MASSACRE:
        if (!isBossGrade (shooter))
            t = t - 0.5;
        break;
    case GAME_MODE_MANIAC:
        t = t - 0.45;
        break;
    default:
        break;
    }
    if (!isEnemyBullet (shooter))
    {
        if (gSkill == SKILL_MASTER)
        {
            if (playingOldDemo ())
                t = t + 0.3;
            else
                t = t + 0.25;
        }
        else if (gSkill == SKILL_EXPERT && playingOldDemo ())
            t = t - 0.1;
    }
    if (t < MIN_TEMPO)
        t = MIN_TEMPO;
    if (t > MAX_TEMPO)
        t = MAX_TEMPO;
    return t;
}

bool fireConditionHolds (int fireCondition, int repeats)
{
    int64_t r = repeats;
    switch (fireCondition)
    {
    case 0:
    case FIRE_CONDITION_FORCED:
        return true;
    case 1:
        return r % 2 != 0;
    case 2:
        return r % 3 != 0;
    case 3:
        return r % 3 == 0;
    default:
        if (fireCondition > 0)
            return r % fireCondition != 0;
        return r % -(int64_t) fireCondition == 0;
    }
}

void fireShot (int slot, int record)
{
    if (!thingSlotInRange (slot) || !enterEngineNesting ())
        return;
    if (gFireShotDepth++ == 0)
        gVolleyShots = 0;
    int previousMark = markThingBusy (slot);
    fireRecords (slot, record);
    restoreThingBusy (slot, previousMark);
    gFireShotDepth--;
    leaveEngineNesting ();
}
