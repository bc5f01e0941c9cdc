// The formation step against the independent model's golden table
// (tests/models/formation_model.cpp writes tests/fixtures/golden/formations.txt).
//
// The game's world of one run, as the model states it: every slot of 1 to
// 4,095 holds a thing of type 3 (an enemy no bullet search evicts) except
// the shooter in slot 50 (type 1: fire class 1, no enemy bullet; 3 repeats
// left, angle drift 5.5), the template in slot 1000 (type 2, an enemy
// bullet, in act 1), copy 1 in slot 1001 (its byte copy) and the run's free
// slots 1002 onwards. Acts 587, 35 and 258 are copies of act 1, so a copy
// put into one of them differs from the template in its act number alone.
// The shot record 400 names the code and the sprite angle code; gEarlyLevel
// is 1 for "early" runs and 0 for "late" ones ("both" runs take each).
// runFormation (50, 400, 1000, 1001) then must leave exactly the model's
// bullets: the listed fields equal as floats, every other field the
// template's (its circle slots aside), the other slots free and every
// thing outside the run's slots untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/player.h"
#include "common/stage.h"
#include "tests/engine/thing_world.h"
#include "tests/engine/model_golden.h"

#if __has_include("engine/formations.h")
#include "engine/formations.h"
// Set only where the header exists. Without it the file still compiles, the two model tests still
// run, and the comparison test fails with a message.
#define QIV_HAVE_FORMATIONS 1
#endif

namespace {

constexpr int SHOOTER_SLOT = 50;
constexpr int SHOT_RECORD = 400;
constexpr int TEMPLATE_SLOT = 1000;
constexpr int COPY1_SLOT = 1001;
// Stands for the word "all" in a run line, so slots 1002 to 1041 are freed. The coverage test
// counts only runs with this many.
constexpr int ALL_FREE = 40;
constexpr int SHOOTER_TYPE = 1;
constexpr int BULLET_TYPE = 2;
constexpr int FILLER_TYPE = 3;
// Given to gPlayerShotType so that it matches none of the types 1, 2 and 3 placed here.
constexpr int UNUSED_TYPE = 511;

std::string goldenPath ()
{
    return modelGoldenPath ("formations.txt");
}

struct GoldenTemplate
{
    float dx, dy, angle;
    int spriteAngle;
};

struct GoldenBullet
{
    int slot;
    float x, y, dx, dy, ddx, ddy, maxSpeed, angle, spin;
    int act, type, state;
};

struct GoldenRun
{
    // The run line as read, kept to head each reported difference.
    std::string line;
    int code, templ;
    // "early" or "late" limits the run to one value of gEarlyLevel; with any other word it is
    // played under both.
    std::string context;
    int freeSlots;
    std::vector<GoldenBullet> bullets;
};

struct GoldenTable
{
    std::map<int, GoldenTemplate> templates;
    std::vector<GoldenRun> runs;
};

// Reads the table line by line. A "run" line opens a run, the rows after it become its bullets,
// and "end" closes it; rows outside a run are ignored, as are blank lines and those starting with
// '#'.
GoldenTable readGolden (const std::string &text)
{
    GoldenTable table;
    std::istringstream in (text);
    std::string line;
    GoldenRun *run = nullptr;
    while (std::getline (in, line))
    {
        if (line.empty () || line[0] == '#')
            continue;
        std::istringstream fields (line);
        std::string word;
        fields >> word;
        if (word == "template")
        {
            int n;
            GoldenTemplate t;
            fields >> n >> t.dx >> t.dy >> t.angle >> t.spriteAngle;
            table.templates[n] = t;
        }
        else if (word == "run")
        {
            table.runs.emplace_back ();
            // Growing the vector can move its elements, so the pointer is taken afresh after each
            // emplace_back and used only until the next one.
            run = &table.runs.back ();
            run->line = line;
            std::string slots;
            fields >> run->code >> run->templ >> run->context >> slots;
            run->freeSlots = slots == "all" ? ALL_FREE : std::atoi (slots.c_str ());
        }
        else if (word == "end")
            run = nullptr;
        else if (run)
        {
            GoldenBullet b;
            // The first word, already taken to tell the line's kind, is the slot of a bullet row.
            b.slot = std::atoi (word.c_str ());
            // The nine numbers are read as words and given to strtof, which converts straight to
            // float and also takes hexadecimal, inf and nan spellings.
            std::string f[9];
            for (std::string &value : f)
                fields >> value;
            // The order here is the column order of a row; a changed order would put values into
            // the wrong fields without any read error.
            float *values[9] = { &b.x, &b.y, &b.dx, &b.dy, &b.ddx, &b.ddy, &b.maxSpeed, &b.angle, &b.spin };
            for (int i = 0; i < 9; i++)
                *values[i] = std::strtof (f[i].c_str (), nullptr);
            fields >> b.act >> b.type >> b.state;
            run->bullets.push_back (b);
        }
    }
    return table;
}

TEST (FormationModel, regeneratesTheCommittedGoldenTable)
{
    expectModelWritesGolden (QIV_FORMATION_MODEL, "formations.txt");
}

TEST (FormationModel, coversEveryCodeForEveryTemplate)
{
    GoldenTable table = readGolden (readWholeFile (goldenPath ()));
    // With no templates the loops below would check nothing and pass, so the count is asserted
    // first.
    ASSERT_GE (table.templates.size (), 4u);
    for (int code = 900; code <= 999; code++)
        for (const auto &[n, t] : table.templates)
        {
            int runs = 0;
            // Each match adds 1. Runs short of slots do not count, so a code listed only with,
            // say, 2 free slots still fails here.
            for (const GoldenRun &run : table.runs)
                runs += run.code == code && run.templ == n && run.freeSlots == ALL_FREE;
            EXPECT_GE (runs, 1) << "code " << code << " template " << n;
        }
}


class FormationGolden : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        // Saved after the base class has set its world up and put back in TearDown before the base
        // class cleans up.
        mEarlyLevel = gEarlyLevel;
        mPlayerShotType = gPlayerShotType;
        mSkill = gSkill;
        gPlayerShotType = UNUSED_TYPE;
        gSkill = 5;
        gGameMode = 0;

