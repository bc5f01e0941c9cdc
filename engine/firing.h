// Firing: shot records, timing and chains.
#pragma once

#include <cstdint>

#include "common/definitions.h"
#include "common/things.h"
#include "services/saturate.h"

// Shot records 1 to 1,599 can be fired.
inline bool shotRecordInRange (int record)
{
    return record >= 1 && record < MAX_SHOT_DEFS;
}

// Fire condition 444 makes bullets where the other rules would drop them,
// without the skill speed factor.
constexpr int FIRE_CONDITION_FORCED = 444;

// ShotDef.offsetX and offsetY: the shooter's half width (height).
constexpr int SHOT_OFFSET_AT_CENTRE = 888;
// ShotDef.circleCode values the bullets read: placed at (offsetX, offsetY),
// or joining BULLET_GROUP, whose spin code -785 turns the other way.
constexpr int CIRCLE_CODE_AT_OFFSET = -777;
constexpr int CIRCLE_CODE_GROUP_80 = -780;
constexpr int CIRCLE_CODE_FLIP_SPIN = -785;
constexpr int BULLET_GROUP = 80;

inline int shotOffset (int offset, int half)
{
    return offset == SHOT_OFFSET_AT_CENTRE ? half : offset;
}

// A record's negative code -v as v, saturating instead of overflowing at
// the least int.
inline int negatedCode (int32_t value)
{
    return clampToInt (-(int64_t) value);
}

// A delay-0 chain follows at most this many records in one call; it then
// ends as a record naming itself does, with a fire delay of 1.
constexpr int MAX_CHAINED_SHOTS = 1600;
// Shot records one outermost call may fire, chains and trigger groups
// included: groups of several things that trigger each other would
// otherwise fan out past any time limit before the nesting bound stops them.
constexpr int MAX_VOLLEY_SHOTS = 65536;

// Fires shot record `shotRecord` from the shooter: its next shot, delay,
// repeats and chain, its side effects, its bullets, and at once the next
// record of a delay-0 chain. A dying or free shooter or a record outside 1
// to 1,599 does nothing. The shooter is busy for the whole call: a kill or
// destroy of it asked for meanwhile is carried out when the call returns.
void fireShot (int shooter, int shotRecord);

// The tempo factor T of one shot from this shooter: the level's table, the
// record's tempo code, the game mode and the skill, clamped to 0.25..3.75.
float shotTempo (const Thing &shooter, const ShotDef &shot);

// Whether the record's fire condition lets a shooter with `repeats` repeats
// left make bullets (condition 444 always does).
bool fireConditionHolds (int fireCondition, int repeats);
