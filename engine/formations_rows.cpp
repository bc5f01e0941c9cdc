// The formation rows of codes 904 and 908 to 999, in the order each code
// makes and changes its bullets. A row starts on copy 1.
#include "engine/formations_rows.h"

#include <iterator>

namespace {

// Holds the formation rows as constant data: small builders pack a step code and its operands,
// ROWS ties each formation code to a list of steps, and formationRow hands the list to the loop in
// runRow. The steps share one current bullet. Copy, template, copy 1 and ring steps choose it, and
// the others change it in place. Order matters, because a copy duplicates the template as it is at
// that moment: changes made to copy 1 never reach later copies, while changes made to the template
// do.
constexpr FormationStep copy () { return { OP_COPY, 0, 0, 0, 0 }; }
// When no twin is due or no slot is free, no bullet is current afterwards, so the steps behind it
// do nothing, yet the row goes on.
constexpr FormationStep earlyTwin () { return { OP_EARLY_TWIN, 0, 0, 0, 0 }; }
constexpr FormationStep onTemplate () { return { OP_ON_TEMPLATE, 0, 0, 0, 0 }; }
constexpr FormationStep onCopy1 () { return { OP_ON_COPY_1, 0, 0, 0, 0 }; }
// Leaves no current bullet: steps that change one are skipped until a later step chooses a bullet
// again.
constexpr FormationStep destroy () { return { OP_DESTROY, 0, 0, 0, 0 }; }
constexpr FormationStep turn (float t) { return { OP_TURN, t, 0, 0, 0 }; }
// The factors apply before the turn, so turnOf (-1, 1, t) turns the x-mirrored velocity by t. A
// turning sprite gains only t; the mirroring does not show in its angle.
constexpr FormationStep turnOf (double fx, double fy, float t) { return { OP_TURN_OF, t, fx, fy, 0 }; }
// Turns the reversed velocity. A turning sprite's angle is negated before t is added: angle 10
// with t 16 gives 6, not 26.
constexpr FormationStep turnBack (float t) { return { OP_TURN_BACK, t, 0, 0, 0 }; }
// The angle is the shooter's repeat count as read when the frame was opened, so it can differ
// between shots of the same record.
constexpr FormationStep turnByRepeats () { return { OP_TURN_REPEATS, 0, 0, 0, 0 }; }
constexpr FormationStep scale (double f) { return { OP_SCALE, 0, f, f, 0 }; }
constexpr FormationStep scale (double fx, double fy) { return { OP_SCALE, 0, fx, fy, 0 }; }
constexpr FormationStep mirrorX () { return scale (-1, 1); }
constexpr FormationStep mirrorY () { return scale (1, -1); }
// Changes the velocity only; the sprite angle stays, unlike with turnBack.
constexpr FormationStep reverse () { return scale (-1, -1); }
// The pull is taken from dy before f scales it, so a negative f sends the bullet backwards while
// ddy still points the old way. With dy 2 and f -0.5: ddy 0.02, dy -1, maxSpeed 2. dx is
// untouched.
constexpr FormationStep recoil (double f) { return { OP_RECOIL, 0, f, 0, 0 }; }
// Works from the velocity at this step, so a scale placed before it counts: dx 2, scaled by 0.9 to
// 1.8, gives ddx 0.018 for m 0.01. A negative m brakes.
constexpr FormationStep accel (float m) { return { OP_ACCEL, m, 0, 0, 0 }; }
constexpr FormationStep act (int number) { return { OP_ACT, 0, 0, 0, number }; }
constexpr FormationStep spin (float s) { return { OP_SPIN, s, 0, 0, 0 }; }
constexpr FormationStep type (int number) { return { OP_TYPE, 0, 0, 0, number }; }
// Reads the template's velocity from the start of the row, not the bullet's own, so earlier scales
// have no effect: (3, -4) with f 0.4 gives 2.8.
constexpr FormationStep maxSpeedOfSum (double f) { return { OP_MAX_SPEED_SUM, 0, f, 0, 0 }; }
constexpr FormationStep maxSpeedOfWhole () { return { OP_MAX_SPEED_WHOLE, 0, 0, 0, 0 }; }
// Moves the bullet along its own velocity without changing it: dx 2 and k -12 put it 24 to the
// left.
constexpr FormationStep shift (float k) { return { OP_SHIFT, k, 0, 0, 0 }; }
// Leaves the last ring copy current. If slots run out midway the row ends there, so a template
// destroy placed after the ring is not reached and the template flies on.
constexpr FormationStep ring (int ringIndex) { return { OP_RING, 0, 0, 0, ringIndex }; }
// Ignores the template's velocity. ddx works against dx: -4 gives about +0.067.
constexpr FormationStep fanDown (float dx) { return { OP_FAN_DOWN, dx, 0, 0, 0 }; }
constexpr FormationStep cross (int pair, double sign) { return { OP_CROSS, 0, sign, 0, pair }; }
// Takes the sine of dx and the cosine of dy, each doubled, then pushes small results out to 0.7:
// dx 0 becomes -0.7, dy 0 becomes 2.
constexpr FormationStep scatter () { return { OP_SCATTER, 0, 0, 0, 0 }; }
constexpr FormationStep mirrorTurns () { return { OP_MIRROR_TURNS, 0, 0, 0, 0 }; }

// Each listed angle is its own single-precision decimal, not k times a step.
constexpr float RING_12_ANGLES[] = {
    0.0f, 21.333f, 42.666f, 63.999f, 85.332f, 106.665f, 127.998f, 149.331f, 170.664f, 191.997f, 213.33f, 234.663f,
};
// makeRing reads as many entries as the ring's count says, so that count in gFormationRings must
// not exceed this array's length.
constexpr float RING_6_ANGLES[] = { 0.0f, 42.667f, 85.334f, 128.001f, 170.668f, 213.335f };

// Each value is an index into gFormationRings, so both lists must keep the same order.
enum RingIndex
{
    RING_911,
    RING_912,
    RING_913,
    RING_914,
    RING_915,
    RING_916,
};

// A row of copies: copy 1 takes the first group, each later group a copy.
struct RowEntry
{
    // Should be unique: the lookup stops at the first match, so a second entry with the same code
    // would never be used.
    int code;
    FormationRow row;
};

// The static array outlives the lambda call, so the pointer in the returned row stays valid, and
// the count follows from the list itself.
#define STEPS(...) []() { static constexpr FormationStep steps[] = { __VA_ARGS__ }; \
                          return FormationRow { steps, (int) std::size (steps) }; }()

