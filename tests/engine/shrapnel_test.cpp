// Shrapnel: every field of every particle a burst makes, against a model of
// the record rules that replays the C library's rand after the same seed;
// the burst count of each Explosions setting, a full pool, the per-tick
// motion and the bounds that end looping or extreme records.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/definitions.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "engine/shrapnel.h"
#include "services/geometry.h"
#include "tests/engine/thing_world.h"

namespace {

// Checks the burst spawner and the per-tick update against expected particles. The comparison
// tests seed rand, run modelBurst, note the next rand value, seed again with the same number and
// call spawnShrapnel, so both sides read the same sequence and must agree on each particle and on
// how many draws were taken. Both read the same globals (the records, the source thing, the scroll
// speed and the Explosions setting), so a test sets these before either runs. The remaining tests
// write out the expected values by hand for bad input, looping chains, saturation and
// updateShrapnel.
constexpr int SOURCE = 9;
constexpr int SEED = 2106;
// Indexed by the Explosions setting, 0 to 5. The value feeds both the particle count and the life
// of a burst.
const int EXPLOSION_EXTRAS[] = { -10, -6, 0, 2, 4, 6 };

// ---- The model: the record rules as written, one rand call at a time ----

long long draw (long long range)
{
    // The draw is made before the range is looked at, so a range of 0 still uses up one rand
    // value. Skipping it would shift every later value in the sequence. With a negative range the
    // remainder keeps the sign of the dividend: a range of -9 gives 0 to 8.
    long long value = std::rand ();
    return range == 0 ? 0 : value % range;
}

// Converts to 16.16, saturating at the ends of int and otherwise cutting towards zero. A gravity
// of 12 x 0.01 becomes 7864.32 and is stored as 7864; -0.3 becomes -19660.8 and is stored as
// -19660.
int fixed (double value)
{
    value *= 65536.0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return (int) value;
}

// The particles a call makes, in the order made; `pool` is which records
// are taken before it (the call takes the lowest free from 0 for each record).
std::vector<std::pair<int, ShrapnelParticle>> modelBurst (int x, int y, int z, int first, const Thing &source,
                                                        std::vector<bool> pool)
{
    std::vector<std::pair<int, ShrapnelParticle>> made;
    if (gExplosions == 0)
        return made;
    // The model works on a copy because it changes a life range of 0 to 1. Writing that to
    // gShrapDefs would hide whether spawnShrapnel makes the change itself, which the first test
    // checks after the call.
    ShrapDef defs[MAX_SHRAP_DEFS];
    std::memcpy (defs, gShrapDefs, sizeof defs);
    int record = first;
    int empty = 0;
    // A chain ends at a record number outside 1 to 127, or after 127 records in a row that made
    // nothing. The second bound stops a loop of empty records.
    while (record >= 1 && record <= 127 && empty < 127)
    {
        ShrapDef &d = defs[record];
        // Guards the remainder taken for the life below; with a range of 1 the random part is 0.
        if (d.lifeRange == 0)
            d.lifeRange = 1;
        // The half width is taken off only when the record has an offset of its own; with posX 0
        // the point stays where it is. x and y belong to the whole call, so each record moves the
        // point the one before it left.
        if (d.posX)
            x = x - source.halfWidth + d.posX;
        if (d.posY)
            y = y - source.halfHeight + d.posY;
        // Kept as a double and compared with count < wanted, so a fraction rounds up. For 6
        // particles and an extra of 0, wanted is 5.4 and 6 are made; with an extra of -6 it is 1.8
        // and 2 are made.
        double wanted = d.count + (gExplosionExtra - 1) * 0.1 * d.count;
        int count = 0;
        int cursor = 0;
        for (; count < wanted; count++)
        {
            ShrapnelParticle p {};
            // From here on the order of the rand calls is part of what is checked: moving one, or
            // making a conditional one unconditional, changes every particle after it. A shape
            // range of 0 takes no draw, unlike the velocity ranges.
            p.shape = d.shapeRange ? std::rand () % d.shapeRange : 0;
            long long life = d.lifeBase + std::rand () % d.lifeRange + gExplosionExtra;
            p.life = life < 1 ? 1 : (int) life;
            float vx, vy;
            // An odd draw picks steps of a hundredth, an even one steps of a tenth, over about the
            // same span. With range 7 and base 3 the first gives -0.30 to 0.39, the second -0.3 to
            // 0.3. Both paths take one draw per axis.
            if (std::rand () % 2 == 1)
            {
                long long rx = draw (10LL * d.dxRange);
                vx = (float) ((rx - 10LL * d.dxBase) * 0.01);
                long long ry = draw (10LL * d.dyRange);
                vy = (float) ((ry - 10LL * d.dyBase) * 0.01);
            }
            else
            {
                long long rx = draw (d.dxRange);
                vx = (float) ((rx - d.dxBase) * 0.1);
                long long ry = draw (d.dyRange);
                vy = (float) ((ry - d.dyBase) * 0.1);
            }
            float vz = (float) ((draw (d.dzRange) - d.dzBase) * 0.1);
            // The turn comes before the scroll and the source's velocity are added, so those two
            // are not turned. Code 888 takes one more draw, for a whole angle from 0 to 255; 889
            // uses the source's angle; other values are the angle itself.
            if (d.rotate)
            {
                float angle = (float) d.rotate;
                if (d.rotate == 888)
                    angle = (float) (std::rand () % 256);
                if (d.rotate == 889)
                    angle = source.angle;
                rotatePoint (vx, vy, angle);
                // rotatePoint hands its result back in these two globals, so they are read before
                // anything else can turn a point.
                vx = gRotatedX;
                vy = gRotatedY;
            }
            if (d.scrollY == 1)
                vy = (float) (vy + (double) gScrollSpeed);
            if (d.inheritVelocity == 1)
            {
                vx = (float) (vx + (double) source.dx);
                vy = (float) (vy + (double) source.dy);
                vz = (float) (vz + (double) source.dz);
            }
            // The search comes after the shape, life and velocity draws, so a particle that finds
            // no room has still used those, but not the glow and colour draws below.
            while (cursor < MAX_SHRAPNEL && pool[cursor])
                cursor++;
            if (cursor == MAX_SHRAPNEL)
                return made;
            // The pool was passed by value: marks last from record to record within this call,
            // while the caller's copy is unchanged.
            pool[cursor] = true;
            p.x = fixed (x);
            p.y = fixed (y);
            p.z = fixed (z);
            p.dx = fixed (vx);
            p.dy = fixed (vy);
            p.dz = fixed (vz);
            p.gravity = fixed (d.gravity * 0.01);
            std::memcpy (p.colours, d.colours, sizeof p.colours);
            p.sparkle = d.sparkle;
            p.layer = d.layer;
            // A glow range below 1 takes no draw.
            p.glow = d.glowRange < 1 ? 0 : std::rand () % d.glowRange;
            p.glowColour = d.glowColour;
            p.glowRadius = p.glowJitter = d.glowRadius;
            p.colourIndex = std::rand () % 4;
            p.colourTicks = 0;
            // 888 draws a period from 4 to 19, and 0 becomes -1, which the update treats as no
            // colour change.
            p.colourPeriod = d.colourPeriod == 888 ? std::rand () % 16 + 4 : d.colourPeriod == 0 ? -1 : d.colourPeriod;
            made.push_back ({ cursor, p });
        }
        // Any record that makes a particle resets the run, so a loop containing one goes on until
        // the pool is full.
        empty = count == 0 ? empty + 1 : 0;
        if (d.next == record)
            break;
        record = d.next;
    }
    return made;
}

// Fixture with one source thing and a three-record chain. The source's sizes, angle and velocity
// are all non-zero, so a term left out of a particle shows up in the comparison. It leaves the
// Explosions setting to each test.
class Shrapnel : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        prepare ();
    }

    // Kept apart from SetUp so that a test can call it again after resetWorld. It also rewrites
    // the records, which undoes the life range changed by an earlier burst.
    static void prepare ()
    {
        gScrollSpeed = 0.75f;
        Thing &source = placeThing (SOURCE);
        source.halfWidth = 13;
        source.halfHeight = 5;
        source.angle = 37.5f;
        source.dx = 0.3f;
        source.dy = -1.7f;
        source.dz = 0.45f;
        writeRecords ();
    }

    // Sets the option and its extra together, since the burst reads both. The option must be 0 to
    // 5, the size of the table.
    static void setExplosions (int option)
    {
        gExplosions = option;
        gExplosionExtra = EXPLOSION_EXTRAS[option];
    }

    // A chain covering every code: 1 turns at random, cycles its colours at
    // a random period, glows, moves the point; 2 turns by the source's angle,
    // never changes colour, adds the scroll and the source's velocity, moves
    // the point again, has zero ranges and a life range of 0; 3 turns by 40
    // and changes colour every tick, with negative ranges, and ends itself.
    static void writeRecords ()
    {
        ShrapDef &a = gShrapDefs[1];
        a = ShrapDef {};
        a.dxRange = 7, a.dxBase = 3, a.dyRange = 5, a.dyBase = 2, a.dzRange = 4, a.dzBase = 1;
        a.gravity = 12;
        a.colours[0] = 31, a.colours[1] = 32, a.colours[2] = 33, a.colours[3] = 34;
        a.shapeRange = 5, a.lifeRange = 10, a.lifeBase = 20;
        a.count = 20, a.colourPeriod = 888, a.sparkle = 3, a.next = 2, a.rotate = 888, a.layer = 1;
        a.posX = 10, a.posY = -4, a.glowRange = 15, a.glowColour = 44, a.glowRadius = 6;
        ShrapDef &b = gShrapDefs[2];
        b = ShrapDef {};
        // With zero ranges both step sizes give the same velocity before the turn: 0.2, -0.4 and
        // -0.3.
        b.dxBase = -2, b.dyBase = 4, b.dzBase = 3, b.gravity = -5;
        b.lifeBase = 7, b.scrollY = 1, b.inheritVelocity = 1, b.count = 6, b.colourPeriod = 0;
        b.next = 3, b.rotate = 889, b.layer = 2, b.posX = 3, b.shapeRange = 2;
        ShrapDef &c = gShrapDefs[3];
        c = ShrapDef {};
        // Negative ranges still draw upwards from 0, so dz is (0 or 1, plus 4) x 0.1, that is 0.4
        // or 0.5.
        c.dxRange = -9, c.dxBase = 1, c.dyRange = -3, c.dzRange = -2, c.dzBase = -4, c.gravity = 999;
        c.lifeRange = -6, c.lifeBase = -30, c.count = 3, c.colourPeriod = 1, c.next = 3, c.rotate = 40;
        c.posY = 8, c.glowRange = 0, c.glowColour = 5, c.glowRadius = 2;
    }

    // Compares the bytes of each modelled particle, then counts the records in use so that an
    // extra particle elsewhere also fails. The count holds only if the pool was empty before the
    // burst.
    static void expectPool (const std::vector<std::pair<int, ShrapnelParticle>> &model, const char *what)
    {
        std::vector<bool> expectedUsed (MAX_SHRAPNEL, false);
        for (const auto &[index, p] : model)
        {
            expectedUsed[index] = true;
            EXPECT_EQ (std::memcmp (&gShrapnel[index], &p, sizeof p), 0) << what << ", particle " << index;
        }
        int used = 0;
        for (const ShrapnelParticle &particle : gShrapnel)
            used += particle.shape != SHRAPNEL_FREE;
        EXPECT_EQ (used, (int) model.size ()) << what;
    }
};

