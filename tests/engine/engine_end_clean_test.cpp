// Data that loops, fills or overflows the engine's tables ends, and leaves a
// world the session can go on running: after each case the table is
// consistent (nothing held busy or out of the searches, every reference in
// range, every circle named once by its live owner, every particle in the
// pool), every thing's numbers are finite, and a further run of steps keeps
// it so.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/formations.h"
#include "engine/thing_alloc.h"
#include "tests/engine/link_world.h"

namespace {

// Drives the engine with link, shot, move, circle and shrapnel records that loop or go out of
// range, then checks that the world is still consistent. Named cases in END_CASES each build one
// such situation, run it, and state what it should leave; EndCases then steps the world on. The
// last test fills the same tables from seeded random numbers and mixes in damage, kills, destroys
// and extra shots. Both rely on soundTable, which reads the global tables and reports the first
// broken rule it meets. The fixture supplies the engine step and the counters they share.
constexpr int SHOOTER_SLOT = 3;
constexpr int RECORD = 7;
constexpr int DECORATION = 20;

::testing::AssertionResult soundTable ()
{
    // The nesting count must be back to zero between engine calls; a rest here would count against
    // the depth allowed to later ones.
    if (gEngineNesting != 0)
        return ::testing::AssertionFailure () << "nesting left at " << gEngineNesting;
    // Maps each circle record to the slot that names it, or -1. The walk over things fills it and
    // catches double naming; the later walk over circles uses it to check the link from the other
    // side.
    std::vector<int> namedBy (MAX_CIRCLES, -1);
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        if (gThingBusy[slot] != THING_IDLE || gSearchHeld[slot] != 0)
            return ::testing::AssertionFailure () << "slot " << slot << " left held";
        const Thing &thing = gThings[slot];
        for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        {
            int circle = thing.circles[i];
            if (circle == -1)
                continue;
            if (thing.state == STATE_FREE)
                return ::testing::AssertionFailure () << "free slot " << slot << " names record " << circle;
            // The range test comes first because the timer test indexes gCircles with the same
            // number.
            if (!circleInRange (circle) || gCircles[circle].timer == CIRCLE_TIMER_FREE)
                return ::testing::AssertionFailure () << "slot " << slot << " names free record " << circle;
            if (namedBy[circle] != -1)
                return ::testing::AssertionFailure () << "record " << circle << " named twice";
            // The link must hold both ways: the record points back to this thing and to this very
            // position in its circles array.
            if (gCircles[circle].owner != slot || gCircles[circle].slot != i)
                return ::testing::AssertionFailure () << "record " << circle << " owned by "
                                                      << gCircles[circle].owner << ", named by " << slot;
            namedBy[circle] = slot;
        }
        // Free slots are checked for circles, then skipped, so whatever their other fields hold
        // does not matter.
        if (thing.state == STATE_FREE)
            continue;
        // -1 means no reference; anything else must be a slot from 0 to MAX_THINGS - 1.
        for (int reference : { thing.parent, thing.chainEnd, thing.chainEnd2 })
            if (reference < -1 || reference >= MAX_THINGS)
                return ::testing::AssertionFailure () << "slot " << slot << " refers to " << reference;
        // isfinite rejects NaN as well as both infinities. One such value would spread through
        // later position and angle sums.
        for (float value : { thing.x, thing.y, thing.z, thing.dx, thing.dy, thing.dz, thing.ddx, thing.ddy,
                             thing.angle, thing.spin, thing.targetX, thing.targetY, thing.targetZ })
            if (!std::isfinite (value))
                return ::testing::AssertionFailure () << "slot " << slot << " (type " << thing.type
                                                      << ") holds " << value;
    }
    // Finds live records that their owner has dropped. A live record with owner -1 passes when
    // nothing names it, since namedBy also holds -1 then. Records below FIRST_FREE_CIRCLE are
    // exempt.
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (gCircles[circle].timer != CIRCLE_TIMER_FREE && namedBy[circle] != gCircles[circle].owner)
            return ::testing::AssertionFailure () << "live record " << circle << " not named by its owner "
                                                  << gCircles[circle].owner;
    // The mark may equal MAX_SHRAPNEL, which is its value when the pool is full.
    if (gShrapnelHighWater < 0 || gShrapnelHighWater > MAX_SHRAPNEL)
        return ::testing::AssertionFailure () << "particle mark " << gShrapnelHighWater;
    // Walks the whole pool instead of stopping at the mark, so a stray live particle above it is
    // examined too.
    for (int k = 0; k < MAX_SHRAPNEL; k++)
        if (gShrapnel[k].shape != SHRAPNEL_FREE && gShrapnel[k].life < 1)
            return ::testing::AssertionFailure () << "particle " << k << " lives on at " << gShrapnel[k].life;
    return ::testing::AssertionSuccess ();
}

