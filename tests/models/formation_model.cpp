// An independent model of the bullet formations, written from their rules
// alone: it includes no game header and links no game code. It writes the
// golden table that tests/engine/formation_golden_test.cpp holds the game's
// formation step against.
//
// The world of every run: the template bullet in slot 1000, copy 1 (its byte
// copy) in slot 1001, then n free slots 1002 ... 1001 + n; every other slot
// holds a thing no bullet search may take. A search takes the lowest free
// slot, so a copy destroyed by the row gives its slot to the next copy.
// The shooter has 3 repeats left and an angle drift of 5.5, its act's fire
// class is 1 and it is no enemy bullet; "early" runs on an early level,
// "late" on a later one.
//
// Readings of the rules:
// - speed factors (x f, x (fx, fy), recoil, the scaled vectors of 951, 960,
//   966 and 978, the 1.1 of the mirrored twins) multiply in double; turns,
//   shifts, radii, ring angles and the other constants (0.01, -0.5, 1/6,
//   0.0025, -0.002, 963's -dx / 60, the 0.5 and 0.7 of 955 and 982) are
//   floats and their sums and products float; every result is a float;
// - the ring angles of 911 and 912 are their listed decimals as floats,
//   those of the other rings k x step;
// - 932's maxSpeed is 0.4 (double) times the float sum |dx| + |dy|;
// - 959 reads the template's velocity from copy 1 before its turn (the two
//   are equal; the template is already destroyed);
// - 982's band is tested on the stored float against 0.7 as a float;
// - 972 gives the template its acceleration before any copy;
// - a copy put into an act (930, 931, 932, 947, 963) changes only its act
//   number here: the game's world gives those acts the template's act record
//   and no move.
//
// Output, one run after the other:
//   run <code> <template> <early|late|both> <free slots|all>
//   <slot> x y dx dy ddx ddy maxSpeed angle spin act type state
//   end
// for every bullet left, in slot order; floats as %.9g, which reads back to
// the same float. "all" is 40 free slots, more than any row asks for.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model_math.h"