TEST_F (Shrapnel, everyParticleOfAChainIsAsTheRecordsRulesGiveAtEachExplosionsSetting)
{
    // Records 1, 2 and 3 make count + (extra - 1) x 0.1 x count each.
    const int counts[][3] = { { 0, 0, 0 }, { 6, 2, 1 }, { 18, 6, 3 }, { 22, 7, 4 }, { 26, 8, 4 }, { 30, 9, 5 } };
    for (int option = 0; option <= 5; option++)
    {
        resetWorld ();
        prepare ();
        setExplosions (option);
        std::srand (SEED + option);
        std::vector<std::pair<int, ShrapnelParticle>> model =
            modelBurst (120, 80, -6, 1, gThings[SOURCE], std::vector<bool> (MAX_SHRAPNEL, false));
        // One draw past the end of the model's. If spawnShrapnel took more or fewer draws, the
        // value read after it would come from another place in the sequence.
        int modelNext = std::rand ();
        std::srand (SEED + option);
        spawnShrapnel (120, 80, -6, 1, SOURCE);
        EXPECT_EQ (std::rand (), modelNext) << "as many draws, option " << option;
        const int total = counts[option][0] + counts[option][1] + counts[option][2];
        ASSERT_EQ ((int) model.size (), total) << option;
        expectPool (model, "option");
        EXPECT_EQ (gShrapDefs[2].lifeRange, option == 0 ? 0 : 1) << "a life range of 0 becomes 1 when used";
        if (option != 2)
            continue;
        // The rules the model shares, spelled out at Explosions 2.
        const ShrapnelParticle &first = gShrapnel[0];
        EXPECT_EQ (first.x, (120 - 13 + 10) * 65536);
        EXPECT_EQ (first.y, (80 - 5 - 4) * 65536);
        EXPECT_EQ (first.z, -6 * 65536);
        EXPECT_EQ (first.gravity, (int) (12 * 0.01 * 65536));
        EXPECT_GE (first.colourPeriod, 4);
        EXPECT_LE (first.colourPeriod, 19);
        EXPECT_EQ (first.glowJitter, 6);
        // Record 1 made 18 particles at this setting and record 2 made 6, so in an empty pool
        // record 2 starts at index 18 and record 3 at 24.
        const ShrapnelParticle &second = gShrapnel[18];
        EXPECT_EQ (second.x, (120 - 13 + 10 - 13 + 3) * 65536) << "the moved point carries over";
        EXPECT_EQ (second.colourPeriod, -1);
        EXPECT_EQ (second.life, 7);
        EXPECT_EQ (second.layer, 2);
        const ShrapnelParticle &third = gShrapnel[24];
        EXPECT_EQ (third.y, (80 - 5 - 4 + 8 - 5) * 65536);
        EXPECT_EQ (third.colourPeriod, 1);
        EXPECT_EQ (third.life, 1) << "at least 1";
        EXPECT_EQ (third.glow, 0);
        EXPECT_EQ (third.gravity, (int) (999 * 0.01 * 65536));
    }
}