// The lambdas in END_CASES are not members and reach the fixture through a reference, so the
// helpers they call have to be made public here.
class EngineEndClean : public LinkWorld
{
public:
    using FiringWorld::placeShooter;
    using FiringWorld::plainShot;
    using LinkWorld::fillFrom;
    using LinkWorld::linkRecord;
    using LinkWorld::liveCount;
    using LinkWorld::placeParent;

protected:
    void SetUp () override
    {
        LinkWorld::SetUp ();
        Tdef &decoration = gTdefs[DECORATION];
        decoration.boundsMode = DECORATION_BOUNDS_MODE;
        decoration.collisionClass = COLLIDES_NOT;
    }

    void TearDown () override
    {
        // Clears search holds that a failed case may have left, so they do not carry over into the
        // next test.
        std::memset (gSearchHeld, 0, sizeof gSearchHeld);
        LinkWorld::TearDown ();
    }

public:
    // One step of the session's engine work.
    static void step ()
    {
        // The frame counter moves last, so all three updates of one step see the same frame
        // number.
        updateThings ();
        updateCircles ();
        updateShrapnel ();
        gFrameCounter++;
    }

    static int liveThings ()
    {
        int n = 0;
        for (const Thing &thing : gThings)
            n += thing.state != STATE_FREE;
        return n;
    }

    static int liveParticles ()
    {
        int n = 0;
        for (const ShrapnelParticle &particle : gShrapnel)
            n += particle.shape != SHRAPNEL_FREE;
        return n;
    }

    // Record 7: one aimed bullet index of type 2 with the formation code.
    static ShotDef &formationShot (int formation)
    {
        // The caller gets the record itself and may change more fields, as the case that fills the
        // table does, but has to do so before fireShot.
        ShotDef &shot = plainShot (RECORD);
        shot.formation = formation;
        shot.anchorX = 300;
        return shot;
    }
};

using W = EngineEndClean;