// Three bullets: copy 1 turned +t, copy 2 -t.
#define PAIR_OF_TURNS(t) STEPS (turn (t), copy (), turn (-(t)))
// Five bullets: turns +ta, -ta, +tb, -tb.
#define TWO_PAIRS_OF_TURNS(ta, tb) STEPS (turn (ta), copy (), turn (-(ta)), copy (), turn (tb), copy (), turn (-(tb)))
// Five bullets: +t and -t, then +t and -t of the x-mirrored velocity.
#define TURNS_AND_MIRRORED_TURNS(t) \
    STEPS (turn (t), copy (), turn (-(t)), copy (), turnOf (-1, 1, t), copy (), turnOf (-1, 1, -(t)))
// Five bullets: +16 and -16 of 0.9 v, then of 1.1 v.
#define OF_SCALED_V_TURNS \
    STEPS (turnOf (0.9, 0.9, 16), copy (), turnOf (0.9, 0.9, -16), copy (), turnOf (1.1, 1.1, 16), copy (), \
           turnOf (1.1, 1.1, -16))
// Factors do not build up, since each copy starts from the template: 0.7 then 0.8 gives 0.7 v and
// 0.8 v, not 0.56 v.
#define SPEEDS_4(a, b, c, d) STEPS (scale (a), copy (), scale (b), copy (), scale (c), copy (), scale (d))

