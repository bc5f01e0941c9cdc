// The formation rows: per code, the steps that shape the template and its
// copies, read by the formation frame in formations.cpp.
#pragma once

#include <cstdint>

enum FormationOp : uint8_t
{
    OP_COPY,              // a further copy is worked on; none ends the row
    OP_EARLY_TWIN,        // a further copy, only from an early-level class-1 shooter that is no bullet
    OP_ON_TEMPLATE,       // the template is worked on
    OP_ON_COPY_1,         // copy 1 is worked on again
    OP_DESTROY,           // destroys the bullet worked on
    OP_TURN,              // turn t
    OP_TURN_OF,           // turn t of (f1 dx, f2 dy)
    OP_TURN_BACK,         // turn t of (-dx, -dy), sprite angle t - a under the rule
    OP_TURN_REPEATS,      // turn by the shooter's repeats left
    OP_SCALE,             // x (f1, f2)
    OP_RECOIL,            // recoil f1
    OP_ACCEL,             // ddx, ddy = t x (dx, dy)
    OP_ACT,               // startAct (n)
    OP_SPIN,              // spin = t
    OP_TYPE,              // type = n, its definitions staying the bullet type's
    OP_MAX_SPEED_SUM,     // maxSpeed = f1 (|dx| + |dy|) of the template
    OP_MAX_SPEED_WHOLE,   // maxSpeed = (|trunc dx| + |trunc dy|) x 0.5 of the template
    OP_SHIFT,             // position = template's + t v
    OP_RING,              // the ring copies of gFormationRings[n]
    OP_FAN_DOWN,          // dx = t, ddx = -dx / 60, dy = 2, ddy = 0, maxSpeed = 1
    OP_CROSS,             // velocity (f1 u, w) of the diagonal cross's pair n
    OP_SCATTER,           // (2 sin dx, 2 cos dy), pushed out of the band round 0
    OP_MIRROR_TURNS,      // angle and spin negated
};

// Turns, shifts and accelerations are single precision (t), speed factors
// double (f1, f2), as the game has always computed them.
struct FormationStep
{
    FormationOp op;
    float t;
    double f1;
    double f2;
    int n;
};

// How a ring copy's velocity follows from v and the turned vector u.
enum RingVelocity : uint8_t
{
    RING_CLOSING,     // v - 0.5 u
    RING_SWIRLING,    // v + (u.y, u.x) / 6
    RING_INWARD,      // -u
    RING_ALONG,       // v
};

struct FormationRing
{
    int count;
    const float *angles;   // listed angles, or nullptr for k x step
    float step;
    float radius;
    RingVelocity velocity;
};

struct FormationRow
{
    const FormationStep *steps;
    int count;
};

extern const FormationRing gFormationRings[];
extern const int gFormationRingCount;

// The row of a formation code, or an empty row for codes without one.
FormationRow formationRow (int formation);