// The first particle of each record searches from 0; taken records are
// passed over, and when none is left the whole call ends.
TEST_F (Shrapnel, aBurstFillsTheFreeRecordsFromTheLowestAndEndsWhenNoneIsLeft)
{
    setExplosions (5);
    std::vector<bool> pool (MAX_SHRAPNEL, false);
    // Leaves the indices from 2000 to 2047 that 3 does not divide: 48 less 16, so 32. Record 1
    // wants 30 at this setting and record 2 wants 9, so the pool runs out at record 2's third
    // particle.
    for (int i = 0; i < MAX_SHRAPNEL; i++)
        if (i % 3 == 0 || i < 2000)
        {
            pool[i] = true;
            gShrapnel[i].shape = 4;
        }
    std::srand (SEED);
    auto model = modelBurst (10, 20, 30, 1, gThings[SOURCE], pool);
    int modelNext = std::rand ();
    std::srand (SEED);
    spawnShrapnel (10, 20, 30, 1, SOURCE);
    EXPECT_EQ (std::rand (), modelNext);
    ASSERT_EQ (model.size (), 32u) << "the free records after 2,000: 30 of record 1, 2 of record 2";
    EXPECT_EQ (model.back ().first, 2047);
    for (const auto &[index, p] : model)
        EXPECT_EQ (std::memcmp (&gShrapnel[index], &p, sizeof p), 0) << index;
    for (const ShrapnelParticle &particle : gShrapnel)
        EXPECT_NE (particle.shape, SHRAPNEL_FREE);

    // A full pool: the first particle's draws are made, then the call ends.
    std::srand (SEED);
    pool.assign (MAX_SHRAPNEL, true);
    modelBurst (10, 20, 30, 1, gThings[SOURCE], pool);
    modelNext = std::rand ();
    std::srand (SEED);
    spawnShrapnel (10, 20, 30, 1, SOURCE);
    EXPECT_EQ (std::rand (), modelNext);
}

