// An independent model of one tick of link following (link modes, rotation
// modes, damage states), written from their rules alone: it includes no game
// header and links no game code. It writes the golden file that
// tests/engine/link_model_test.cpp holds the game's updateThingLink against.
//
// The world: a parent P in slot 200 that moves and turns over 120 ticks, a
// parent in slot 0 that moves the same way, a still parent Q in slot 350
// whose link divisor is 0, two moving anchors E (360) and D (361), and
// children from slot 201 up, one per link mode and rotation mode, plus
// children whose parent or anchors are absent. Each tick
// the movers take their new state, the children's hit flashes are cleared
// (as the per-thing timers do), scheduled hit points are set, and every
// child in slot order runs one tick of following with the frame counter at
// the tick's number. The children do not move by their own velocity: only
// the following is modelled.
//
// Readings of the rules:
// - the arithmetic of the modes is float, in the order written; the decimal
//   constants 0.93 (scroll drift) and 0.04 (the spring) are doubles, like
//   every decimal constant the rules do not call single-precision;
// - t = linkIndex / divisor is a float division; a divisor not above 0 or
//   not finite gives t = 0;
// - a parent or anchor slot that is free or outside the table is absent;
//   a mode that needs an absent one leaves the child as it is; a parent in
//   slot 0 runs the link mode but no flash and no rotation mode; rotation
//   mode 2 without a live chain end keeps the angle;
// - a damage check moves the state at most one step.
//
// Output:
//   scroll <speed>; player <x> <y> <z>
//   type <n> <scrollDrift> <linkRole> <linkAnchorX> <linkAnchorY>
//   linkdef <record> <rotationMode>
//   thing <slot> <type> <halfWidth> <halfHeight> <parent> <chainEnd> <chainEnd2>
//         <linkMode> <linkIndex> <linkDef> <hittable> <maxHitPoints> STATE
//   tick <n>
//   set <slot> STATE      the movers' new state
//   hp <slot> <value>     hit points set before the tick
//   <slot> STATE          each child after the tick
// STATE: x y z angle dx dy ddx ddy targetX targetY targetZ creationParam
//        rotatedVelocity hitFlash damageState damageBlink hitPoints
// Floats are printed %.9g, which reads back to the same float.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "model_math.h"