// Rows that replace the template destroy it last, because copies are taken from it; doing so also
// rules out the extra bullet. A failed copy ends the row before that point and the template stays.
// Rows 911 to 916 destroy copy 1 first, which frees its slot for the ring. In 904 the template
// flies on between the four turned bullets, five in all.
const RowEntry ROWS[] = {
    { 904, STEPS (turn (2), copy (), turn (1), copy (), turn (-1), copy (), turn (-2)) },
    { 908, PAIR_OF_TURNS (0.5f) },
    { 909, STEPS (turn (16), copy (), turn (-16), copy (), turnBack (16), copy (), turnBack (-16)) },
    { 910, STEPS (scale (1.05), accel (0.0025f), onTemplate (), accel (0.0025f)) },
    { 911, STEPS (destroy (), ring (RING_911), onTemplate (), destroy ()) },
    { 912, STEPS (destroy (), ring (RING_912), onTemplate (), destroy ()) },
    { 913, STEPS (destroy (), ring (RING_913)) },
    { 914, STEPS (destroy (), ring (RING_914)) },
    { 915, STEPS (destroy (), ring (RING_915)) },
    { 916, STEPS (destroy (), ring (RING_916), onTemplate (), destroy ()) },
    { 917, TWO_PAIRS_OF_TURNS (4.0f, 16.0f) },
    { 918, TWO_PAIRS_OF_TURNS (16.0f, 32.0f) },
    { 919, TURNS_AND_MIRRORED_TURNS (12.0f) },
    { 920, STEPS (turn (1.5f), onTemplate (), turn (-1.5f)) },
    { 921, STEPS (turn (2), scale (0.9), copy (), turn (-2), scale (0.9)) },
    { 922, STEPS (turn (1), scale (1.1), copy (), turn (-1), scale (1.1)) },
    { 923, PAIR_OF_TURNS (86.0f) },
    { 924, TURNS_AND_MIRRORED_TURNS (12.0f) },
    { 925, STEPS (scale (0.9), turn (12), copy (), scale (0.9), turn (-12), copy (), scale (1.1), turn (12), copy (),
                  scale (1.1), turn (-12)) },
    { 926, PAIR_OF_TURNS (8.0f) },
    { 927, STEPS (turn (20), copy (), turn (-20), copy (), turn (10), copy (), turn (-10), onTemplate (), destroy ()) },
    { 928, SPEEDS_4 (0.7, 0.8, 1.2, 1.3) },
    { 929, TWO_PAIRS_OF_TURNS (1.0f, 0.5f) },
    { 930, STEPS (act (587), turnByRepeats (), scale (1, 0.9), spin (-10)) },
    { 931, STEPS (act (587), turnByRepeats (), scale (-1, 0.9), spin (10)) },
    // ddy and dy as a recoil of -0.7 gives them, its maxSpeed then replaced
    { 932, STEPS (act (35), spin (10), type (39), mirrorX (), recoil (-0.7), maxSpeedOfSum (0.4)) },
    { 933, STEPS (scale (1.1), copy (), turn (4), copy (), turn (-4)) },
    { 934, TWO_PAIRS_OF_TURNS (1.0f, 18.0f) },
    { 935, STEPS (scale (0.9), copy (), turn (1), copy (), turn (-1)) },
    { 936, STEPS (turn (14), copy (), turn (-14), copy (), turn (13), copy (), turn (-13), onTemplate (), destroy ()) },
    { 937, PAIR_OF_TURNS (14.0f) },
    { 938, STEPS (scale (0.9), accel (-0.002f), onTemplate (), accel (-0.002f)) },
    { 939, STEPS (scale (1.1)) },
    { 940, TWO_PAIRS_OF_TURNS (6.0f, 12.0f) },
    { 941, SPEEDS_4 (0.95, 1.05, 1.1, 1.15) },
    { 942, PAIR_OF_TURNS (10.0f) },
    { 943, STEPS (scale (0.9), copy (), scale (1.1), copy (), scale (1.2)) },
    { 944, PAIR_OF_TURNS (1.0f) },
    { 945, STEPS (scale (0.9), turn (1.5f), copy (), scale (0.9), turn (-1.5f), copy (), scale (1.1), turn (3), copy (),
                  scale (1.1), turn (-3)) },
    { 946, PAIR_OF_TURNS (20.0f) },
    { 947, STEPS (act (258), spin (10), recoil (-0.6)) },
    { 948, STEPS (mirrorY (), copy (), reverse (), copy (), mirrorX (), earlyTwin (), scale (-1.1, 1.1)) },
    { 949, TWO_PAIRS_OF_TURNS (8.0f, 32.0f) },
    { 950, TWO_PAIRS_OF_TURNS (20.0f, 1.5f) },
    { 951, OF_SCALED_V_TURNS },
    { 952, PAIR_OF_TURNS (24.0f) },
    { 953, STEPS (turn (2), copy (), turn (1), copy (), turn (-1), copy (), turn (-2)) },
    { 954, STEPS (scale (0.9), copy (), scale (1.1)) },
    { 955, STEPS (cross (1, 1), copy (), cross (1, -1), copy (), cross (2, 1), copy (), cross (2, -1), onTemplate (),
                  destroy ()) },
    { 956, STEPS (mirrorY ()) },
    { 957, STEPS (turn (1.5f), copy (), turn (1), copy (), turn (-1), copy (), turn (-1.5f)) },
    { 958, STEPS (turn (16), copy (), turn (-16), copy (), turn (16), reverse (), copy (), turn (-16), reverse ()) },
    { 959, STEPS (onTemplate (), destroy (), onCopy1 (), accel (0.01f), turn (128), maxSpeedOfWhole ()) },
    { 960, STEPS (scale (0.9), copy (), turnOf (0.9, 0.9, -0.7f), copy (), turn (-0.7f)) },
    { 961, STEPS (recoil (-0.65)) },
    { 962, STEPS (destroy (), copy (), turn (8), copy (), turn (-8), copy (), turnOf (-1, 1, 8), copy (),
                  turnOf (-1, 1, -8)) },
    { 963, STEPS (copy (), fanDown (-4), act (35), copy (), fanDown (-3), act (35), copy (), fanDown (-2), act (35),
                  copy (), fanDown (-1), act (35), copy (), fanDown (0), act (35), copy (), fanDown (1), act (35),
                  copy (), fanDown (2), act (35), copy (), fanDown (3), act (35), copy (), fanDown (4), act (35),
                  onTemplate (), destroy ()) },
    // copy 4 lies on the template
    { 964, STEPS (shift (-12), copy (), shift (-8), copy (), shift (-4), copy (), shift (0), copy (), shift (4),
                  copy (), shift (8), copy (), shift (12)) },
    { 965, STEPS (shift (-12), copy (), shift (-8), copy (), shift (-2), copy (), shift (4), copy (), shift (10)) },
    { 966, OF_SCALED_V_TURNS },
    { 967, STEPS (turn (2.5f), copy (), turn (2), copy (), turn (1), copy (), turn (-1), copy (), turn (-2), copy (),
                  turn (-2.5f)) },
    { 968, PAIR_OF_TURNS (2.0f) },
    { 969, STEPS (turn (-2), onTemplate (), turn (2)) },
    { 970, STEPS (turn (-6), onTemplate (), turn (6)) },
    { 971, STEPS (turn (-4), onTemplate (), turn (4)) },
    // The template's acceleration first, so it stands when no copy is made.
    { 972, STEPS (onTemplate (), accel (0.01f), onCopy1 (), scale (0.9), accel (0.01f), copy (), scale (0.85),
                  accel (0.01f), copy (), scale (0.8), accel (0.01f)) },
    { 973, STEPS (scale (0.9, 1.1), copy (), scale (1.1, 0.9), copy (), scale (0.8, 1.2), copy (), scale (1.2, 0.8)) },
    { 974, TURNS_AND_MIRRORED_TURNS (8.0f) },
    { 975, STEPS (recoil (-0.9), copy (), recoil (-0.8), copy (), recoil (-0.7)) },
    { 976, SPEEDS_4 (0.6, 0.8, 1.2, 1.4) },
    { 977, TWO_PAIRS_OF_TURNS (4.0f, 8.0f) },
    { 978, STEPS (turnOf (0.8, 0.9, 16), copy (), turnOf (0.8, 0.9, -16), copy (), turnOf (1.2, 1.1, 16), copy (),
                  turnOf (1.2, 1.1, -16)) },
    { 979, PAIR_OF_TURNS (32.0f) },
    { 980, PAIR_OF_TURNS (8.0f) },
    { 981, STEPS (recoil (-0.4)) },
    { 982, STEPS (scatter ()) },
    { 983, STEPS (mirrorX (), mirrorTurns (), earlyTwin (), scale (-1.1, 1.1), mirrorTurns ()) },
    { 984, STEPS (recoil (-0.6)) },
    { 985, PAIR_OF_TURNS (16.0f) },
    { 986, STEPS (scale (0.3)) },
    { 987, STEPS (reverse ()) },
    { 988, STEPS (scale (0.6, 1.4), copy (), scale (1.4, 0.6)) },
    { 989, STEPS (scale (1.5, 0.5)) },
    { 990, STEPS (scale (0.5, 1.5)) },
    { 991, STEPS (recoil (-0.5), copy (), recoil (-0.25)) },
    { 992, STEPS (scale (1.2, 0.8)) },
    { 993, STEPS (scale (0.8, 1.2)) },
    { 994, STEPS (turn (-16)) },
    { 995, STEPS (turn (16)) },
    { 996, STEPS (scale (0.8), copy (), scale (1.2)) },
    { 997, STEPS (recoil (-0.5)) },
    { 998, STEPS (scale (0.5)) },
    { 999, STEPS (scale (0.9)) },
};

}