TEST_F (Shrapnel, explosionsOffBadRecordsAndNoSourceMakeNoneOrUseNothing)
{
    setExplosions (0);
    spawnShrapnel (0, 0, 0, 1, SOURCE);
    setExplosions (2);
    // The numbers just outside both ends of 1 to 127, and two negative ones. The setting is on by
    // now, so only the record number can stop these calls.
    for (int record : { 0, 128, -1, INT_MIN })
        spawnShrapnel (0, 0, 0, record, SOURCE);
    EXPECT_TRUE (shrapnelThrown ().empty ());
    // A source outside the table adds nothing.
    ShrapDef &def = markingShrapnel (4);
    def.inheritVelocity = 1;
    def.posX = 5;
    def.rotate = 889;
    // With no source the offset still applies but no half width comes off: 50 + 5 gives 55. Nor is
    // there any velocity to inherit, so dx stays 0.
    for (int source : { -1, MAX_THINGS })
        spawnShrapnel (50, 60, 0, 4, source);
    EXPECT_EQ (shrapnelThrown (), (std::vector<std::string> { "shrapnel 55 60 0 4", "shrapnel 55 60 0 4" }));
    EXPECT_EQ (gShrapnel[0].dx, 0);
}

// 127 records in a row that make nothing end the chain; a loop that makes
// particles runs until the pool is full.
TEST_F (Shrapnel, loopingChainsEndByTheirEmptyBurstsOrAFullPool)
{
    setExplosions (2);
    for (int record = 1; record <= 127; record++)
    {
        gShrapDefs[record] = ShrapDef {};
        // Links 1 to 2 and so on, with 127 back to 1. No record names itself, so the self-link
        // rule cannot end this chain.
        gShrapDefs[record].next = record % 127 + 1;
    }
    spawnShrapnel (0, 0, 0, 1, SOURCE);
    // A loop of two, 4 to 5 and back, has to be stopped by the same count of empty records.
    gShrapDefs[5].next = 4;
    spawnShrapnel (0, 0, 0, 4, SOURCE);
    EXPECT_TRUE (shrapnelThrown ().empty ());
    // One record in 100 makes a particle: the empty run never reaches 127.
    gShrapDefs[5].next = 6;
    // Between two visits to record 60 lie the 126 other records, so the empty run peaks at 126,
    // one short of the limit.
    markingShrapnel (60).next = 61;
    gShrapDefs[127].next = 1;
    spawnShrapnel (0, 0, 0, 1, SOURCE);
    EXPECT_EQ (shrapnelThrown ().size (), (size_t) MAX_SHRAPNEL);
    // With the point moving each record, extreme values saturate.
    freeShrapnel ();
    gShrapDefs[60].posX = INT_MAX;
    gShrapDefs[60].posY = INT_MIN;
    // Chosen so that both terms push the same way: taking off INT_MIN and adding INT_MAX drives x
    // far above the int range, and the y values drive it as far below.
    gThings[SOURCE].halfWidth = INT_MIN;
    gThings[SOURCE].halfHeight = INT_MAX;
    spawnShrapnel (INT_MAX, INT_MIN, INT_MAX, 60, SOURCE);
    EXPECT_EQ (gShrapnel[0].x, INT_MAX);
    EXPECT_EQ (gShrapnel[0].y, INT_MIN);
    EXPECT_EQ (gShrapnel[0].z, INT_MAX);
}

