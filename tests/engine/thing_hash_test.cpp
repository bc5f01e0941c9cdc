// The logic hash: plain FNV-1a over every field that logic reads, with the
// definition pointers counted as table indexes, so its value is the same in
// every build and address layout.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "common/definitions.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/random_table.h"
#include "engine/thing_hash.h"
#include "services/random_table.h"

namespace {

// The model below reads a record's bytes as the fields' values, lowest byte first.
static_assert (std::endian::native == std::endian::little);

// Taking the running hash as an argument lets calls be chained: hashing two pieces in turn gives
// the same value as hashing their bytes end to end. The multiplication wraps modulo 2^64, which
// unsigned arithmetic guarantees.
uint64_t fnv1a (uint64_t hash, const unsigned char *bytes, size_t size)
{
    for (size_t k = 0; k < size; k++)
        hash = (hash ^ bytes[k]) * 1099511628211ull;
    return hash;
}

// The engine state is global, so it is reset on both sides of a test: no test depends on what ran
// before it, and none leaves altered records behind.
class LogicHash : public ::testing::Test
{
protected:
    void SetUp () override { resetState (); }
    void TearDown () override { resetState (); }

    static void resetState ()
    {
        for (Thing &thing : gThings)
        {
            std::memset (&thing, 0, sizeof thing);
            // Set explicitly after the clearing, so the reset does not depend on STATE_FREE being
            // zero.
            thing.state = STATE_FREE;
        }
        std::memset (gThingBusy, 0, sizeof gThingBusy);
        std::memset (gCircles, 0, sizeof gCircles);
        std::memset (gCycleVars, 0, sizeof gCycleVars);
        gThingHighWater = 64;
        gBossThing = -1;
        gThingsChanged = 0;
        gDrawCount = 0;
        resetRandomCursors ();
    }
};

// The lowest byte, 0x61, is 'a' and goes in first. The expected value is a literal rather than a
// result of fnv1a above, so a wrong seed or multiplier shared by both sides would still show.
TEST_F (LogicHash, aWordIsHashedAsFnv1aOverItsBytesLowestFirst)
{
    // FNV-1a 64 of the text "abcd".
    EXPECT_EQ (hashWord (LOGIC_HASH_SEED, 0x64636261u), 0xfc179f83ee0724ddull);
}

TEST_F (LogicHash, aThingIsItsFieldsInOrderWithTheDefinitionsAsIndexes)
{
    struct Case
    {
        const char *name;
        Tdef *tdef;
        Tact *tact;
        int32_t tdefIndex;
        int32_t tactIndex;
    };
    // Equal indexes cannot reveal a swap of the two pointers; the pair 3 and 400 can. A null
    // pointer counts as -1, four 0xFF bytes, which keeps it distinct from index 0.
    const Case cases[] = {
        { "first records", &gTdefs[0], &gTacts[0], 0, 0 },
        { "the type's records", &gTdefs[74], &gTacts[74], 74, 74 },
        { "last records", &gTdefs[MAX_TDEFS - 1], &gTacts[MAX_TDEFS - 1], MAX_TDEFS - 1, MAX_TDEFS - 1 },
        { "no records", nullptr, nullptr, -1, -1 },
        { "records of two types", &gTdefs[3], &gTacts[400], 3, 400 },
    };
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng (101);
    for (const Case &c : cases)
    {
        Thing thing;
        unsigned char *bytes = reinterpret_cast<unsigned char *> (&thing);
        // Fills everything ahead of tdef with arbitrary bytes, so a field that is skipped,
        // reordered or converted by value gives a different hash. Float fields may hold any bit
        // pattern here, NaN included.
        for (size_t k = 0; k < offsetof (Thing, tdef); k++)
            bytes[k] = (unsigned char) rng ();
        thing.tdef = c.tdef;
        thing.tact = c.tact;
        uint64_t expected = fnv1a (LOGIC_HASH_SEED, bytes, offsetof (Thing, tdef));
        expected = fnv1a (expected, reinterpret_cast<const unsigned char *> (&c.tdefIndex), 4);
        expected = fnv1a (expected, reinterpret_cast<const unsigned char *> (&c.tactIndex), 4);
        EXPECT_EQ (hashThing (LOGIC_HASH_SEED, thing), expected) << c.name;
    }
}

TEST_F (LogicHash, everyPieceOfLogicStateChangesTheHash)
{
    // Slot 1 starts with both pointers set, so moving tdef from index 5 to 6, or tact from 5 to
    // null, is a real change.
    gThings[1].state = STATE_NORMAL;
    gThings[1].type = 5;
    gThings[1].tdef = &gTdefs[5];
    gThings[1].tact = &gTacts[5];
    gThings[1].hitPoints = 3.0f;
    const uint64_t before = hashEngineState ();

    struct Case
    {
        const char *name;
        std::function<void ()> change;
    };
    // Each change must differ from the baseline in bits, not merely in value: 0 and -0 compare
    // equal but differ in the sign bit, and nextafter moves 3.0f by one bit, 0x40400000 to
    // 0x40400001. The last table slot is free after the reset, so free slots must count too.
    const Case cases[] = {
        { "x from 0 to -0", [] { gThings[1].x = -0.0f; } },
        { "hit points", [] { gThings[1].hitPoints = std::nextafter (3.0f, 4.0f); } },
        { "state", [] { gThings[1].state = STATE_DYING; } },
        { "act ticks", [] { gThings[1].actTicks = 1; } },
        { "fire delay carry", [] { gThings[1].fireDelayCarry = 0.5f; } },
        { "last circle slot", [] { gThings[1].circles[THING_CIRCLE_SLOTS - 1] = 9; } },
        { "frozen, the last word", [] { gThings[1].frozen = 1; } },
        { "tdef of another type", [] { gThings[1].tdef = &gTdefs[6]; } },
        { "no tact", [] { gThings[1].tact = nullptr; } },
        { "the last slot of the table", [] { gThings[MAX_THINGS - 1].y = 1.0f; } },
        { "a busy mark", [] { gThingBusy[1] = THING_OWN_CALL; } },
        { "the high-water mark", [] { gThingHighWater = 65; } },
        { "the boss slot", [] { gBossThing = 1; } },
        { "a circle's spin", [] { gCircles[MAX_CIRCLES - 1].spin = 1.0f; } },
        { "a circle's timer", [] { gCircles[FIRST_FREE_CIRCLE].timer = -2; } },
        { "the last cycle variable", [] { gCycleVars[CYCLE_VARS - 1] = 1; } },
        { "random cursor A", [] { gRandCursorA = 1; } },
        { "random cursor C", [] { gRandCursorC = 33; } },
    };
    for (const Case &c : cases)
    {
        // Copied before the change, because resetState wipes slot 1 along with everything else.
        Thing saved = gThings[1];
        c.change ();
        EXPECT_NE (hashEngineState (), before) << c.name;
        resetState ();
        gThings[1] = saved;
        // Stops the test when the baseline is not restored, since the later comparisons with it
        // would then prove nothing.
        ASSERT_EQ (hashEngineState (), before) << "after " << c.name;
    }
}

// The counterpart of the test above: a hash that took in these values would differ between runs
// whose logic agrees but whose drawing does not.
TEST_F (LogicHash, whatOnlyDrawingReadsLeavesTheHashAlone)
{
    const uint64_t before = hashEngineState ();
    gRandCursorB = 77;
    gThingsChanged = 1;
    gDrawList[0] = { 5, 6000 };
    gDrawCount = 1;
    EXPECT_EQ (hashEngineState (), before);
}

} // namespace
