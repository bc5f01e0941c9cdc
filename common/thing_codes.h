// The codes the thing engine compares against: thing states, the "never"
// value, hit-point codes, act commands, fire-cycle pauses, definition words
// with meaning by value, link modes, script rows the death row treats apart,
// and the draw-list ids.
#pragma once

// Thing states
constexpr int STATE_FREE = -1;     // the slot holds no thing
constexpr int STATE_NORMAL = 0;
constexpr int STATE_DYING = 1;     // playing its death act
constexpr int STATE_FIRING = 2;    // in its firing act
constexpr int STATE_HIT = 3;       // in its hit act

// The "never" of lifetime, actLength, fireDelay and moveTimeLimit.
constexpr int NEVER = 666;

// Thing.creationParam values that choose the act's hit box (others keep
// the thing's x pair).
constexpr int CREATION_PLAIN = 0;
constexpr int CREATION_MIRRORED = 1;

// Hit-point codes of createThing.
constexpr int HP_CODE_HUGE = 999;    // 900,000 hit points
constexpr int HP_CODE_TENTHS = 900;  // 900 to 998: tenths above 900

// Act commands (Act.command).
enum ActCommand
{
    ACT_NOTHING = 0,
    ACT_HP = 1,          // hit points = param1
    ACT_LONGER = 2,      // a counted act lasts param1 / 2 ticks longer
    ACT_JUMP = 3,        // after the stage's first one, jump to act param1
    ACT_LIFETIME = 4,    // lifetime = param1
    ACT_STATE = 5,       // state = param1, the act param1 / 2 ticks longer
    ACT_CIRCLES = 666,   // place circle slots 1 and 2 at the params' offsets
    ACT_END = 777,       // a dying thing is destroyed, a live one killed
};

// Act.move: 0 no move, this value stops the move timer, any other starts it.
constexpr int MOVE_STOP_TIMER = 999;

// Thing.cyclePause codes: the pause is 100 and 64,000 ticks.
constexpr int CYCLE_PAUSE_SHORT = 888;
constexpr int CYCLE_PAUSE_LONG = 999;

// Thing.shadowLayer: still to be found by the renderer (-1 is no shadow).
constexpr int SHADOW_LAYER_UNSET = 888;

// Tdef.collisionClass
enum CollisionClass
{
    COLLIDES_NOT = 0,
    COLLIDES_WITH_PLAYER = 1,
    COLLIDES_AS_PLAYER_SHOT = 2,
    COLLIDES_BOTH = 3,
};

// Tdef.scrollDrift
constexpr int SCROLL_DRIFT_SLOW = 1;   // y follows 0.93 of the scroll
constexpr int SCROLL_DRIFT_FULL = 2;   // y follows the whole scroll

// Tdef.fallsWhenDying: only this value makes a dying thing drift with the scroll.
constexpr int FALLS_WHEN_DYING = 1;

// Tdef.enemyBullet: only this value moves the draw key 8 to the front.
constexpr int ENEMY_BULLET_IN_FRONT = 1;

// Tdef.boundsMode of a decoration (the allocator's third pass).
constexpr int DECORATION_BOUNDS_MODE = 6;

// The type of the score tags, which hold their negated points in creationParam.
constexpr int SCORE_TAG_TYPE = 12;

// Thing.linkMode values whose children outlive their parent.
constexpr int LINK_MODE_FREE = 1;
constexpr int LINK_MODE_DETACHED = 10;
constexpr int LINK_MODE_NONE = -1;

// LinkDef.parentDiesWithChild: only this value kills the parent with a child.
constexpr int PARENT_DIES_WITH_CHILD = 1;

// Tdef.linkRole: destroyed together with a dying parent.
constexpr int LINK_ROLE_DIES_WITH_PARENT = 0;

// Level-script rows a death row runs apart.
constexpr int SCRIPT_SPAWN = 1;            // spawn row
constexpr int SCRIPT_GROUP_COMMAND = 41;   // its first argument names a group
constexpr int AT_DYING_THING = 999;        // a spawn row's x: at the dying thing's centre

// Draw-list ids beside the thing slots 0 to 4,095.
constexpr int PLAYER_DRAW_ID = 6000;
constexpr int SHRAPNEL_DRAW_ID = 7000;    // + layer 0, 1, 2
constexpr int TILE_LAYER_DRAW_ID = 8000;  // + layer number