// Has no expected values: it passes if the calls return without a fault, and a build that traps
// integer overflow makes it stricter.
TEST_F (Shrapnel, extremeRecordsNeitherOverflowNorDivideByZero)
{
    const int32_t extremes[] = { INT_MIN, -1, 0, 1, INT_MAX };
    setExplosions (5);
    std::srand (SEED);
    for (int32_t v : extremes)
    {
        freeShrapnel ();
        ShrapDef &def = gShrapDefs[7];
        def = ShrapDef {};
        for (int32_t *field : { &def.dxRange, &def.dxBase, &def.dyRange, &def.dyBase, &def.dzRange, &def.dzBase,
                                &def.gravity, &def.shapeRange, &def.lifeRange, &def.lifeBase, &def.glowRange,
                                &def.glowRadius, &def.colourPeriod })
            *field = v;
        // A negative count would make nothing, so 3 stands in for it and the negative fields get
        // used. By the model's rule the five rounds want 5, 5, 0, 2 and more than the pool holds.
        def.count = v < 0 ? 3 : v;
        def.inheritVelocity = 1;
        def.rotate = 40;
        // Close to the largest float, so the inherited velocity is far outside 16.16 and has to
        // saturate.
        gThings[SOURCE].dx = 3e38f;
        spawnShrapnel (0, 0, 0, 7, SOURCE);
        for (int step = 0; step < 3; step++)
            updateShrapnel ();
    }
    SUCCEED ();
}

// ---- The update ----

