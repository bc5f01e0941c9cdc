// Link following against the independent model's golden file
// (tests/models/link_model.cpp writes tests/fixtures/golden/link_follow.txt).
//
// The file drives the game's world: its types (scroll drift, link role, link
// anchor), link records (rotation mode) and things are placed as listed;
// then for each of 120 ticks gFrameCounter is the tick, the movers take
// their listed state, scheduled hit points are set, the children's hit
// flashes are cleared, and updateThingLink runs on every child in slot
// order. After each tick every child must hold the model's state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/player.h"
#include "common/stage.h"
#include "engine/link_follow.h"
#include "tests/engine/thing_world.h"
#include "tests/engine/model_golden.h"

namespace {

std::string goldenPath ()
{
    return modelGoldenPath ("link_follow.txt");
}

// x y z angle dx dy ddx ddy targetX targetY targetZ creationParam
// rotatedVelocity hitFlash damageState damageBlink hitPoints
struct LinkState
{
    // The position in these arrays is the only link between a value and its field. readState,
    // applyState, stateOf and STATE_NAMES must all keep the same order, or values would be
    // compared under the wrong name.
    float f[11];
    int i[5];
    float hitPoints;
};

LinkState readState (std::istream &in)
{
    LinkState s;
    std::string word;
    for (float &v : s.f)
    {
        in >> word;
        // Going through a word and strtof also accepts nan, inf and hexadecimal floats, which
        // reading straight into a float does not do reliably.
        v = std::strtof (word.c_str (), nullptr);
    }
    for (int &v : s.i)
        in >> v;
    in >> word;
    s.hitPoints = std::strtof (word.c_str (), nullptr);
    return s;
}

void applyState (Thing &t, const LinkState &s)
{
    // The pointers lead into the thing itself, so the loops write its fields. stateOf lists the
    // same fields in the same order to read them back.
    float *floats[11] = { &t.x, &t.y, &t.z, &t.angle, &t.dx, &t.dy, &t.ddx, &t.ddy, &t.targetX, &t.targetY, &t.targetZ };
    for (int k = 0; k < 11; k++)
        *floats[k] = s.f[k];
    int32_t *ints[5] = { &t.creationParam, &t.rotatedVelocity, &t.hitFlash, &t.damageState, &t.damageBlink };
    for (int k = 0; k < 5; k++)
        *ints[k] = s.i[k];
    t.hitPoints = s.hitPoints;
}

LinkState stateOf (const Thing &t)
{
    LinkState s;
    const float floats[11] = { t.x, t.y, t.z, t.angle, t.dx, t.dy, t.ddx, t.ddy, t.targetX, t.targetY, t.targetZ };
    for (int k = 0; k < 11; k++)
        s.f[k] = floats[k];
    const int32_t ints[5] = { t.creationParam, t.rotatedVelocity, t.hitFlash, t.damageState, t.damageBlink };
    for (int k = 0; k < 5; k++)
        s.i[k] = ints[k];
    s.hitPoints = t.hitPoints;
    return s;
}

// Indexes 0 to 10 name the floats, 11 to 15 the integers and 16 the hit points, which is why the
// integer loop below looks up 11 + k.
const char *STATE_NAMES[17] = { "x", "y", "z", "angle", "dx", "dy", "ddx", "ddy", "targetX", "targetY", "targetZ",
                                "creationParam", "rotatedVelocity", "hitFlash", "damageState", "damageBlink",
                                "hitPoints" };


std::vector<std::string> stateDifferences (const LinkState &want, const LinkState &got)
{
    std::vector<std::string> found;
    char text[160];
    for (int k = 0; k < 11; k++)
        if (!sameModelFloat (want.f[k], got.f[k]))
        {
            // Nine significant digits are enough to tell any two different floats apart, so a
            // difference in the last bit is still visible in the message.
            std::snprintf (text, sizeof text, "%s %.9g (model) %.9g (game)", STATE_NAMES[k], want.f[k], got.f[k]);
            found.push_back (text);
        }
    for (int k = 0; k < 5; k++)
        if (want.i[k] != got.i[k])
        {
            std::snprintf (text, sizeof text, "%s %d (model) %d (game)", STATE_NAMES[11 + k], want.i[k], got.i[k]);
            found.push_back (text);
        }
    if (!sameModelFloat (want.hitPoints, got.hitPoints))
        found.push_back ("hitPoints");
    return found;
}

TEST (LinkModel, regeneratesTheCommittedGoldenFile)
{
    expectModelWritesGolden (QIV_LINK_MODEL, "link_follow.txt");
}

class LinkModelWorld : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        // The player lines of the golden file overwrite gPlayerY, so its value is kept here and
        // put back in TearDown before the base class cleans up.
        mPlayerY = gPlayerY;
    }

    void TearDown () override
    {
        gPlayerY = mPlayerY;
        ThingWorld::TearDown ();
    }

    float mPlayerY = 0;
};

