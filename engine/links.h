// Link spawning: the children a link record makes around a parent thing.
#pragma once

#include "common/definitions.h"

// Records 1 to 255 can be spawned; record 0 never.
inline bool linkDefInRange (int record)
{
    return record >= 1 && record < MAX_LINK_DEFS;
}

// LinkDef.linkMode, kept in Thing.linkMode: how a child follows its parent
// (1 and 10 also let it outlive the parent, common/thing_codes.h).
enum LinkMode
{
    LINK_COPY_MOTION = 0,      // 0 and 1 copy the parent's motion
    LINK_RIGID = 2,            // moves with the parent
    LINK_OWN_MOTION = 3,
    LINK_CHAIN = 4,            // on the line between the parent's and the far end's anchors
    LINK_TRAIL = 5,            // takes its anchor's place a tick late
    LINK_SNAKE = 6,            // 6 and 8: between the parent, the far end and its anchor
    LINK_SPRING = 7,
    LINK_SNAKE_TOO = 8,
    LINK_TURNED_OFFSET = 9,    // 9 and 10 keep their offset turned by the parent's angle
    LINK_ON_SHIP = 999,
};

// Tdef.linkRole: children of the type get no parent, and run their link
// mode without one.
constexpr int LINK_ROLE_NO_PARENT = 2;

// LinkDef.rotationMode: applied every tick while the child has a parent.
enum LinkRotationMode
{
    ROTATE_WITH_PARENT = 1,
    ROTATE_WITH_CHAIN_END = 2,
    ROTATE_DEPTH_ONLY = 3,
    ROTATE_AND_DEPTH = 4,
    ROTATE_QUARTER_RIGHT = 5,
    ROTATE_HALF = 6,
    ROTATE_QUARTER_LEFT = 7,
    ROTATE_VELOCITY_ONLY = 888,        // the child's velocity is turned by its angle
    ROTATE_VELOCITY_AND_PARENT = 889,  // that, and the angle follows the parent's
};

// Spawns the children of `linkRecord` and of the records its `next` walk
// reaches, at most 255, each child's birth links before the next child.
// Nothing is spawned for a record out of 1 to 255, a first record of type
// 0, a free parent, an unmet condition, or past the engine's nesting bound.
void spawnLinks (int slot, int linkRecord);