struct EndCase
{
    const char *name;
    std::function<void (EngineEndClean &)> run;           // builds the case and runs it to its end
    std::function<void (EngineEndClean &)> expectAtEnd;   // what the case's bound left
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EndCase's namespace.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo (const EndCase &c, std::ostream *out)
{
    *out << c.name;
}

// A global because run and expectAtEnd are separate functions that share nothing but the fixture
// and global state.
int32_t gFirstFall;   // the first particle's fall speed when thrown

class EndCases : public EngineEndClean, public ::testing::WithParamInterface<EndCase>
{
};

// Each case runs to its end, then the world runs 40 more steps; the table
// must be sound at both points.
TEST_P (EndCases, leaveASoundWorld)
{
    const EndCase &c = GetParam ();
    c.run (*this);
    // Must come before the extra steps, which can change the counts it looks at. These are EXPECT
    // checks, so soundness is still tested after a mismatch.
    c.expectAtEnd (*this);
    ASSERT_TRUE (soundTable ());
    for (int k = 0; k < 40; k++)
    {
        step ();
        ASSERT_TRUE (soundTable ()) << "step " << k;
    }
}

const EndCase END_CASES[] = {
    { "link records naming each other",
      [] (W &w) {
          // Record 1 leads to 2 and 2 back to 1, so the walk along next has no end of its own. A
          // bound has to stop it, here after 255 children.
          w.linkRecord (1).next = 2;
          w.linkRecord (2).next = 1;
          w.placeParent (10);
          spawnLinks (10, 1);
      },
      [] (W &w) { EXPECT_EQ (w.liveCount (CHILD), 255); } },
    { "a birth-link cycle",
      [] (W &w) {
          w.linkRecord (1, 1, CHILD);
          w.linkRecord (2, 1, GRANDCHILD);
          // Closes the circle through births: a CHILD spawns record 2, whose GRANDCHILD spawns
          // record 1, which makes a CHILD again. Each birth happens inside the one before, so this
          // tests the nesting bound and not the length of a list.
          gTdefs[CHILD].birthLink = 2;
          gTdefs[GRANDCHILD].birthLink = 1;
          w.placeParent (10);
          spawnLinks (10, 1);
      },
      [] (W &w) { EXPECT_GT (w.liveCount (CHILD) + w.liveCount (GRANDCHILD), MAX_ENGINE_NESTING); } },
    { "a link whose child's move spawns the link again",
      [] (W &w) {
          w.linkRecord (1, 1, CHILD).move = 3;
          gMoveDefs[3] = MoveDef {};
          // Record 1's child starts move 3, and move 3 spawns record 1, so the loop runs through
          // moves instead of birth links.
          gMoveDefs[3].link = 1;
          gMoveDefs[3].velX = 15;
          w.placeParent (10);
          spawnLinks (10, 1);
      },
      [] (W &w) { EXPECT_GT (w.liveCount (CHILD), MAX_ENGINE_NESTING); } },
    { "count -1 before a chain record",
      [] (W &w) {
          w.linkRecord (1, -1).next = 888;
          // A count of n makes n + 1 children, as the rotation case shows with count 2 in slots 11
          // to 13. Here count -1 makes none, record 2 makes three and record 3 one, which gives
          // the 4 expected.
          w.linkRecord (2, 2).linkMode = 4;
          gLinkDefs[2].next = 888;
          w.linkRecord (3).offsetX = 90;
          Thing &parent = w.placeParent (10);
          parent.dx = 1.5f;
          parent.spin = 3.0f;
          spawnLinks (10, 1);
      },
      [] (W &w) {
          EXPECT_EQ (gThings[10].targetZ, 0.0f);
          EXPECT_EQ (w.liveCount (CHILD), 4);
      } },
    { "a chain whose far end is never filled",
      [] (W &w) {
          LinkDef &def = w.linkRecord (1, 3);
          def.linkMode = 6;
          Thing &parent = w.placeParent (4000);
          parent.dx = -1.0f;
          parent.spin = 2.0f;
          // Taking the slots from 4003 up leaves the chain just 4001 and 4002 after its parent, so
          // it is cut short. Both children must then keep chainEnd at -1 and not name a slot the
          // chain never got.
          w.fillFrom (4003);
          spawnLinks (4000, 1);
      },
      [] (W &) {
          for (int slot : { 4001, 4002 })
          {
              EXPECT_EQ (gThings[slot].type, CHILD) << slot;
              EXPECT_EQ (gThings[slot].chainEnd, -1) << slot;
          }
      } },
    { "rotation mode 2 without a chain end",
      [] (W &w) {
          LinkDef &def = w.linkRecord (1, 2);
          def.linkMode = 3;
          def.rotationMode = 2;
          def.angle = 20;
          Thing &parent = w.placeParent (10);
          parent.spin = 5.0f;
          spawnLinks (10, 1);
          // The parent turns by its spin during these steps, while the children, having no chain
          // end to turn by, must keep the record's angle of 20.
          for (int tick = 0; tick < 10; tick++)
              w.step ();
      },
      [] (W &) {
          for (int slot = 11; slot <= 13; slot++)
              EXPECT_EQ (gThings[slot].angle, 20.0f) << slot;
      } },
    { "type 600 in a link record and a shot",
      [] (W &w) {
          // Type 600 must create nothing, whether asked for by a link or by a shot. The walk still
          // has to go on to record 2, whose single child is the 1 counted at the end.
          w.linkRecord (1, 2, 600).next = 888;
          w.linkRecord (2);
          w.placeParent (10);
          spawnLinks (10, 1);
          w.placeShooter (SHOOTER_SLOT);
          w.plainShot (RECORD).thingType = 600;
          fireShot (SHOOTER_SLOT, RECORD);
      },
      [] (W &w) {
          EXPECT_EQ (w.liveCount (CHILD), 1);
          EXPECT_EQ (w.liveCount (600), 0);
      } },
    { "act 5,000 on a link, a shot, a spawn act and a move",
      [] (W &w) {
          w.linkRecord (1).act = 5000;
          gLinkDefs[1].next = 888;
          gTacts[GRANDCHILD].spawnAct = 5000;
          w.linkRecord (2, 1, GRANDCHILD);
          w.placeParent (10);
          spawnLinks (10, 1);
          w.placeShooter (SHOOTER_SLOT);
          ShotDef &shot = w.plainShot (RECORD);
          shot.actOverride = 5000;
          shot.moveCode = 4;
          gMoveDefs[4] = MoveDef {};
          gMoveDefs[4].act = 5000;
          fireShot (SHOOTER_SLOT, RECORD);
      },
      [] (W &w) {
          EXPECT_EQ (w.liveCount (CHILD), 1);
          // The two uses of act 5000 differ in outcome: in a link record the child falls back to
          // CHILD_ACT, but as a type's spawnAct it stops the GRANDCHILD from being made at all.
          EXPECT_EQ (gThings[11].act, CHILD_ACT);
          EXPECT_EQ (w.liveCount (GRANDCHILD), 0);
      } },
    { "a decoration ring of 913 in a full table",
      [] (W &w) {
          gTacts[SHOOTER].fireClass = 3;
          gTdefs[BULLET] = gTdefs[DECORATION];
          // Has to follow the copy from DECORATION, which overwrites the whole definition
          // including its default act.
          gTdefs[BULLET].defaultAct = BULLET_ACT;
          // The fillers have owner -1, so counting things owned by SHOOTER_SLOT finds the ring
          // alone. Slots from FIRST_RESERVED_THING up are not filled.
          for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
              if (slot != SHOOTER_SLOT)
                  placeThing (slot, BULLET).owner = -1;
          w.placeShooter (SHOOTER_SLOT);
          w.formationShot (913);
          fireShot (SHOOTER_SLOT, RECORD);
      },
      [] (W &) {
          int own = 0;
          for (const Thing &thing : gThings)
              own += thing.state != STATE_FREE && thing.owner == SHOOTER_SLOT;
          EXPECT_EQ (own, 18);
          // The shooter's slot lies inside the full range, and the ring must not have taken it
          // over.
          EXPECT_EQ (gThings[SHOOTER_SLOT].type, SHOOTER);
      } },
    { "a copy 1 whose act's move fires the same shot",
      [] (W &w) {
          MoveDef &move = soundingMove (12);
          move.groupCommand = 80;
          heldAct (587).move = 12;
          Thing &from = w.placeShooter (SHOOTER_SLOT);
          // The shooter's group equals move 12's groupCommand and its shot is the record being
          // fired. When a copy with act 587 starts that move, the same shot is fired again from
          // within itself.
          from.group = 80;
          from.shot = RECORD;
          w.formationShot (930);
          fireShot (SHOOTER_SLOT, RECORD);
      },
      [] (W &w) { EXPECT_GE (w.liveCount (BULLET), 3); } },
    { "bullets firing rings of 913 until the table is full",
      [] (W &w) {
          gThingHighWater = MAX_THINGS;
          gTacts[BULLET].fireClass = 3;
          heldAct (BULLET_ACT);
          w.placeShooter (SHOOTER_SLOT);
          ShotDef &shot = w.formationShot (913);
          // The negative value names record 7 itself, so the bullets carry the shot that made them
          // and every wave can fire further rings.
          shot.offsetTurn = -RECORD;
          shot.fireDelay = 2;
          fireShot (SHOOTER_SLOT, RECORD);
          // Stops as soon as no slot is free; the limit of 12 steps keeps the case finite if the
          // table does not fill.
          for (int tick = 0; tick < 12 && findFreeThingSlot () >= 0; tick++)
              w.step ();
      },
      [] (W &) { EXPECT_EQ (findFreeThingSlot (), -1); } },
    { "shrapnel chains that loop through empty bursts",
      [] (W &w) {
          for (int record = 1; record <= 127; record++)
          {
              gShrapDefs[record] = ShrapDef {};
              // Makes one ring of 127 records: 1 leads to 2, and 127 % 127 + 1 leads back to 1.
              // Their counts are zero, so no particle is ever made that could use up the pool and
              // end the walk.
              gShrapDefs[record].next = record % 127 + 1;
          }
          spawnShrapnel (0, 0, 0, 1, 10);
          // Record 4 already leads to 5, so this makes a loop of two. Walks from 9 and 20 now pass
          // 127 and 1 and end up in it as well.
          gShrapDefs[5].next = 4;
          spawnShrapnel (0, 0, 0, 4, 10);
          // a thing whose death throws the loop, and a move that does
          gTacts[PARENT].deathShrapnel = 9;
          w.placeParent (10);
          killThing (10);
          gMoveDefs[5] = MoveDef {};
          gMoveDefs[5].shrapnel = 20;
          w.placeParent (11);
          startMove (11, 5);
      },
      [] (W &w) { EXPECT_EQ (w.liveParticles (), 0); } },
    { "a full pool of gravity 999 at the mark 2,048, falling past the 16.16 range",
      [] (W &w) {
          ShrapDef &def = gShrapDefs[1];
          def = ShrapDef {};
          def.count = 3000;
          def.gravity = 999;
          def.lifeRange = 1;
          def.lifeBase = 3500;
          def.dzRange = 20;
          def.dxRange = 30;
          gShrapnelHighWater = MAX_SHRAPNEL;
          spawnShrapnel (100, 100, 5, 1, 10);
          spawnShrapnel (100, 100, 5, 1, 10);   // the pool is full: nothing more
          EXPECT_EQ (w.liveParticles (), MAX_SHRAPNEL);
          // 999 stands for 9.99 in 16.16 fixed point: 9.99 * 65536 = 654704.64, cut to 654704.
          EXPECT_EQ (gShrapnel[0].gravity, 654704);
          gFirstFall = gShrapnel[0].dz;
          // Each update takes one off the life, so 3500 - 3400 leaves 100, enough for the
          // particles to outlast the 40 steps that follow.
          for (int tick = 0; tick < 3400; tick++)
              updateShrapnel ();
      },
      [] (W &w) {
          EXPECT_EQ (w.liveParticles (), MAX_SHRAPNEL);
          EXPECT_EQ (gShrapnel[0].life, 100);
          // 3400 * 654704 = 2225993600 is more than an int32_t can hold. The expected value is
          // worked out unsigned, where wrapping is defined, because signed overflow is not.
          EXPECT_EQ (gShrapnel[0].dz, (int32_t) ((uint32_t) gFirstFall - 3400u * 654704u));
      } },
};

INSTANTIATE_TEST_SUITE_P (EngineEndClean, EndCases, ::testing::ValuesIn (END_CASES));

// Random shot, link, move, circle and shrapnel tables under shooters that
// keep coming, with hits, kills and destroys: 600 steps each, sound after
// every step.
TEST_F (EngineEndClean, seededRandomShotAndLinkTablesRunSixHundredSteps)
{
    const int codes[] = { 888, 889, 890, 891, 998, 999, 0, -1, 256, 5000, -5000, 666, 777, INT_MAX, INT_MIN };
    const int formations[] = { 0, 904, 908, 909, 910, 911, 912, 913, 914, 916, 918, 920, 927, 928, 930, 931, 932,
                               936, 938, 947, 948, 951, 953, 955, 956, 959, 962, 963, 964, 966, 967, 969, 972,
                               974, 978, 982, 983, 986, 997, 998, 999, 901, 950 };
    constexpr int TYPES = 8, SHOTS = 16, LINKS = 12, MOVES = 8, CIRCLES = 8, SHRAPS = 8;
    for (unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        // SetUp runs once for the whole test, so each seed has to clear the world left by the one
        // before.
        resetWorld ();
        gThingHighWater = MAX_THINGS;
        // One generator feeds both the tables and the run, so adding or removing a pick changes
        // all later draws for that seed.
        std::mt19937 random (seed);
        auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
        // One draw in eight takes an entry from codes, which includes INT_MAX and INT_MIN; the
        // rest stay in the given range. Fields set through pick never get these values. The 14 is
        // the last index of codes and must change with it.
        auto field = [&] (int low, int high) { return pick (0, 7) == 0 ? codes[pick (0, 14)] : pick (low, high); };
        for (int type = 1; type <= TYPES; type++)
        {
            // Types 1 to 8 own acts 11 to 18, which is why link records draw their act from 11 to
            // 18 and shots use 11 and 12.
            int act = type + 10;
            Act &a = heldAct (act);
            a.halfWidth = pick (0, 12);
            a.halfHeight = pick (0, 12);
            a.boxX2 = pick (1, 20);
            a.boxY2 = pick (1, 20);
            a.length = pick (0, 2) == 0 ? pick (1, 40) : 666;
            a.move = pick (0, 4) == 0 ? pick (1, MOVES) : 0;
            gTdefs[type].defaultAct = act;
            gTdefs[type].birthLink = pick (0, 3) == 0 ? pick (1, LINKS) : 0;
            gTdefs[type].damageLink = pick (0, 2) == 0 ? pick (1, LINKS) : 0;
            gTdefs[type].linkRole = pick (0, 2);
            gTdefs[type].boundsMode = pick (0, 2) == 0 ? DECORATION_BOUNDS_MODE : 0;
            gTdefs[type].enemyBullet = pick (0, 1);
            gTacts[type].spawnAct = act;
            gTacts[type].fireClass = pick (0, 6);
            gTacts[type].deathShrapnel = pick (0, SHRAPS);
            gTacts[type].deathCircle = pick (0, 2) == 0 ? pick (1, CIRCLES) : 0;
            gTacts[type].damageMove = pick (0, MOVES);
        }
        for (int record = 1; record <= SHOTS; record++)
        {
            ShotDef &shot = gShotDefs[record];
            shot = ShotDef {};
            // Five draws in six name a real type, so the shots do create things; the others may
            // give 0 or one of the codes.
            shot.thingType = pick (0, 5) == 0 ? field (0, TYPES) : pick (1, TYPES);
            shot.fireDelay = pick (0, 6) == 0 ? 0 : pick (1, 30);
            shot.nextShot = pick (0, 3) == 0 ? -999 : field (1, SHOTS);
            shot.anchorX = field (0, 320);
            shot.anchorY = field (0, 400);
            shot.tempoCode = pick (0, 3);
            shot.accelX = pick (-10, 10);
            shot.accelY = pick (-10, 10);
            shot.speedCode = field (0, 300);
            shot.offsetX = field (-20, 20);
            shot.offsetY = field (-20, 20);
            shot.aimMode = pick (0, 3);
            shot.baseAngle = field (0, 255);
            shot.circleCode = pick (0, 3) == 0 ? pick (-CIRCLES, CIRCLES) : 0;
            shot.repeatCount = pick (0, 5);
            shot.speedStep = pick (-20, 20);
            shot.angleStep = pick (-30, 30);
            shot.count = pick (-1, 3);
            const int spriteAngles[] = { 0, 699, 700, 888, 998, 999 };
            shot.spriteAngle = spriteAngles[pick (0, 5)];
            shot.offsetTurn = pick (0, 9) == 0 ? -pick (1, SHOTS) : pick (0, 2);
            shot.spin = pick (-30, 30);
            const int acts[] = { 0, 0, 587, 35, 258, 5000, 11, 12 };
            shot.actOverride = acts[pick (0, 7)];
            shot.moveCode = pick (0, 3) == 0 ? pick (-MOVES, MOVES) : 0;
            shot.lifetimeCode = pick (0, 3) == 0 ? pick (1, 90) : 0;
            // Any record may be drawn, this one included, so chains can loop. The next fields of
            // links, moves and shrapnel can loop in the same way.
            shot.chainShot = pick (0, 3) == 0 ? pick (1, SHOTS) : 0;
            shot.angleDrift = pick (-8, 8);
            shot.speedDrift = pick (-8, 8);
            shot.shrapCode = pick (0, 2) == 0 ? pick (-LINKS, SHRAPS) : 0;
            // 42 is the last index of formations and has to follow the length of that list.
            shot.formation = formations[pick (0, 42)];
        }
        for (int record = 1; record <= LINKS; record++)
        {
            // Count and type both go through field, so a record can ask for INT_MAX children or a
            // type far outside the table.
            LinkDef &def = linkRecord (record, field (-1, 3), field (1, TYPES));
            def.offsetX = field (-30, 30);
            def.offsetY = field (-30, 30);
            def.offsetZ = field (-5, 5);
            def.dx = pick (-20, 20);
            def.dy = pick (-20, 20);
            def.angle = field (0, 255);
            def.act = pick (0, 3) == 0 ? field (11, 18) : 0;
            def.paramOrLifetime = pick (-60, 3);
            def.hitPoints = pick (1, 50);
            def.move = pick (0, 4) == 0 ? pick (1, MOVES) : 0;
            def.cycleShot = pick (0, 1) ? pick (1, SHOTS) : 0;
            def.cyclePause = pick (0, 20);
            def.fireDelay = field (1, 30);
            def.next = field (0, LINKS);
            def.rotationMode = field (0, 7);
            def.spreadX = field (-8, 8);
            def.spreadY = field (-8, 8);
            const int modes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999, 11, -1 };
            def.linkMode = modes[pick (0, 13)];
            def.spacingY = pick (-10, 10);
        }
        for (int move = 1; move <= MOVES; move++)
        {
            MoveDef &def = gMoveDefs[move];
            def = MoveDef {};
            def.link = pick (0, 2) == 0 ? pick (1, LINKS) : 0;
            def.duration = pick (0, 40);
            def.nextMove = pick (0, MOVES);
            def.velX = field (-20, 20);
            def.velY = field (-20, 20);
            def.spin = pick (-10, 10);
            def.circle = pick (0, 3) == 0 ? pick (1, CIRCLES) : 0;
            def.shrapnel = pick (0, 3) == 0 ? pick (1, SHRAPS) : 0;
            def.newCycleShot = pick (0, 4) == 0 ? pick (1, SHOTS) : 0;
            def.groupCommand = pick (0, 5) == 0 ? 80 : 0;
        }
        for (int record = 1; record <= CIRCLES; record++)
        {
            CircleDef &def = markingCircle (record);
            const int timers[] = { 888, 1, 3, 0, -1, 20 };
            def.timer = timers[pick (0, 5)];
            // Reaches from -1 to 10, so a circle may lead to a record that this loop does not
            // fill.
            def.next = pick (-1, CIRCLES + 2);
            def.kind = pick (0, 2);
        }
        for (int record = 1; record <= SHRAPS; record++)
        {
            ShrapDef &def = gShrapDefs[record];
            def = ShrapDef {};
            def.dxRange = pick (-20, 20);
            def.dyRange = pick (-20, 20);
            def.dzRange = pick (0, 3) == 0 ? 0 : pick (-10, 10);
            def.gravity = pick (0, 3) == 0 ? 999 : pick (-50, 50);
            def.lifeRange = pick (0, 30);
            // With a base down to -5 some particles would start with no life left. soundTable then
            // requires that none of them stays in the pool with a life below 1.
            def.lifeBase = pick (-5, 40);
            def.count = pick (0, 3) == 0 ? 0 : pick (1, 40);
            def.colourPeriod = pick (0, 1) ? 888 : pick (-1, 6);
            def.next = pick (0, SHRAPS);
            def.rotate = field (0, 255);
            def.inheritVelocity = pick (0, 1);
            def.posX = pick (0, 3) == 0 ? pick (-10, 10) : 0;
            def.glowRange = pick (-1, 5);
        }
        int fired = 0;
        for (int tick = 0; tick < 600; tick++)
        {
            if (tick % 20 == 0)
            {
                int slot = findFreeThingSlot ();
                // Turns down slot 0 as well as the -1 of a full table, in which case no shooter is
                // added this time.
                if (slot > 0)
                {
                    createThing (slot, (float) pick (0, 300), (float) pick (0, 200), 10.0f, 0.5f, 0.25f, 0, 0,
                                 pick (1, TYPES), 0, 1, 100);
                    Thing &shooter = gThings[slot];
                    shooter.spin = 2.0f;
                    // Both fields get the same record from a single draw.
                    shooter.shot = shooter.cycleShot = pick (1, SHOTS);
                    shooter.fireDelay = pick (1, 8);
                    shooter.cyclePause = pick (0, 30);
                    shooter.group = pick (0, 4) == 0 ? 80 : 0;
                    shooter.damageLink = pick (0, LINKS);
                    fired++;
                }
            }
            for (int k = 0; k < 4; k++)
            {
                int target = pick (1, MAX_THINGS - 1);
                if (gThings[target].state == STATE_FREE)
                    continue;
                // Of ten values, six take 7 hit points, one kills, one destroys and two fire a
                // random shot. Lowered hit points are left for the engine's own step to act on.
                int what = pick (0, 9);
                if (what < 6)
                    gThings[target].hitPoints -= 7;
                else if (what == 6)
                    killThing (target);
                else if (what == 7)
                    destroyThing (target);
                else
                    fireShot (target, pick (1, SHOTS));
            }
            step ();
            // A failure ends the whole test, so later seeds do not run; the trace names the seed
            // and the message the tick.
            ASSERT_TRUE (soundTable ()) << "tick " << tick;
        }
        // Shows that the tables did spawn things. An engine that created nothing would pass each
        // soundness check, but could not end with more live things than the shooters placed here.
        EXPECT_GT (liveThings (), fired);
    }
}

}