// Fields are count, listed angles, step, radius and velocity rule. Without a list, copy k is
// turned by k times the step: 16 copies of 16 and 8 of 32 both cover 256. The radius multiplies
// the turned velocity, so the distance grows with speed: speed 2 and radius 20 place a copy 40
// away.
const FormationRing gFormationRings[] = {
    { 12, RING_12_ANGLES, 0.0f, 20.0f, RING_CLOSING },
    { 6, RING_6_ANGLES, 0.0f, 24.0f, RING_SWIRLING },
    { 16, nullptr, 16.0f, 32.0f, RING_INWARD },
    { 8, nullptr, 32.0f, 16.0f, RING_INWARD },
    { 8, nullptr, 32.0f, 12.0f, RING_ALONG },
    { 8, nullptr, 32.0f, 8.0f, RING_ALONG },
};
// Upper bound for the ring index that applyStep checks before it reads the table.
const int gFormationRingCount = (int) std::size (gFormationRings);

// Returns a small view by value; its steps live as long as the program, so callers may keep it.
FormationRow formationRow (int formation)
{
    for (const RowEntry &entry : ROWS)
        if (entry.code == formation)
            return entry.row;
    // With a count of 0 runRow applies no step, so a code such as 905 leaves copy 1 flying exactly
    // as the template does.
    return { nullptr, 0 };
}