TEST_F (Shrapnel, eachTickMovesPullsCyclesAndAgesTheParticlesBelowTheMark)
{
    auto particle = [] (int life, int period, int index)
    {
        ShrapnelParticle p {};
        p.x = 100 << 16;
        p.y = -(3 << 16);
        p.z = 0;
        p.dx = 0x18000;   // 1.5
        p.dy = -0x4000;
        p.dz = 0x20000;
        p.gravity = 654704;   // 999 x 0.01
        p.colourPeriod = period;
        p.colourIndex = index;
        p.life = life;
        return p;
    };
    // Each particle covers one case: 0 wraps its colour, 1 dies on the first tick, 2 has no colour
    // period, 3 is free, 4 overflows and 5 lies at the mark.
    gShrapnel[0] = particle (3, 2, 3);
    gShrapnel[1] = particle (1, 1, 0);
    gShrapnel[2] = particle (50, -1, 1);
    gShrapnel[3] = particle (5, 1, 0);
    gShrapnel[3].shape = SHRAPNEL_FREE;
    gShrapnel[4] = particle (9, 1, 0);
    gShrapnel[4].x = INT_MAX;
    gShrapnel[4].dz = INT_MIN;
    gShrapnel[5] = particle (9, 1, 0);
    gShrapnelHighWater = 5;
    updateShrapnel ();
    updateShrapnel ();
    // A reference, not a copy, because the last checks read it again after a third tick.
    const ShrapnelParticle &a = gShrapnel[0];
    EXPECT_EQ (a.x, (100 << 16) + 2 * 0x18000);
    EXPECT_EQ (a.y, -(3 << 16) - 2 * 0x4000);
    // The height moves by the old dz before gravity is taken from it: the first tick adds the full
    // 0x20000, the second adds it less one pull.
    EXPECT_EQ (a.z, 0x20000 + (0x20000 - 654704));
    EXPECT_EQ (a.dz, 0x20000 - 2 * 654704);
    EXPECT_EQ (a.colourIndex, 0) << "3 wraps to 0 after two ticks";
    EXPECT_EQ (a.colourTicks, 0);
    EXPECT_EQ (a.life, 1);
    EXPECT_EQ (gShrapnel[1].shape, SHRAPNEL_FREE) << "a life of 1 ends on the first tick";
    // The colour step still ran on the tick that ended the particle, taking the index from 0 to 1;
    // the second tick left it alone.
    EXPECT_EQ (gShrapnel[1].colourIndex, 1) << "untouched once free";
    EXPECT_EQ (gShrapnel[2].colourIndex, 1) << "period -1 never changes";
    EXPECT_EQ (gShrapnel[2].colourTicks, 2);
    EXPECT_EQ (gShrapnel[3].life, 5) << "a free record is passed over";
    EXPECT_EQ (gShrapnel[3].x, 100 << 16);
    // 16.16 motion wraps.
    EXPECT_EQ (gShrapnel[4].x, (int32_t) ((uint32_t) INT_MAX + 2u * 0x18000u));
    EXPECT_EQ (gShrapnel[4].dz, (int32_t) ((uint32_t) INT_MIN - 2u * 654704u));
    EXPECT_EQ (gShrapnel[4].colourIndex, 2) << "period 1 changes every tick";
    EXPECT_EQ (gShrapnel[5].x, 100 << 16) << "at the mark: not walked";
    updateShrapnel ();
    EXPECT_EQ (a.shape, SHRAPNEL_FREE);
    EXPECT_EQ (a.life, 0);
}

TEST_F (Shrapnel, theWalkNeverPassesThePool)
{
    for (ShrapnelParticle &particle : gShrapnel)
    {
        particle = ShrapnelParticle {};
        particle.dx = 1;
        particle.life = 10;
    }
    // Marks at and past the pool's size must each walk it exactly once. dx is 1 raw unit, so three
    // updates leave x at 3, and a life of 10 outlasts them.
    for (int mark : { 2048, 2049, INT_MAX })
    {
        gShrapnelHighWater = mark;
        updateShrapnel ();
    }
    EXPECT_EQ (gShrapnel[2047].x, 3);
    // A negative mark walks nothing, so x stays at 3.
    gShrapnelHighWater = -5;
    updateShrapnel ();
    EXPECT_EQ (gShrapnel[0].x, 3);
}

}