namespace {

struct State
{
    float x, y, z, angle, dx, dy, ddx, ddy, targetX, targetY, targetZ;
    int creationParam, rotatedVelocity, hitFlash, damageState, damageBlink;
    float hitPoints;
};

struct Obj
{
    int type, halfWidth, halfHeight, parent, chainEnd, chainEnd2, linkMode, linkIndex, linkDef, hittable;
    float maxHitPoints;
    State s;
};

struct TypeDef
{
    int scrollDrift, linkRole, anchorX, anchorY;
};

std::map<int, TypeDef> gTypes;
std::map<int, int> gRotationModes;   // link record -> rotation mode
std::map<int, Obj> gObjs;            // the live things by slot
float gScroll = 0.75f;
float gShipX = 150.25f, gShipY = 260.5f, gShipZ = 3;
unsigned gFrame;

Obj *liveAt (int slot)
{
    if (slot < 0 || slot >= 4096)
        return nullptr;
    auto it = gObjs.find (slot);
    return it == gObjs.end () ? nullptr : &it->second;
}

float chainShare (const Obj &child, const Obj &parent)
{
    float divisor = parent.s.targetZ;
    if (!(divisor > 0) || !std::isfinite (divisor))
        return 0;
    return (float) child.linkIndex / divisor;
}

void followLink (Obj &t)
{
    State &s = t.s;
    Obj *p = liveAt (t.parent);
    if (p || gTypes[t.type].linkRole == 2)
    {
        Obj *e = liveAt (t.chainEnd);
        Obj *d = liveAt (t.chainEnd2);
        switch (t.linkMode)
        {
        case 0:
        case 1:
            if (!p)
                break;
            s.dx = p->s.dx;
            s.dy = p->s.dy;
            s.ddx = p->s.ddx;
            s.ddy = p->s.ddy;
            s.targetX = p->s.targetX;
            s.targetY = p->s.targetY;
            s.creationParam = p->s.creationParam;
            s.rotatedVelocity = p->s.rotatedVelocity;
            if (gTypes[p->type].scrollDrift == 1 && gTypes[t.type].scrollDrift != 1)
                s.y = (float) (s.y + 0.93 * gScroll);
            if (gTypes[p->type].scrollDrift == 2 && gTypes[t.type].scrollDrift != 2)
                s.y = s.y + gScroll;
            break;
        case 2:
            if (!p)
                break;
            s.x = s.x + (p->s.x - s.targetX);
            s.y = s.y + (p->s.y - s.targetY);
            s.z = s.z + (p->s.z - s.targetZ);
            s.targetX = p->s.x;
            s.targetY = p->s.y;
            s.targetZ = p->s.z;
            break;
        case 4:
        {
            if (!p || !e)
                break;
            float share = chainShare (t, *p);
            float rest = 1 - share;
            turnPoint ((float) gTypes[p->type].anchorX, (float) gTypes[p->type].anchorY, p->s.angle);
            int ax = (int) truncated (gTurnedX), ay = (int) truncated (gTurnedY);
            turnPoint ((float) gTypes[e->type].anchorX, (float) gTypes[e->type].anchorY, e->s.angle);
            float bx = gTurnedX, by = gTurnedY;
            s.x = (p->s.x + ax) * rest + (e->s.x + bx) * share;
            s.y = (p->s.y + ay) * rest + (e->s.y + by) * share;
            s.z = p->s.z * rest + e->s.z * share;
            break;
        }
        case 5:
            if (!e)
                break;
            s.x = e->s.x;
            s.y = e->s.y;
            s.z = e->s.z;
            s.angle = e->s.angle;
            break;
        case 6:
        case 8:
        {
            if (!p || !e || !d)
                break;
            float share = chainShare (t, *p);
            float rest = 1 - share;
            float mx = p->s.x * rest + e->s.x * share;
            float my = p->s.y * rest + e->s.y * share;
            float mz = p->s.z * rest + e->s.z * share;
            s.x = mx * rest + d->s.x * share;
            s.y = my * rest + d->s.y * share;
            s.z = mz * rest + d->s.z * share;
            s.angle = d->s.angle * share + s.angle * rest;
            break;
        }
        case 7:
            if (!p)
                break;
            if (p->s.x + p->halfWidth < s.x + t.halfWidth)
                s.dx = (float) (s.dx - 0.04);
            else
                s.dx = (float) (s.dx + 0.04);
            if (s.y + t.halfHeight <= p->s.y + p->halfHeight)
                s.dy = (float) (s.dy + 0.04);
            else
                s.dy = (float) (s.dy - 0.04);
            s.dx = s.dx < -3 ? -3 : s.dx > 3 ? 3 : s.dx;
            s.dy = s.dy < -3 ? -3 : s.dy > 3 ? 3 : s.dy;
            break;
        case 9:
        case 10:
            if (!p)
                break;
            turnPoint (s.targetX - p->halfWidth, s.targetY - p->halfHeight, p->s.angle);
            s.x = p->s.x + p->halfWidth + gTurnedX - t.halfWidth;
            s.y = p->s.y + p->halfHeight + gTurnedY - t.halfHeight;
            break;
        case 999:
            s.x = gShipX + 12 - t.halfWidth;
            s.y = gShipY + 16 - t.halfHeight;
            s.z = gShipZ;
            break;
        default:
            break;
        }
        // Flashes and rotation modes need a parent in 1..4,095: slot 0 runs
        // only the link mode.
        if (p && t.parent >= 1)
        {
            if (p->s.hitFlash == 1 && t.hittable == 0)
                s.hitFlash = 1;
            switch (gRotationModes[t.linkDef])
            {
            case 1:
            case 889: s.angle = p->s.angle; break;
            case 2:
                if (Obj *end = liveAt (t.chainEnd))
                    s.angle = end->s.angle;
                break;
            case 3: s.z = p->s.z; break;
            case 4: s.angle = p->s.angle; s.z = p->s.z; break;
            case 5: s.angle = p->s.angle + 64; break;
            case 6: s.angle = p->s.angle + 128; break;
            case 7: s.angle = p->s.angle - 64; break;
            default: break;
            }
        }
    }
    // Damage states, parent or not.
    if (s.damageState != 0)
    {
        s.damageBlink += 1;
        if (s.damageState == 1 && s.damageBlink % 32 == 0)
            s.hitFlash = 1;
        if (s.damageState == 2 && s.damageBlink % 22 == 0)
            s.hitFlash = 1;
    }
    if (gFrame % 6 == 0)
    {
        if (s.damageState == 0 && s.hitPoints <= 0.5 * t.maxHitPoints)
            s.damageState = 1;
        else if (s.damageState == 1 && s.hitPoints <= 0.25 * t.maxHitPoints)
            s.damageState = 2;
    }
}

void printState (FILE *out, const State &s)
{
    std::fprintf (out, " %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d %d %d %d %.9g\n", s.x, s.y, s.z,
                  s.angle, s.dx, s.dy, s.ddx, s.ddy, s.targetX, s.targetY, s.targetZ, s.creationParam,
                  s.rotatedVelocity, s.hitFlash, s.damageState, s.damageBlink, s.hitPoints);
}

constexpr int ZERO = 0, P = 200, Q = 350, E = 360, D = 361;
constexpr int PARENT_TYPE = 10, CHILD_TYPE = 11, FULL_DRIFT_TYPE = 12, SLOW_DRIFT_TYPE = 13, ORPHAN_TYPE = 14,
              ANCHOR_TYPE = 15;
constexpr int FREE_SLOT = 398;

// The movers at tick n.
State parentAt (int n, const State &before)
{
    State s = before;
    s.angle = before.angle + 3.5f;
    s.dx = 1.5f - 0.025f * (float) n;
    s.dy = n > 60 ? -0.75f : 0.5f;
    s.x = before.x + s.dx;
    s.y = before.y + s.dy;
    s.z = 2 + 0.1f * (float) n;
    s.ddx = 0.01f * (float) (n % 7);
    s.ddy = -0.02f;
    s.targetX = 50 + (float) n;
    s.targetY = 60 - (float) n;
    s.creationParam = n > 60;
    s.rotatedVelocity = n > 80;
    s.hitFlash = n % 10 == 0;
    return s;
}

State endAt (int n, const State &before)
{
    State s = before;
    s.x = 260 - (float) n;
    s.y = 40 + 0.5f * (float) n;
    s.z = -1 + 0.05f * (float) n;
    s.angle = 200 - 2 * (float) n;
    return s;
}

State farAt (int n, const State &before)
{
    State s = before;
    s.x = 60 + 0.75f * (float) n;
    s.y = 150 - 0.25f * (float) n;
    s.angle = 10 + 1.25f * (float) n;
    return s;
}

State restingState (float x, float y, float z, float angle)
{
    State s {};
    s.x = x;
    s.y = y;
    s.z = z;
    s.angle = angle;
    s.hitPoints = 10;
    return s;
}

int gNextChild = 201;
int gNextRecord = 1;

int recordFor (int rotationMode)
{
    for (const auto &[record, mode] : gRotationModes)
        if (mode == rotationMode)
            return record;
    gRotationModes[gNextRecord] = rotationMode;
    return gNextRecord++;
}

// A child as its link set it up: the mode's memory filled from its parent.
int addChild (int type, int linkMode, int rotationMode, int linkIndex, int parent, int chainEnd, int chainEnd2)
{
    int slot = gNextChild++;
    int i = slot - 201;
    Obj o {};
    o.type = type;
    o.halfWidth = 5;
    o.halfHeight = 7;
    o.parent = parent;
    o.chainEnd = chainEnd;
    o.chainEnd2 = chainEnd2;
    o.linkMode = linkMode;
    o.linkIndex = linkIndex;
    o.linkDef = recordFor (rotationMode);
    o.hittable = i % 2;
    o.maxHitPoints = 10;
    o.s = restingState (90 + 3 * (float) i, 110 + 2 * (float) i, 1, 20 + (float) i);
    o.s.dx = 0.2f;
    o.s.dy = -0.1f;
    if (Obj *p = liveAt (parent))
    {
        if (linkMode == 2)
        {
            o.s.targetX = p->s.x;
            o.s.targetY = p->s.y;
            o.s.targetZ = p->s.z;
        }
        if (linkMode == 9 || linkMode == 10)
        {
            o.s.targetX = o.s.x + o.halfWidth - p->s.x;
            o.s.targetY = o.s.y + o.halfHeight - p->s.y;
        }
        if (linkMode == 0 || linkMode == 1)
        {
            o.s.dx = p->s.dx;
            o.s.dy = p->s.dy;
        }
    }
    gObjs[slot] = o;
    return slot;
}

}

