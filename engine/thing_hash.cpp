// The logic hash, one record field at a time.
#include "engine/thing_hash.h"

#include <bit>
#include <cstddef>
#include <functional>

#include "common/definitions.h"
#include "common/random_table.h"
#include "common/stage.h"

// A field added to either record must be added to its hash below as well.
static_assert (offsetof (Thing, tdef) == 80 * sizeof (int32_t)
               && sizeof (Thing) == offsetof (Thing, tdef) + 2 * sizeof (Tdef *));
// hashCircle feeds fifteen integers and two floats, which makes these 17 words.
static_assert (sizeof (Circle) == 17 * sizeof (int32_t));

namespace {

// The standard 64-bit FNV prime; another value would change every hash.
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// The cast wraps modulo 2^32, so -1 goes in as four 0xff bytes.
uint64_t hashInt (uint64_t hash, int32_t value)
{
    return hashWord (hash, (uint32_t) value);
}

// Two floats that compare equal can still differ here: 0.0f and -0.0f have different bits.
uint64_t hashFloat (uint64_t hash, float value)
{
    return hashWord (hash, std::bit_cast<uint32_t> (value));
}

// std::less gives a total order even for pointers into unrelated arrays, where a plain < has no
// specified result. The one-past-the-end address counts as outside, so `&table[5]` gives 5 and
// `table + size` gives -1.
template <typename Record>
int32_t indexInTable (const Record *record, const Record *table, int size)
{
    std::less<const Record *> before;
    if (record == nullptr || before (record, table) || !before (record, table + size))
        return -1;
    // Subtracting is defined only within one array, so it has to follow the range test.
    return (int32_t) (record - table);
}

} // namespace

// The xor comes before the multiply, which is what makes this FNV-1a. The unsigned product wraps
// at 64 bits by design, and a zero word still changes the hash through the multiplications.
uint64_t hashWord (uint64_t hash, uint32_t value)
{
    // Shifting picks bytes by value, not by memory order, so 0x01020304 goes in as 04, 03, 02, 01
    // on any machine.
    for (int byte = 0; byte < 4; byte++)
        hash = (hash ^ ((value >> (8 * byte)) & 0xff)) * FNV_PRIME;
    return hash;
}

// The result depends on the order of the fields, so the groups below follow the record and are
// split where the type changes between float and integer. They add up to the 80 words before
// `tdef`.
uint64_t hashThing (uint64_t hash, const Thing &thing)
{
    const float floatsFirst[] = { thing.x, thing.y, thing.z, thing.dx, thing.dy, thing.dz, thing.ddx,
                                  thing.ddy, thing.ddz, thing.targetX, thing.targetY, thing.targetZ,
                                  thing.maxSpeed, thing.angle, thing.spin, thing.spinAccel, thing.hitPoints,
                                  thing.maxHitPoints };
    for (float value : floatsFirst)
        hash = hashFloat (hash, value);

    const int32_t timersAndBox[] = { thing.state, thing.type, thing.frame, thing.spriteOffsetX,
                                     thing.spriteOffsetY, thing.hitBoxX1, thing.hitBoxY1, thing.hitBoxX2,
                                     thing.hitBoxY2, thing.hitBoxWidth, thing.hitBoxHeight,
                                     thing.depthThickness, thing.halfWidth, thing.halfHeight, thing.lifetime,
                                     thing.actTicks, thing.actLength, thing.act, thing.nextAct,
                                     thing.fireTimer, thing.fireDelay, thing.shot, thing.repeatCount,
                                     thing.chainShot, thing.cyclePause, thing.cycleShot, thing.speedDrift };
    for (int32_t value : timersAndBox)
        hash = hashInt (hash, value);

    // These two floats sit between integers, and an int32_t list could not take them without
    // narrowing.
    hash = hashFloat (hash, thing.angleDrift);
    hash = hashFloat (hash, thing.fireDelayCarry);

    const int32_t movesAndLinks[] = { thing.moveTimer, thing.moveTimeLimit, thing.nextMove, thing.parent,
                                      thing.chainEnd, thing.chainEnd2, thing.birthLink, thing.damageLink,
                                      thing.linkDef, thing.linkMode, thing.linkIndex, thing.owner,
                                      thing.targetThing, thing.extraSize };
    for (int32_t value : movesAndLinks)
        hash = hashInt (hash, value);
    for (int32_t circle : thing.circles)
        hash = hashInt (hash, circle);

    const int32_t flagsLast[] = { thing.proximityMove, thing.proximityRange, thing.group, thing.creationParam,
                                  thing.hitFlash, thing.damageBlink, thing.shadowLayer, thing.hittable,
                                  thing.terrainExplosion, thing.deathEvent, thing.damageState,
                                  thing.rotatedVelocity, thing.frozen };
    for (int32_t value : flagsLast)
        hash = hashInt (hash, value);

    // Addresses differ between runs, so the index stands in for the pointer. A null gives -1,
    // which stays distinct from record 0.
    hash = hashInt (hash, indexInTable (thing.tdef, gTdefs, MAX_TDEFS));
    return hashInt (hash, indexInTable (thing.tact, gTacts, MAX_TDEFS));
}

uint64_t hashCircle (uint64_t hash, const Circle &circle)
{
    const int32_t words[] = { circle.x, circle.y, circle.endX, circle.endY, circle.kind, circle.owner,
                              circle.slot, circle.translucent, circle.haloColour, circle.coreColour,
                              circle.size, circle.sizeStep, circle.timer, circle.flicker, circle.layer };
    for (int32_t word : words)
        hash = hashInt (hash, word);
    hash = hashFloat (hash, circle.angle);
    return hashFloat (hash, circle.spin);
}

uint64_t hashThingTable (uint64_t hash)
{
    // Free slots are hashed too, so values left behind in them count towards the result.
    for (const Thing &thing : gThings)
        hash = hashThing (hash, thing);
    for (uint8_t mark : gThingBusy)
        hash = hashWord (hash, mark);
    hash = hashInt (hash, gThingHighWater);
    return hashInt (hash, gBossThing);
}

// The hash is threaded through each call, so moving a step changes the value even for the same
// state.
uint64_t hashEngineState ()
{
    uint64_t hash = hashThingTable (LOGIC_HASH_SEED);
    for (const Circle &circle : gCircles)
        hash = hashCircle (hash, circle);
    for (int32_t value : gCycleVars)
        hash = hashInt (hash, value);
    hash = hashInt (hash, gRandCursorA);
    return hashInt (hash, gRandCursorC);
}