TEST_F (LinkModelWorld, everyLinkAndRotationModeFollowsAMovingTurningParentAsTheModelDoes)
{
    std::istringstream in (readWholeFile (goldenPath ()));
    std::string line;
    std::vector<std::string> found;
    int tick = 0;
    int ticksChecked = 0;
    std::vector<std::pair<int, LinkState>> sets, results;
    std::vector<std::pair<int, float>> hitPoints;

    // Carries out one tick from the lines collected since its header. Tick 0 means that only
    // set-up lines have been read so far, so there is nothing to run.
    auto runTick = [&] () {
        if (tick == 0)
            return;
        gFrameCounter = (uint32_t) tick;
        for (const auto &[slot, state] : sets)
            applyState (gThings[slot], state);
        // Scheduled hit points come after the listed states, because a state holds hit points as
        // well and would otherwise overwrite them.
        for (const auto &[slot, hp] : hitPoints)
            gThings[slot].hitPoints = hp;
        for (const auto &[slot, state] : results)
            gThings[slot].hitFlash = 0;
        // All children are updated before the first one is compared, so the comparison sees the
        // world at the end of the tick. The update order is the order of the result lines.
        for (const auto &[slot, state] : results)
            updateThingLink (slot);
        for (const auto &[slot, state] : results)
            for (const std::string &d : stateDifferences (state, stateOf (gThings[slot])))
                found.push_back ("tick " + std::to_string (tick) + " slot " + std::to_string (slot) + " (link mode " +
                                 std::to_string (gThings[slot].linkMode) + ", rotation mode " +
                                 std::to_string (gLinkDefs[gThings[slot].linkDef].rotationMode) + "): " + d);
        ticksChecked++;
        sets.clear ();
        results.clear ();
        hitPoints.clear ();
    };

    while (std::getline (in, line))
    {
        if (line.empty () || line[0] == '#')
            continue;
        std::istringstream fields (line);
        std::string word;
        fields >> word;
        if (word == "scroll")
            fields >> gScrollSpeed;
        else if (word == "player")
            fields >> gPlayerX >> gPlayerY >> gPlayerZ;
        else if (word == "type")
        {
            int n, drift, role, anchorX, anchorY;
            fields >> n >> drift >> role >> anchorX >> anchorY;
            gTdefs[n].scrollDrift = drift;
            gTdefs[n].linkRole = role;
            gTacts[n].linkAnchorX = anchorX;
            gTacts[n].linkAnchorY = anchorY;
        }
        else if (word == "linkdef")
        {
            int record, mode;
            fields >> record >> mode;
            gLinkDefs[record].rotationMode = mode;
        }
        else if (word == "thing")
        {
            int slot, type;
            fields >> slot >> type;
            Thing &t = placeThing (slot, type);
            float maxHitPoints;
            fields >> t.halfWidth >> t.halfHeight >> t.parent >> t.chainEnd >> t.chainEnd2 >> t.linkMode >>
                t.linkIndex >> t.linkDef >> t.hittable >> maxHitPoints;
            t.maxHitPoints = maxHitPoints;
            // With no damage or birth link, a change of damage state cannot put extra children
            // into slots that the golden file uses.
            t.damageLink = 0;
            t.birthLink = 0;
            applyState (t, readState (fields));
        }
        else if (word == "tick")
        {
            // A tick's lines follow its header, so the next header is the sign that they are
            // complete. The old tick must run before its number is replaced.
            runTick ();
            fields >> tick;
        }
        else if (word == "set")
        {
            int slot;
            fields >> slot;
            sets.emplace_back (slot, readState (fields));
        }
        else if (word == "hp")
        {
            int slot;
            std::string value;
            fields >> slot >> value;
            hitPoints.emplace_back (slot, std::strtof (value.c_str (), nullptr));
        }
        else
        {
            // A line that starts with none of the keywords is a result: its first word is the
            // child's slot and the rest is the state expected after the tick.
            int slot = std::atoi (word.c_str ());
            results.emplace_back (slot, readState (fields));
        }
    }
    // No header follows the last tick, so it has to be run here.
    runTick ();
    // An empty or shortened file would yield no differences at all, and the count keeps that from
    // passing.
    EXPECT_EQ (ticksChecked, 120);
    // Only the first 40 differences are printed, since one early error can spread through all
    // later ticks. The check after the loop still counts every one.
    for (size_t i = 0; i < found.size () && i < 40; i++)
        ADD_FAILURE () << found[i];
    EXPECT_EQ (found.size (), 0u) << "differences from the model's link following";
}

}