int main (int argc, char **argv)
{
    FILE *out = stdout;
    if (argc > 1 && !(out = std::fopen (argv[1], "w")))
    {
        std::perror (argv[1]);
        return 1;
    }
    gTypes[PARENT_TYPE] = { 1, 0, 6, -4 };
    gTypes[CHILD_TYPE] = { 0, 0, 3, 2 };
    gTypes[FULL_DRIFT_TYPE] = { 2, 0, 3, 2 };
    gTypes[SLOW_DRIFT_TYPE] = { 1, 0, 3, 2 };
    gTypes[ORPHAN_TYPE] = { 0, 2, 3, 2 };
    gTypes[ANCHOR_TYPE] = { 0, 0, 5, 7 };

    Obj parent {};
    parent.type = PARENT_TYPE;
    parent.halfWidth = 16;
    parent.halfHeight = 12;
    parent.parent = parent.chainEnd = parent.chainEnd2 = -1;
    parent.hittable = 1;
    parent.maxHitPoints = 10;
    parent.s = restingState (100, 80, 2, 10);
    parent.s.dx = 1.5f;
    parent.s.dy = 0.5f;
    parent.s.targetZ = 4;   // the first record's count + 1: the chain divisor
    gObjs[P] = parent;
    Obj still = parent;
    still.s = restingState (180, 200, 4, 30);
    still.s.targetZ = 0;
    gObjs[Q] = still;
    Obj end = parent;
    end.type = ANCHOR_TYPE;
    end.halfWidth = 6;
    end.halfHeight = 6;
    end.s = restingState (260, 40, -1, 200);
    end.s.targetZ = 0;
    gObjs[E] = end;
    Obj far = end;
    far.s = restingState (60, 150, 5, 10);
    gObjs[D] = far;
    // A moving parent in slot 0.
    Obj first = parent;
    first.s = restingState (40, 30, 1, 50);
    first.s.targetZ = 3;
    gObjs[ZERO] = first;

    // Every link mode without a rotation mode.
    const int linkModes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999, 12 };
    for (int mode : linkModes)
        addChild (CHILD_TYPE, mode, 0, mode == 4 ? 1 : mode == 8 ? 3 : 2, P, E, D);
    // Scroll drift of modes 0 and 1: the child's own drift against its parent's.
    addChild (FULL_DRIFT_TYPE, 0, 0, 0, P, E, D);
    addChild (SLOW_DRIFT_TYPE, 1, 0, 0, P, E, D);
    // The chain ends and the middle of a chain.
    addChild (CHILD_TYPE, 4, 0, 0, P, E, D);
    addChild (CHILD_TYPE, 4, 0, 3, P, E, D);
    addChild (CHILD_TYPE, 6, 0, 0, P, E, D);
    // Every rotation mode on a child that does not move and on one between
    // anchors.
    const int rotationModes[] = { 1, 2, 3, 4, 5, 6, 7, 888, 889, 11 };
    for (int rotation : rotationModes)
        addChild (CHILD_TYPE, 3, rotation, 0, P, E, D);
    for (int rotation : rotationModes)
        addChild (CHILD_TYPE, 6, rotation, 2, P, E, D);
    // A divisor of 0: t = 0.
    addChild (CHILD_TYPE, 4, 0, 2, Q, E, D);
    addChild (CHILD_TYPE, 8, 1, 2, Q, E, D);
    // No parent: plain children skip the modes; parentless types run those
    // that need no parent.
    addChild (CHILD_TYPE, 0, 1, 0, -1, E, D);
    addChild (CHILD_TYPE, 5, 0, 0, -1, E, D);
    for (int mode : { 0, 2, 3, 4, 5, 7, 9, 999 })
        addChild (ORPHAN_TYPE, mode, 1, 1, -1, E, D);
    // Absent parents and anchors: a free slot and -1.
    addChild (CHILD_TYPE, 9, 1, 0, FREE_SLOT, E, D);
    addChild (CHILD_TYPE, 4, 0, 1, P, -1, D);
    addChild (CHILD_TYPE, 5, 0, 0, P, FREE_SLOT + 1, D);
    addChild (CHILD_TYPE, 6, 0, 1, P, E, -1);
    addChild (CHILD_TYPE, 3, 2, 0, P, -1, D);
    addChild (CHILD_TYPE, 3, 2, 0, P, 5000, D);
    // Children of slot 0: the link modes run, flashes and rotation modes not.
    const int zeroModes[][2] = { { 0, 1 }, { 2, 4 }, { 4, 5 }, { 7, 1 }, { 9, 1 }, { 3, 4 } };
    for (const auto &[mode, rotation] : zeroModes)
        addChild (CHILD_TYPE, mode, rotation, 1, ZERO, E, D);
    // A mode-5 child trailing the next child, which follows first.
    int trailing = gNextChild;
    addChild (CHILD_TYPE, 5, 0, 0, P, trailing + 1, D);
    addChild (CHILD_TYPE, 9, 0, 0, P, E, D);
    // Damage states: hit points lowered past a half, then a quarter; and a
    // kill from full hit points.
    int hurt = addChild (CHILD_TYPE, 3, 0, 0, P, E, D);
    int killed = addChild (CHILD_TYPE, 7, 0, 0, P, E, D);
    int lastChild = gNextChild - 1;
    if (lastChild >= Q)
        return 1;

    std::fprintf (out, "# One tick of link following by the independent model (tests/models/link_model.cpp).\n");
    std::fprintf (out, "scroll %.9g\nplayer %.9g %.9g %.9g\n", gScroll, gShipX, gShipY, gShipZ);
    for (const auto &[n, t] : gTypes)
        std::fprintf (out, "type %d %d %d %d %d\n", n, t.scrollDrift, t.linkRole, t.anchorX, t.anchorY);
    for (const auto &[record, mode] : gRotationModes)
        std::fprintf (out, "linkdef %d %d\n", record, mode);
    for (const auto &[slot, o] : gObjs)
    {
        std::fprintf (out, "thing %d %d %d %d %d %d %d %d %d %d %d %.9g", slot, o.type, o.halfWidth, o.halfHeight,
                      o.parent, o.chainEnd, o.chainEnd2, o.linkMode, o.linkIndex, o.linkDef, o.hittable,
                      o.maxHitPoints);
        printState (out, o.s);
    }
    for (int n = 1; n <= 120; n++)
    {
        gFrame = (unsigned) n;
        std::fprintf (out, "tick %d\n", n);
        gObjs[ZERO].s = parentAt (n, gObjs[ZERO].s);
        gObjs[P].s = parentAt (n, gObjs[P].s);
        gObjs[E].s = endAt (n, gObjs[E].s);
        gObjs[D].s = farAt (n, gObjs[D].s);
        for (int slot : { ZERO, P, E, D })
        {
            std::fprintf (out, "set %d", slot);
            printState (out, gObjs[slot].s);
        }
        auto setHitPoints = [&] (int slot, float hp) {
            gObjs[slot].s.hitPoints = hp;
            std::fprintf (out, "hp %d %.9g\n", slot, hp);
        };
        if (n == 10)
            setHitPoints (hurt, 4);
        if (n == 40)
            setHitPoints (hurt, 2);
        if (n == 25)
            setHitPoints (killed, -999);
        for (int slot = 201; slot <= lastChild; slot++)
            gObjs[slot].s.hitFlash = 0;
        for (int slot = 201; slot <= lastChild; slot++)
        {
            followLink (gObjs[slot]);
            std::fprintf (out, "%d", slot);
            printState (out, gObjs[slot].s);
        }
    }
    if (out != stdout)
        std::fclose (out);
    return 0;
}
