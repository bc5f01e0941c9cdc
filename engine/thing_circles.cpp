#include "engine/thing_circles.h"

#include <cstdint>

#include "common/definitions.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "services/saturate.h"

namespace {

constexpr int CIRCLE_AT_HALF_SIZE = 888;   // CircleDef.x, y: the thing's half width, half height
constexpr int FRAME_KEEPS_888 = 888;       // a thing of this frame keeps the 888 as the offset
constexpr int CIRCLE_DEF_PERMANENT = 888;  // CircleDef.timer

bool circleDefInRange (int record)
{
    return record >= 1 && record < MAX_CIRCLE_DEFS;
}

int firstEmptyCircleSlot (const Thing &thing)
{
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        if (thing.circles[i] == -1)
            return i;
    return -1;
}

int circleOffset (int word, const Thing &thing, int halfSize)
{
    return word == CIRCLE_AT_HALF_SIZE && thing.frame != FRAME_KEEPS_888 ? halfSize : word;
}

// A timer below 1 lives one tick: 0 or -1 would leave the record free, or
// counting below zero, while its owner's slot still names it.
int circleTimer (int ticks)
{
    if (ticks == CIRCLE_DEF_PERMANENT)
        return CIRCLE_TIMER_PERMANENT;
    return ticks < 1 ? 1 : ticks;
}

void setUpCircle (Circle &circle, const CircleDef &def, const Thing &thing)
{
    circle.x = circleOffset (def.x, thing, thing.halfWidth);
    circle.y = circleOffset (def.y, thing, thing.halfHeight);
    if (def.kind == CIRCLE_ORB)
    {
        circle.angle = 0.0f;
        circle.haloColour = def.haloColour;
        circle.coreColour = def.coreColour;
        circle.size = def.size;
    }
    else if (def.kind == CIRCLE_LINE)
    {
        circle.endX = def.haloColour;
        circle.endY = def.coreColour;
        circle.coreColour = def.size;
        circle.angle = (float) def.lineAngle;
        circle.spin = (float) (def.lineSpin * 0.1);
    }
    circle.timer = circleTimer (def.timer);
    circle.flicker = def.flicker;
    circle.layer = def.layer;
    circle.translucent = def.translucent;
    circle.sizeStep = saturateToInt (def.sizeStep * 0.1);
}

}

// Every pass takes one of the thing's six slots, so a chain that loops ends
// when they are full.
void attachCircles (int slot, int circleRecord)
{
    if (!thingSlotInRange (slot) || gThings[slot].state == STATE_FREE)
        return;
    Thing &thing = gThings[slot];
    int record = circleRecord;
    while (circleDefInRange (record))
    {
        int circleSlot = firstEmptyCircleSlot (thing);
        int index = findFreeCircle ();
        if (circleSlot == -1 || index == 0)
            return;
        const CircleDef &def = gCircleDefs[record];
        Circle &circle = gCircles[index];
        thing.circles[circleSlot] = index;
        circle.owner = slot;
        circle.slot = circleSlot;
        circle.kind = def.kind;
        setUpCircle (circle, def, thing);
        if (def.next == record)
            return;
        record = def.next;
    }
}

int findFreeCircle ()
{
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (gCircles[circle].timer == CIRCLE_TIMER_FREE)
            return circle;
    return 0;
}

// A record is let go only from the slot that still names it: an owner
// evicted and replaced may hold another record there.
void updateCircles ()
{
    for (int index = FIRST_FREE_CIRCLE; index < MAX_CIRCLES; index++)
    {
        Circle &circle = gCircles[index];
        if (circle.timer == CIRCLE_TIMER_FREE)
            continue;
        if (circle.timer > 1)
            circle.timer--;
        else if (circle.timer != CIRCLE_TIMER_PERMANENT)
        {
            circle.timer = CIRCLE_TIMER_FREE;
            if (thingSlotInRange (circle.owner) && circle.slot >= 0 && circle.slot < THING_CIRCLE_SLOTS
                && gThings[circle.owner].circles[circle.slot] == index)
                gThings[circle.owner].circles[circle.slot] = -1;
        }
        circle.size = clampToInt ((int64_t) circle.size + circle.sizeStep);
        if (circle.kind == CIRCLE_LINE)
            circle.angle += circle.spin;
    }
}
