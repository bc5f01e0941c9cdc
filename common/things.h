// The thing table and the records that live beside it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/definitions.h"

constexpr int MAX_THINGS = 4096;
constexpr int FIRST_RESERVED_THING = 4080;   // the last resort of allocThing
constexpr int MAX_CIRCLES = 512;
constexpr int FIRST_FREE_CIRCLE = 8;         // 0 to 7 are never handed out; 0 to 3 are the player's
constexpr int THING_CIRCLE_SLOTS = 6;

struct Thing
{
    float x;
    float y;
    float z;
    float dx;
    float dy;
    float dz;
    float ddx;              // above 0.8: homing on targetX with strength ddx - 0.8
    float ddy;
    float ddz;
    float targetX;
    float targetY;
    float targetZ;          // on a thing that spawned links, the link count + 1
    float maxSpeed;         // 0 = no limit
    float angle;            // 900, 901, 902 are the renderer's flip codes
    float spin;
    float spinAccel;
    float hitPoints;        // -999 once killed
    float maxHitPoints;
    int32_t state;          // -1 free, 0 normal, 1 dying, 2 firing, 3 hit
    int32_t type;
    int32_t frame;
    int32_t spriteOffsetX;
    int32_t spriteOffsetY;
    int32_t hitBoxX1;
    int32_t hitBoxY1;
    int32_t hitBoxX2;
    int32_t hitBoxY2;
    int32_t hitBoxWidth;
    int32_t hitBoxHeight;
    int32_t depthThickness;
    int32_t halfWidth;
    int32_t halfHeight;
    int32_t lifetime;       // 666 = unlimited
    int32_t actTicks;
    int32_t actLength;      // 666 = hold
    int32_t act;
    int32_t nextAct;        // 0 = destroy the thing when the act ends
    int32_t fireTimer;
    int32_t fireDelay;      // 666 = not firing
    int32_t shot;
    int32_t repeatCount;
    int32_t chainShot;
    int32_t cyclePause;     // 888 = 100 ticks, 999 = 64,000
    int32_t cycleShot;
    int32_t speedDrift;
    float angleDrift;
    float fireDelayCarry;
    int32_t moveTimer;
    int32_t moveTimeLimit;  // 666 = none
    int32_t nextMove;
    int32_t parent;
    int32_t chainEnd;
    int32_t chainEnd2;
    int32_t birthLink;
    int32_t damageLink;
    int32_t linkDef;
    int32_t linkMode;
    int32_t linkIndex;
    int32_t owner;
    int32_t targetThing;
    int32_t extraSize;
    int32_t circles[THING_CIRCLE_SLOTS];   // indices into gCircles, -1 empty
    int32_t proximityMove;
    int32_t proximityRange;
    int32_t group;
    int32_t creationParam;  // 1 = mirrored; score tags hold their negated points
    int32_t hitFlash;
    int32_t damageBlink;
    int32_t shadowLayer;    // 888 = still to be found, -1 = none
    int32_t hittable;
    int32_t terrainExplosion;
    int32_t deathEvent;
    int32_t damageState;
    int32_t rotatedVelocity;
    int32_t frozen;
    Tdef *tdef;
    Tact *tact;
};
// Records are cleared, copied and saved as bytes.
static_assert (std::is_trivially_copyable_v<Thing>);

// Circles fastened to things (and the player's own four).
// Circle.timer codes.
enum CircleTimer
{
    CIRCLE_TIMER_FREE = -1,
    CIRCLE_TIMER_PERMANENT = -2,
};

struct Circle
{
    int32_t x;
    int32_t y;
    int32_t endX;
    int32_t endY;
    int32_t kind;
    int32_t owner;
    int32_t slot;
    int32_t translucent;
    int32_t haloColour;
    int32_t coreColour;
    int32_t size;
    int32_t sizeStep;
    int32_t timer;          // a CircleTimer code, else ticks left
    int32_t flicker;
    int32_t layer;
    float angle;
    float spin;
};

struct DrawListEntry
{
    int32_t key;
    int32_t id;   // 0..4,095 things, 6,000 the player, 7,000..7,002 shrapnel, 8,000 + n tile layer n
};

extern Thing gThings[MAX_THINGS];
inline bool thingSlotInRange (int slot)
{
    return slot >= 0 && slot < MAX_THINGS;
}

// What the slot's own code is doing, with the kill or destroy held for it.
// Allocators skip any marked slot. Outside Thing so records stay plain byte
// copies.
//   own call   its firing runs (later its move or collision): a kill or
//              destroy asked for meanwhile is held and carried out, once,
//              when the call returns
//   ending     its kill or destroy runs: a further kill or destroy of it
//              does nothing, so link trees that name each other end
//   last step  its kill starts the death act and move: a kill does nothing,
//              a destroy is held until the kill is done
extern uint8_t gThingBusy[MAX_THINGS];
enum ThingBusy : uint8_t
{
    THING_IDLE = 0,
    THING_OWN_CALL = 1,
    THING_ENDING = 2,
    THING_LAST_STEP = 3,
    THING_BUSY_KIND = 0x0F,
    THING_HELD_KILL = 0x10,
    THING_HELD_DESTROY = 0x20,
};
extern int gThingHighWater;
extern int gThingsChanged;
extern int gBossThing;        // -1 none

extern Circle gCircles[MAX_CIRCLES];
inline bool circleInRange (int circle)
{
    return circle >= 0 && circle < MAX_CIRCLES;
}

extern DrawListEntry gDrawList[MAX_THINGS];
extern int gDrawCount;