namespace {

struct Bullet
{
    float x, y, dx, dy, ddx, ddy, maxSpeed, angle, spin;
    int act, type, state;
};

bool sameBullet (const Bullet &a, const Bullet &b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

constexpr int TEMPLATE_SLOT = 1000;
constexpr int COPY1_SLOT = 1001;

struct World
{
    std::map<int, Bullet> live;
    std::set<int> freeSlots;
    int spriteAngle;     // ShotDef.spriteAngle of the shot record
    float repeatCount;   // the shooter's repeats left
    float angleDrift;    // the shooter's angle drift
    bool earlyTwin;      // early level, fire class 1, shooter no enemy bullet
};

World *w;

Bullet &bulletAt (int slot) { return w->live.at (slot); }
Bullet &templ () { return bulletAt (TEMPLATE_SLOT); }

void destroyAt (int slot)
{
    w->live.erase (slot);
    w->freeSlots.insert (slot);
}

// A further copy: the lowest free slot filled with the template as it
// stands; nullptr when there is none (the row ends there).
Bullet *further ()
{
    if (w->freeSlots.empty ())
        return nullptr;
    int slot = *w->freeSlots.begin ();
    w->freeSlots.erase (w->freeSlots.begin ());
    return &(w->live[slot] = templ ());
}

#define FURTHER(c) Bullet *c = further (); if (!c) return

// The terms of the rows.
void spriteRule (Bullet &b, float t)
{
    if (w->spriteAngle >= 700)
        b.angle = b.angle + t;
}

// turn t: the velocity turned by t, the sprite angle under the rule.
void turn (Bullet &b, float t)
{
    turnPoint (b.dx, b.dy, t);
    b.dx = gTurnedX;
    b.dy = gTurnedY;
    spriteRule (b, t);
}

// turn t of (wx, wy): the vector, stored as floats, turned by t.
void turnOf (Bullet &b, float wx, float wy, float t)
{
    turnPoint (wx, wy, t);
    b.dx = gTurnedX;
    b.dy = gTurnedY;
    spriteRule (b, t);
}

// x f and x (fx, fy): double factors.
void times (Bullet &b, double fx, double fy)
{
    b.dx = (float) (fx * b.dx);
    b.dy = (float) (fy * b.dy);
}
void times (Bullet &b, double f) { times (b, f, f); }

void mirrorX (Bullet &b) { b.dx = -b.dx; }
void mirrorY (Bullet &b) { b.dy = -b.dy; }
void reverse (Bullet &b) { b.dx = -b.dx; b.dy = -b.dy; }

// recoil f: 0.01 is a float, f a double; maxSpeed from the template's dy.
void recoil (Bullet &b, double f)
{
    float templateDy = templ ().dy;
    b.ddy = 0.01f * b.dy;
    b.dy = (float) (f * b.dy);
    b.maxSpeed = (float) std::llabs (truncated (templateDy));
}

// ddx, ddy = m x the bullet's own velocity; m a float.
void accelerate (Bullet &b, float m)
{
    b.ddx = m * b.dx;
    b.ddy = m * b.dy;
}

// shift k: k ticks of the template's travel ahead of it.
void shift (Bullet &b, float k)
{
    const Bullet &t = templ ();
    b.x = t.x + k * t.dx;
    b.y = t.y + k * t.dy;
}

// Ring copies: u_k = v turned by t_k; the sprite angle never changes.
enum RingVelocity { RING_CLOSES, RING_SWIRLS, RING_INWARD, RING_KEEPS };

// Returns false when a copy found no slot.
bool ring (int n, const float *angles, float radius, RingVelocity kind)
{
    for (int k = 0; k < n; k++)
    {
        Bullet *c = further ();
        if (!c)
            return false;
        turnPoint (c->dx, c->dy, angles[k]);
        float ux = gTurnedX, uy = gTurnedY;
        c->x = c->x + radius * ux;
        c->y = c->y + radius * uy;
        switch (kind)
        {
        case RING_CLOSES:   // v - 0.5 u_k
            c->dx = c->dx - 0.5f * ux;
            c->dy = c->dy - 0.5f * uy;
            break;
        case RING_SWIRLS:   // (v.x + u_k.y / 6, v.y + u_k.x / 6), 1/6 a float
            c->dx = c->dx + uy * 0.16666667f;
            c->dy = c->dy + ux * 0.16666667f;
            break;
        case RING_INWARD:   // -u_k
            c->dx = -ux;
            c->dy = -uy;
            break;
        case RING_KEEPS:
            break;
        }
    }
    return true;
}

bool ringOfStep (int n, float step, float radius, RingVelocity kind)
{
    float angles[16];
    for (int k = 0; k < n; k++)
        angles[k] = (float) k * step;
    return ring (n, angles, radius, kind);
}

// One change per copy, in copy order: copy 1 first, then further copies.
// False when a copy found no slot.
template <typename Value, typename Change>
bool inCopyOrder (Bullet &copy1, std::initializer_list<Value> values, Change change)
{
    Bullet *b = &copy1;
    for (const Value *v = values.begin (); v != values.end (); v++)
    {
        if (v != values.begin ())
            b = further ();
        if (!b)
            return false;
        change (*b, *v);
    }
    return true;
}

bool turnsInOrder (Bullet &copy1, std::initializer_list<float> turns)
{
    return inCopyOrder (copy1, turns, [] (Bullet &b, float t) { turn (b, t); });
}

void speedsInOrder (Bullet &copy1, std::initializer_list<double> factors)
{
    inCopyOrder (copy1, factors, [] (Bullet &b, double f) { times (b, f); });
}

void recoilsInOrder (Bullet &copy1, std::initializer_list<double> factors)
{
    inCopyOrder (copy1, factors, [] (Bullet &b, double f) { recoil (b, f); });
}

struct Stretch
{
    double fx, fy;
};

void stretchesInOrder (Bullet &copy1, std::initializer_list<Stretch> factors)
{
    inCopyOrder (copy1, factors, [] (Bullet &b, Stretch f) { times (b, f.fx, f.fy); });
}

// turn t of (fx dx, fy dy): the scaled vector (double factors) as floats.
void scaledTurn (Bullet &b, double fx, double fy, float t)
{
    turnOf (b, (float) (fx * b.dx), (float) (fy * b.dy), t);
}

struct ScaledTurn
{
    double fx, fy;
    float t;
};

void scaledTurnsInOrder (Bullet &copy1, std::initializer_list<ScaledTurn> steps)
{
    inCopyOrder (copy1, steps, [] (Bullet &b, ScaledTurn s) { scaledTurn (b, s.fx, s.fy, s.t); });
}

// Mirror image of the extra bullet for 948 and 983: 1.1 a double.
Bullet *earlyTwin ()
{
    if (!w->earlyTwin)
        return nullptr;
    Bullet *c = further ();
    if (!c)
        return nullptr;
    c->dx = (float) (-1.1 * c->dx);
    c->dy = (float) (1.1 * c->dy);
    return c;
}

// The fans: turns of copies either side of the heading.
void fan3 (Bullet &c1, float t)   // 1: +t; 2: -t
{
    turnsInOrder (c1, { t, -t });
}

bool fan5 (Bullet &c1, float ta, float tb)   // 1: +ta; 2: -ta; 3: +tb; 4: -tb
{
    return turnsInOrder (c1, { ta, -ta, tb, -tb });
}

// 1: +t; 2: -t; 3: +t of (-dx, dy); 4: -t of (-dx, dy), sprite angles +t, -t.
void sideFan (Bullet &c1, float t)
{
    turn (c1, t);
    FURTHER (c2);
    turn (*c2, -t);
    FURTHER (c3);
    turnOf (*c3, -c3->dx, c3->dy, t);
    FURTHER (c4);
    turnOf (*c4, -c4->dx, c4->dy, -t);
}


void runRow (int code)
{
    Bullet &t = templ ();
    Bullet &c1 = bulletAt (COPY1_SLOT);
    switch (code)
    {
    // ---- 904 and 908 to 950 ----
    case 904: case 953:   // turns in copy order +2, +1, -1, -2
        turnsInOrder (c1, { 2, 1, -1, -2 });
        return;
    case 908: fan3 (c1, 0.5f); return;
    case 923: fan3 (c1, 86); return;
    case 926: fan3 (c1, 8); return;
    case 937: fan3 (c1, 14); return;
    case 942: fan3 (c1, 10); return;
    case 944: fan3 (c1, 1); return;
    case 946: fan3 (c1, 20); return;
    case 909:
    {   // 1: +16; 2: -16; 3: +16 of (-dx, -dy), angle 16 - a; 4: -16 of (-dx, -dy), angle -(a + 16)
        turn (c1, 16);
        FURTHER (c2);
        turn (*c2, -16);
        FURTHER (c3);
        turnPoint (-c3->dx, -c3->dy, 16);
        c3->dx = gTurnedX;
        c3->dy = gTurnedY;
        if (w->spriteAngle >= 700)
            c3->angle = 16 - c3->angle;
        FURTHER (c4);
        turnPoint (-c4->dx, -c4->dy, -16);
        c4->dx = gTurnedX;
        c4->dy = gTurnedY;
        if (w->spriteAngle >= 700)
            c4->angle = -(c4->angle + 16);
        return;
    }
    case 910: case 938:   // 1: x f, then m x its velocity; the template m x v
    {
        double f = code == 910 ? 1.05 : 0.9;
        float m = code == 910 ? 0.0025f : -0.002f;
        times (c1, f);
        accelerate (c1, m);
        accelerate (t, m);
        return;
    }
    case 911:
    {   // 1 destroyed; ring 12 at the listed angles, p + 20 u_k, v - 0.5 u_k; template destroyed
        static const float angles[12] = { 0.0f, 21.333f, 42.666f, 63.999f, 85.332f, 106.665f,
                                          127.998f, 149.331f, 170.664f, 191.997f, 213.33f, 234.663f };
        destroyAt (COPY1_SLOT);
        if (ring (12, angles, 20, RING_CLOSES))
            destroyAt (TEMPLATE_SLOT);
        return;
    }
    case 912:
    {   // 1 destroyed; ring 6 at the listed angles, p + 24 u_k, crossed swirl; template destroyed
        static const float angles[6] = { 0.0f, 42.667f, 85.334f, 128.001f, 170.668f, 213.335f };
        destroyAt (COPY1_SLOT);
        if (ring (6, angles, 24, RING_SWIRLS))
            destroyAt (TEMPLATE_SLOT);
        return;
    }
    case 913: destroyAt (COPY1_SLOT); ringOfStep (16, 16, 32, RING_INWARD); return;
    case 914: destroyAt (COPY1_SLOT); ringOfStep (8, 32, 16, RING_INWARD); return;
    case 915: destroyAt (COPY1_SLOT); ringOfStep (8, 32, 12, RING_KEEPS); return;
    case 916:
        destroyAt (COPY1_SLOT);
        if (ringOfStep (8, 32, 8, RING_KEEPS))
            destroyAt (TEMPLATE_SLOT);
        return;
    case 917: fan5 (c1, 4, 16); return;
    case 918: fan5 (c1, 16, 32); return;
    case 929: fan5 (c1, 1, 0.5f); return;
    case 934: fan5 (c1, 1, 18); return;
    case 940: fan5 (c1, 6, 12); return;
    case 949: fan5 (c1, 8, 32); return;
    case 950: fan5 (c1, 20, 1.5f); return;
    case 919: case 924: sideFan (c1, 12); return;
    case 920:   // the template turned -1.5, copy 1 +1.5 from the unturned v
        turn (t, -1.5f);
        turn (c1, 1.5f);
        return;
    case 921: case 922:   // 1: +t, then x f; 2: -t, then x f
    {
        float turnBy = code == 921 ? 2 : 1;
        double f = code == 921 ? 0.9 : 1.1;
        turn (c1, turnBy);
        times (c1, f);
        FURTHER (c2);
        turn (*c2, -turnBy);
        times (*c2, f);
        return;
    }
    case 925: case 945:   // 1: x fa, +ta; 2: x fa, -ta; 3: x fb, +tb; 4: x fb, -tb
    {
        double fa = 0.9, fb = 1.1;
        float ta = code == 925 ? 12 : 1.5f, tb = code == 925 ? 12 : 3;
        times (c1, fa);
        turn (c1, ta);
        FURTHER (c2);
        times (*c2, fa);
        turn (*c2, -ta);
        FURTHER (c3);
        times (*c3, fb);
        turn (*c3, tb);
        FURTHER (c4);
        times (*c4, fb);
        turn (*c4, -tb);
        return;
    }
    case 927: case 936:   // 1: +ta; 2: -ta; 3: +tb; 4: -tb; template destroyed after copy 4
    {
        float ta = code == 927 ? 20 : 14, tb = code == 927 ? 10 : 13;
        if (fan5 (c1, ta, tb))
            destroyAt (TEMPLATE_SLOT);
        return;
    }
    case 928: speedsInOrder (c1, { 0.7, 0.8, 1.2, 1.3 }); return;
    case 939: speedsInOrder (c1, { 1.1 }); return;
    case 941: speedsInOrder (c1, { 0.95, 1.05, 1.1, 1.15 }); return;
    case 943: speedsInOrder (c1, { 0.9, 1.1, 1.2 }); return;
    case 930: case 931:   // 1: act 587; turn by r; dy x 0.9; 931 negates dx; spin -10 / 10
        c1.act = 587;
        turn (c1, w->repeatCount);
        c1.dy = (float) (0.9 * c1.dy);
        if (code == 931)
            c1.dx = -c1.dx;
        c1.spin = code == 930 ? -10 : 10;
        return;
    case 932:
    {   // 1: act 35; spin 10; type 39; mirror x; ddy = 0.01 dy; dy x -0.7; maxSpeed 0.4 (|dx| + |dy|) of v
        float speedSum = std::fabs (t.dx) + std::fabs (t.dy);
        c1.act = 35;
        c1.spin = 10;
        c1.type = 39;
        mirrorX (c1);
        c1.ddy = 0.01f * c1.dy;
        c1.dy = (float) (-0.7 * c1.dy);
        c1.maxSpeed = (float) (0.4 * speedSum);
        return;
    }
    case 933: case 935:   // 1: x f; 2: +t; 3: -t
    {
        double f = code == 933 ? 1.1 : 0.9;
        float turnBy = code == 933 ? 4 : 1;
        times (c1, f);
        FURTHER (c2);
        turn (*c2, turnBy);
        FURTHER (c3);
        turn (*c3, -turnBy);
        return;
    }
    case 947:   // 1: act 258; spin 10; recoil -0.6
        c1.act = 258;
        c1.spin = 10;
        recoil (c1, -0.6);
        return;
    case 948:
    {   // 1: mirror y; 2: reverse; 3: mirror x; the early twin
        mirrorY (c1);
        FURTHER (c2);
        reverse (*c2);
        FURTHER (c3);
        mirrorX (*c3);
        earlyTwin ();
        return;
    }

    // ---- 951 to 999 ----
    case 999: times (c1, 0.9); return;
    case 998: times (c1, 0.5); return;
    case 986: times (c1, 0.3); return;
    case 997: recoil (c1, -0.5); return;
    case 984: recoil (c1, -0.6); return;
    case 981: recoil (c1, -0.4); return;
    case 961: recoil (c1, -0.65); return;
    case 996: speedsInOrder (c1, { 0.8, 1.2 }); return;
    case 954: speedsInOrder (c1, { 0.9, 1.1 }); return;
    case 995: turn (c1, 16); return;
    case 994: turn (c1, -16); return;
    case 993: times (c1, 0.8, 1.2); return;
    case 992: times (c1, 1.2, 0.8); return;
    case 990: times (c1, 0.5, 1.5); return;
    case 989: times (c1, 1.5, 0.5); return;
    case 991:   // 1: recoil -0.5; 2: recoil -0.25
        recoilsInOrder (c1, { -0.5, -0.25 });
        return;
    case 988:   // 1: x (0.6, 1.4); 2: x (1.4, 0.6)
        stretchesInOrder (c1, { { 0.6, 1.4 }, { 1.4, 0.6 } });
        return;
    case 987: reverse (c1); return;
    case 985: fan3 (c1, 16); return;
    case 980: fan3 (c1, 8); return;
    case 979: fan3 (c1, 32); return;
    case 968: fan3 (c1, 2); return;
    case 952: fan3 (c1, 24); return;
    case 983:
    {   // 1: mirror x, angle and spin negated; the early twin likewise
        mirrorX (c1);
        c1.angle = -c1.angle;
        c1.spin = -c1.spin;
        if (Bullet *twin = earlyTwin ())
        {
            twin->angle = -twin->angle;
            twin->spin = -twin->spin;
        }
        return;
    }
    case 982:
    {   // 1: dx = 2 sin dx, dy = 2 cos dy (double), pushed out of [-0.7, 0.7] (0.7 a float)
        auto pushOut = [] (float v) {
            if (v >= -0.7f && v <= 0.0f)
                return -0.7f;
            if (v > 0.0f && v <= 0.7f)
                return 0.7f;
            return v;
        };
        c1.dx = pushOut ((float) (2 * std::sin ((double) c1.dx)));
        c1.dy = pushOut ((float) (2 * std::cos ((double) c1.dy)));
        return;
    }
    case 978:   // +16 and -16 of (0.8 dx, 0.9 dy), then of (1.2 dx, 1.1 dy)
        scaledTurnsInOrder (c1, { { 0.8, 0.9, 16 }, { 0.8, 0.9, -16 }, { 1.2, 1.1, 16 }, { 1.2, 1.1, -16 } });
        return;
    case 977: turnsInOrder (c1, { 4, -4, 8, -8 }); return;
    case 967: turnsInOrder (c1, { 2.5f, 2, 1, -1, -2, -2.5f }); return;
    case 957: turnsInOrder (c1, { 1.5f, 1, -1, -1.5f }); return;
    case 976: speedsInOrder (c1, { 0.6, 0.8, 1.2, 1.4 }); return;
    case 975:   // recoil -0.9, -0.8, -0.7
        recoilsInOrder (c1, { -0.9, -0.8, -0.7 });
        return;
    case 974: sideFan (c1, 8); return;
    case 973:   // x (0.9, 1.1), (1.1, 0.9), (0.8, 1.2), (1.2, 0.8)
        stretchesInOrder (c1, { { 0.9, 1.1 }, { 1.1, 0.9 }, { 0.8, 1.2 }, { 1.2, 0.8 } });
        return;
    case 972:
    {   // the template first: 0.01 v; copies x 0.9, 0.85, 0.8, each then 0.01 of its own
        accelerate (t, 0.01f);
        times (c1, 0.9);
        accelerate (c1, 0.01f);
        FURTHER (c2);
        times (*c2, 0.85);
        accelerate (*c2, 0.01f);
        FURTHER (c3);
        times (*c3, 0.8);
        accelerate (*c3, 0.01f);
        return;
    }
    case 971: case 970: case 969:   // the template +t, copy 1 -t
    {
        float turnBy = code == 971 ? 4 : code == 970 ? 6 : 2;
        turn (t, turnBy);
        turn (c1, -turnBy);
        return;
    }
    case 966: case 951:   // +16 and -16 of 0.9 v, then of 1.1 v
        scaledTurnsInOrder (c1, { { 0.9, 0.9, 16 }, { 0.9, 0.9, -16 }, { 1.1, 1.1, 16 }, { 1.1, 1.1, -16 } });
        return;
    case 965:   // 1 to 5: shift -12, -8, -2, 4, 10
    case 964:   // 1 to 7: shift -12, -8, -4, 0, 4, 8, 12
    {
        static const float shifts965[] = { -12, -8, -2, 4, 10 };
        static const float shifts964[] = { -12, -8, -4, 0, 4, 8, 12 };
        const float *shifts = code == 965 ? shifts965 : shifts964;
        int n = code == 965 ? 5 : 7;
        shift (c1, shifts[0]);
        for (int k = 1; k < n; k++)
        {
            FURTHER (c);
            shift (*c, shifts[k]);
        }
        return;
    }
    case 963:
    {   // 1 unchanged; 2 to 10: dx -4 to 4, ddx -dx / 60, dy 2, ddy 0, maxSpeed 1, act 35; template destroyed
        for (int k = -4; k <= 4; k++)
        {
            FURTHER (c);
            c->dx = (float) k;
            c->ddx = -c->dx / 60.0f;
            c->dy = 2;
            c->ddy = 0;
            c->maxSpeed = 1;
            c->act = 35;
        }
        destroyAt (TEMPLATE_SLOT);
        return;
    }
    case 962:
    {   // 1 destroyed; +8, -8, +8 of (-dx, dy), -8 of (-dx, dy)
        destroyAt (COPY1_SLOT);
        FURTHER (c2);
        turn (*c2, 8);
        FURTHER (c3);
        turn (*c3, -8);
        FURTHER (c4);
        turnOf (*c4, -c4->dx, c4->dy, 8);
        FURTHER (c5);
        turnOf (*c5, -c5->dx, c5->dy, -8);
        return;
    }
    case 960:   // 1: x 0.9; 2: turn -0.7 of 0.9 v; 3: turn -0.7
    {
        times (c1, 0.9);
        FURTHER (c2);
        scaledTurn (*c2, 0.9, 0.9, -0.7f);
        FURTHER (c3);
        turn (*c3, -0.7f);
        return;
    }
    case 959:
    {   // the template destroyed first; 1: 0.01 v; turn +128; maxSpeed (|trunc dx| + |trunc dy|) x 0.5 of v
        // v is read from copy 1 before the turn: it equals the template's
        // velocity, whose record the destroy has freed.
        float vx = c1.dx, vy = c1.dy;
        destroyAt (TEMPLATE_SLOT);
        accelerate (c1, 0.01f);
        turn (c1, 128);
        c1.maxSpeed = (float) ((std::llabs (truncated (vx)) + std::llabs (truncated (vy))) * 0.5f);
        return;
    }
    case 958:   // +16; -16; +16 then reverse; -16 then reverse (sprite angle by the turn only)
    {
        turn (c1, 16);
        FURTHER (c2);
        turn (*c2, -16);
        FURTHER (c3);
        turn (*c3, 16);
        reverse (*c3);
        FURTHER (c4);
        turn (*c4, -16);
        reverse (*c4);
        return;
    }
    case 956: mirrorY (c1); return;
    case 955:
    {   // the diagonal cross steered by the negated angle drift; the template destroyed after copy 4
        float s1 = std::fabs (t.dx) + std::fabs (t.dy);
        if (s1 < 0.5f)
            s1 = 0.5f;
        float a = -w->angleDrift;
        turnPoint (s1, s1, a);
        float u1 = gTurnedX, w1 = gTurnedY;
        c1.dx = u1;
        c1.dy = w1;
        FURTHER (c2);
        c2->dx = -u1;
        c2->dy = w1;
        float s2 = (t.dx + t.dy) * 0.5f;
        if (s2 < 0.5f)
            s2 = 0.5f;
        turnPoint (s2, s2, a);
        float u2 = gTurnedX, w2 = gTurnedY;
        FURTHER (c3);
        c3->dx = u2;
        c3->dy = w2;
        FURTHER (c4);
        c4->dx = -u2;
        c4->dy = w2;
        destroyAt (TEMPLATE_SLOT);
        return;
    }
    default:   // 900 to 903, 905 to 907: copy 1 stays an exact duplicate
        return;
    }
}

struct TemplateCase
{
    const char *why;
    float dx, dy, angle;
    int spriteAngle;
};

// The template bullets: the plain ones, then the rules' worked velocities.
const TemplateCase TEMPLATES[] = {
    { "aimed down, sprite along the flight", 0.3f, 2.7f, 40, 998 },
    { "aimed down, sprite angle kept", 0.3f, 2.7f, 40, 699 },
    { "up and left", -1.7f, -0.45f, 40, 998 },
    { "at rest", 0, 0, 40, 998 },
    { "straight down (985)", 0, 3, 40, 998 },
    { "straight down, angle 64 (909)", 0, 3, 64, 998 },
    { "(1, 3.5) (997)", 1, 3.5f, 40, 998 },
    { "(2, 2.5) (959)", 2, 2.5f, 40, 998 },
    { "slow vertically, dy 0.75", 1, 0.75f, 40, 998 },
    { "dy -3.9", 1, -3.9f, 40, 998 },
    { "dy 3.9", 1, 3.9f, 40, 998 },
    { "dx 0.3, dy 0 (982)", 0.3f, 0, 40, 998 },
    { "sprite angle code 700", 0.3f, 2.7f, 40, 700 },
};
constexpr int TEMPLATE_COUNT = sizeof TEMPLATES / sizeof TEMPLATES[0];
constexpr int ALL_FREE = 40;

struct Outcome
{
    std::vector<std::pair<int, Bullet>> bullets;
};

Outcome runCase (int code, const TemplateCase &tc, bool early, int freeSlots)
{
    World world;
    w = &world;
    world.spriteAngle = tc.spriteAngle;
    world.repeatCount = 3;
    world.angleDrift = 5.5f;
    world.earlyTwin = early;
    Bullet t {};
    t.x = 120.5f;
    t.y = 64.25f;
    t.dx = tc.dx;
    t.dy = tc.dy;
    t.ddx = 0.0625f;
    t.ddy = -0.03125f;
    t.maxSpeed = 6;
    t.angle = tc.angle;
    t.spin = 1.5f;
    t.act = 1;
    t.type = 2;
    t.state = 0;
    world.live[TEMPLATE_SLOT] = t;
    world.live[COPY1_SLOT] = t;
    for (int k = 0; k < freeSlots; k++)
        world.freeSlots.insert (COPY1_SLOT + 1 + k);
    runRow (code);
    Outcome out;
    for (const auto &entry : world.live)
        out.bullets.push_back (entry);
    return out;
}

bool sameOutcome (const Outcome &a, const Outcome &b)
{
    if (a.bullets.size () != b.bullets.size ())
        return false;
    for (size_t i = 0; i < a.bullets.size (); i++)
        if (a.bullets[i].first != b.bullets[i].first || !sameBullet (a.bullets[i].second, b.bullets[i].second))
            return false;
    return true;
}

void printOutcome (FILE *out, int code, int templ, const char *context, int freeSlots, const Outcome &o)
{
    if (freeSlots == ALL_FREE)
        std::fprintf (out, "run %d %d %s all\n", code, templ, context);
    else
        std::fprintf (out, "run %d %d %s %d\n", code, templ, context, freeSlots);
    for (const auto &[slot, b] : o.bullets)
        std::fprintf (out, "%d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d %d\n", slot, b.x, b.y, b.dx,
                      b.dy, b.ddx, b.ddy, b.maxSpeed, b.angle, b.spin, b.act, b.type, b.state);
    std::fprintf (out, "end\n");
}

// Early and late runs print once as "both" when they leave the same bullets.
void printRuns (FILE *out, int code, int templ, int freeSlots)
{
    Outcome early = runCase (code, TEMPLATES[templ], true, freeSlots);
    Outcome late = runCase (code, TEMPLATES[templ], false, freeSlots);
    if (sameOutcome (early, late))
        printOutcome (out, code, templ, "both", freeSlots, early);
    else
    {
        printOutcome (out, code, templ, "early", freeSlots, early);
        printOutcome (out, code, templ, "late", freeSlots, late);
    }
}

// How many further copies the row takes with every slot there: the runs
// with fewer free slots go from 0 up to that.
int slotsTaken (int code)
{
    World world;
    w = &world;
    world.spriteAngle = 998;
    world.repeatCount = 3;
    world.angleDrift = 5.5f;
    world.earlyTwin = true;
    Bullet t {};
    t.dx = 0.3f;
    t.dy = 2.7f;
    world.live[TEMPLATE_SLOT] = t;
    world.live[COPY1_SLOT] = t;
    for (int k = 0; k < ALL_FREE; k++)
        world.freeSlots.insert (COPY1_SLOT + 1 + k);
    runRow (code);
    int highest = 0;
    for (const auto &entry : world.live)
        if (entry.first > COPY1_SLOT)
            highest = entry.first - COPY1_SLOT;
    return highest;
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
    std::fprintf (out, "# Bullet formations 900 to 999 by the independent model (tests/models/formation_model.cpp).\n");
    std::fprintf (out, "# Template in slot %d at (120.5, 64.25): ddx 0.0625, ddy -0.03125, maxSpeed 6, spin 1.5,"
                       " act 1, type 2, state 0.\n", TEMPLATE_SLOT);
    std::fprintf (out, "# Shooter: 3 repeats left, angle drift 5.5, fire class 1, no enemy bullet.\n");
    std::fprintf (out, "# template <n> <dx> <dy> <angle> <sprite angle code>\n");
    for (int k = 0; k < TEMPLATE_COUNT; k++)
        std::fprintf (out, "template %d %.9g %.9g %.9g %d # %s\n", k, TEMPLATES[k].dx, TEMPLATES[k].dy,
                      TEMPLATES[k].angle, TEMPLATES[k].spriteAngle, TEMPLATES[k].why);
    std::fprintf (out, "# run <code> <template> <early|late|both> <free slots after copy 1|all>\n");
    std::fprintf (out, "# <slot> x y dx dy ddx ddy maxSpeed angle spin act type state\n");
    for (int code = 900; code <= 999; code++)
    {
        for (int templ = 0; templ < TEMPLATE_COUNT; templ++)
            printRuns (out, code, templ, ALL_FREE);
        int taken = slotsTaken (code);
        for (int n = 0; n < taken; n++)
            printRuns (out, code, 0, n);
    }
    if (out != stdout)
        std::fclose (out);
    return 0;
}