        Act &act = heldAct (1);
        act.halfWidth = 4;
        act.halfHeight = 6;
        act.boxX1 = 1;
        act.boxY1 = 2;
        act.boxX2 = 7;
        act.boxY2 = 10;
        // Must follow the box values above, since the whole act is copied as it stands at this
        // point.
        gActs[587] = gActs[35] = gActs[258] = act;
        gTacts[SHOOTER_TYPE].fireClass = 1;
        gTdefs[SHOOTER_TYPE].enemyBullet = 0;
        gTdefs[BULLET_TYPE].enemyBullet = 1;
        gTacts[BULLET_TYPE].spawnAct = 1;
        gThingHighWater = MAX_THINGS;

        // Slot 0 stays as the base class left it. The shooter is placed after this loop, which
        // would otherwise overwrite it.
        for (int slot = 1; slot < MAX_THINGS; slot++)
            placeThing (slot, FILLER_TYPE);
        Thing &shooter = placeThing (SHOOTER_SLOT, SHOOTER_TYPE);
        shooter.repeatCount = 3;
        shooter.angleDrift = 5.5f;
        // Taken last, so that it includes the fillers and the shooter. Every run starts from this
        // snapshot, and differences compares the slots outside the run with it.
        mBase.assign (gThings, gThings + MAX_THINGS);
    }

    void TearDown () override
    {
        gEarlyLevel = mEarlyLevel;
        gPlayerShotType = mPlayerShotType;
        gSkill = mSkill;
        ThingWorld::TearDown ();
    }

    // Sets up the run's world; returns the template as placed.
    Thing setUpRun (const GoldenRun &run, const GoldenTemplate &t, int earlyLevel)
    {
        // Undoes whatever the previous run did to the table, so the order of the runs does not
        // matter.
        std::memcpy (gThings, mBase.data (), sizeof gThings);
        std::memset (gThingBusy, 0, sizeof gThingBusy);
        gEarlyLevel = earlyLevel;
        Thing &templ = placeThing (TEMPLATE_SLOT, BULLET_TYPE);
        templ.x = 120.5f;
        templ.y = 64.25f;
        templ.dx = t.dx;
        templ.dy = t.dy;
        templ.ddx = 0.0625f;
        templ.ddy = -0.03125f;
        templ.maxSpeed = 6;
        templ.angle = t.angle;
        templ.spin = 1.5f;
        templ.owner = SHOOTER_SLOT;
        templ.lifetime = 300;
        templ.group = 7;
        // Comes after every template field is set, because copy 1 has to match the template byte
        // for byte when the formation starts.
        std::memcpy (&gThings[COPY1_SLOT], &templ, sizeof templ);
        // With 3 free slots this frees 1002, 1003 and 1004; with 0 the formation has only the
        // template and copy 1.
        for (int k = 0; k < run.freeSlots; k++)
            freeSlot (COPY1_SLOT + 1 + k);
        ShotDef &shot = gShotDefs[SHOT_RECORD];
        // Clears the fields of the record that are not set below, so nothing carries over from an
        // earlier run.
        shot = ShotDef {};
        shot.thingType = BULLET_TYPE;
        shot.spriteAngle = t.spriteAngle;
        shot.formation = run.code;
        // Returned by value: the formation may change or free slot 1000, and differences needs the
        // template as it was before.
        return templ;
    }

    // The differences between the game's bullets and the run's, one line each.
    std::vector<std::string> differences (const GoldenRun &run, const Thing &templ)
    {
        std::vector<std::string> found;
        auto note = [&] (int slot, const std::string &what) {
            found.push_back (run.line + ": slot " + std::to_string (slot) + " " + what);
        };
        // The last slot the run may use: 1001 with no free slots, 1004 with 3, 1041 with all.
        int lastSlot = COPY1_SLOT + run.freeSlots;
        std::map<int, const GoldenBullet *> expected;
        for (const GoldenBullet &b : run.bullets)
            expected[b.slot] = &b;
        // Walks the slots rather than the rows, so a surplus bullet is found as well as a missing
        // one.
        for (int slot = TEMPLATE_SLOT; slot <= lastSlot; slot++)
        {
            const Thing &got = gThings[slot];
            auto it = expected.find (slot);
            if (it == expected.end ())
            {
                if (got.state != STATE_FREE)
                    note (slot, "holds a thing where the model leaves none");
                continue;
            }
            const GoldenBullet &b = *it->second;
            if (got.state == STATE_FREE)
            {
                note (slot, "is free where the model leaves a bullet");
                continue;
            }
            const float model[9] = { b.x, b.y, b.dx, b.dy, b.ddx, b.ddy, b.maxSpeed, b.angle, b.spin };
            // Must keep the order of the model array and of the names, as the three are matched by
            // index.
            const float game[9] = { got.x, got.y, got.dx, got.dy, got.ddx, got.ddy, got.maxSpeed, got.angle, got.spin };
            static const char *names[9] = { "x", "y", "dx", "dy", "ddx", "ddy", "maxSpeed", "angle", "spin" };
            for (int i = 0; i < 9; i++)
                if (!sameModelFloat (model[i], game[i]))
                {
                    char text[128];
                    // Nine significant digits are enough to tell any two different floats apart,
                    // so a difference in the last bit still shows.
                    std::snprintf (text, sizeof text, "%s %.9g (model) %.9g (game)", names[i], model[i], game[i]);
                    note (slot, text);
                }
            if (got.act != b.act || got.type != b.type || got.state != b.state)
                note (slot, "act/type/state " + std::to_string (got.act) + "/" + std::to_string (got.type) + "/" +
                                std::to_string (got.state) + ", the model's " + std::to_string (b.act) + "/" +
                                std::to_string (b.type) + "/" + std::to_string (b.state));
            // Builds the expected bytes from the template, then takes over the fields already
            // compared above. What memcmp still finds is a change elsewhere, such as a lifetime
            // other than 300 or a group other than 7.
            Thing want = templ;
            want.x = got.x, want.y = got.y, want.dx = got.dx, want.dy = got.dy;
            want.ddx = got.ddx, want.ddy = got.ddy, want.maxSpeed = got.maxSpeed;
            want.angle = got.angle, want.spin = got.spin;
            want.act = got.act, want.type = got.type, want.state = got.state;
            // The circle slots are taken from the game's bullet, so they never count as a
            // difference.
            std::memcpy (want.circles, got.circles, sizeof want.circles);
            if (std::memcmp (&want, &got, sizeof want) != 0)
                note (slot, "differs from the template in a field the row does not name");
        }
        // Covers slots 0 to 999 and those after lastSlot. The shooter in slot 50 is among them, so
        // a formation that used up one of its 3 repeats would be reported.
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if ((slot < TEMPLATE_SLOT || slot > lastSlot) && std::memcmp (&gThings[slot], &mBase[slot], sizeof (Thing)))
                note (slot, "was changed outside the run's slots");
        // setUpRun cleared every mark, so one still set here was left by the formation.
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThingBusy[slot])
                note (slot, "is left marked busy");
        return found;
    }

    std::vector<Thing> mBase;
    int mEarlyLevel = 0, mPlayerShotType = 0, mSkill = 0;
};

TEST_F (FormationGolden, runFormationLeavesTheModelsBullets)
{
#ifndef QIV_HAVE_FORMATIONS
    FAIL () << "runFormation (engine/formations.h) is not built yet";
#else
    GoldenTable table = readGolden (readWholeFile (goldenPath ()));
    ASSERT_FALSE (table.runs.empty ());
    std::vector<std::string> found;
    int runsDone = 0;
    for (const GoldenRun &run : table.runs)
    {
        // A run naming a template the table lacks makes at() throw, which fails the test instead
        // of playing zeros.
        const GoldenTemplate &t = table.templates.at (run.templ);
        for (int early = 0; early <= 1; early++)
        {
            if ((run.context == "early" && !early) || (run.context == "late" && early))
                continue;
            // The template has to be caught before runFormation, which works on the same slots.
            Thing templ = setUpRun (run, t, early);
            runFormation (SHOOTER_SLOT, SHOT_RECORD, TEMPLATE_SLOT, COPY1_SLOT);
            runsDone++;
            for (std::string &d : differences (run, templ))
                found.push_back ((early ? "[early] " : "[late] ") + d);
        }
    }
    // Guards against a table cut short, which would otherwise pass with few comparisons.
    EXPECT_GT (runsDone, 1000);
    // Prints at most 40 differences, as one wrong rule can spoil many runs; the check below still
    // gives the full number.
    for (size_t i = 0; i < found.size () && i < 40; i++)
        ADD_FAILURE () << found[i];
    EXPECT_EQ (found.size (), 0u) << "differences from the model's table";
#endif
}

}
