// The sample archive's definition tables read by the game's own loaders: every
// record a shot, move, type, explosion, player record or level row names holds
// something, every chain the data can follow ends, and level A gives the
// combat what it needs (rows that fire, deaths that drop every pickup kind).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "services/archive.h"
#include "services/text_tables.h"
#include "tests/tools/sample_archive.h"

namespace {

constexpr int SCRIPT_ROWS = 256;
constexpr int SPAWN = 1;
constexpr int QUEUE = 5;
constexpr int AFTER = 17;
constexpr int END = 20;
constexpr int BOSS_BAR = 4;
constexpr int CHAIN_BOUND = 2048;

// A negative record code v names record 1000 - v; 888 the next record and
// -999 the record itself (shots only).
int shotFromCode (int code, int record)
{
    if (code == 888)
        return record + 1;
    if (code == -999)
        return record;
    return code < 0 ? 1000 - code : code;
}

bool holds (const WordTable &table, int record, int capacity)
{
    if (record < 0 || record >= capacity)
        return false;
    for (int word = 0; word < DEF_WORDS; word++)
        if (table.at (record, word) != 0)
            return true;
    return false;
}

class SampleTables : public SampleArchive
{
protected:
    void SetUp () override
    {
        SampleArchive::SetUp ();
        mTdef = defTable ("tdef.def", MAX_TDEFS);
        mTact = defTable ("tact.def", MAX_TDEFS);
        mShot = defTable ("shot.def", MAX_SHOT_DEFS);
        mMove = defTable ("move.def", MAX_MOVE_DEFS);
        mExp = defTable ("exp.def", MAX_EXP_DEFS);
        mPlay = defTable ("play.def", MAX_PLAY_DEFS);
        mShrap = defTable ("shrap.def", MAX_SHRAP_DEFS);
        mActs.assign (MAX_ACTS, Act {});
        loadActTable ("main.act", mActs.data (), MAX_ACTS, nullptr, 0, ACT_FRAMES_ARE_PICTURES);
        mPlayerActs.assign (MAX_PLAYER_ACTS, Act {});
        loadActTable ("play.act", mPlayerActs.data (), MAX_PLAYER_ACTS, nullptr, 0, ACT_FRAMES_ARE_PICTURES);
    }

    // Read without pictures, an act keeps its length (its frames are the
    // sprite list's test).
    bool act (int number) const { return number >= 1 && number < MAX_ACTS && mActs[number].length != 0; }
    bool shot (int record) const { return record >= 1 && holds (mShot, record, MAX_SHOT_DEFS); }
    bool move (int record) const { return record >= 1 && holds (mMove, record, MAX_MOVE_DEFS); }
    bool explosion (int record) const { return record >= 1 && holds (mExp, record, MAX_EXP_DEFS); }

    // A type the engine can make: its default and spawn acts show something.
    bool type (int number) const
    {
        return number >= 1 && number < MAX_TDEFS && act (mTdef.at (number, 0)) && act (mTact.at (number, 0));
    }

    // The explosion chain from `record`: each record once, to its end.
    std::vector<int> explosionChain (int record) const
    {
        std::vector<int> chain;
        std::set<int> seen;
        for (; record != 0; record = mExp.at (record, 21))
        {
            if (!seen.insert (record).second)
            {
                ADD_FAILURE () << "the chain comes back to " << record;
                break;
            }
            if (!explosion (record))
            {
                ADD_FAILURE () << "the chain reaches the empty record " << record;
                break;
            }
            chain.push_back (record);
        }
        return chain;
    }

    // The pickup events of the things a death's explosions throw out.
    std::set<int> pickupsOfDeath (int thingType) const
    {
        std::set<int> events;
        for (int word : {1, 4})
            if (mTact.at (thingType, word) > 0)
                for (int record : explosionChain (mTact.at (thingType, word)))
                    if (type (mExp.at (record, 15)) && mTdef.at (mExp.at (record, 15), 28) != 0)
                        events.insert (mTdef.at (mExp.at (record, 15), 28));
        return events;
    }

    WordTable mTdef, mTact, mShot, mMove, mExp, mPlay, mShrap;
    std::vector<Act> mActs, mPlayerActs;
};

// A level's script rows and its deck's triggers, from the game's objects.
struct LevelScript
{
    WordTable rows;
    std::vector<int> triggers;   // by map row of the deck, from the bottom
};

LevelScript readLevel (char letter)
{
    LevelScript level;
    level.rows.words.assign ((size_t) SCRIPT_ROWS * DEF_WORDS, 0);
    std::string name = std::string ("level") + letter;
    loadDefWords ((name + "scr.dat").c_str (), level.rows.words.data (), SCRIPT_ROWS);
    // A map row is its cells, a space, three digits and a separator.
    FILE *map = openTextObject ((name + "map0.dat").c_str ());
    EXPECT_NE (map, nullptr) << name;
    if (!map)
        return level;
    int c;
    while ((c = fgetc (map)) != EOF)
        if (c == ' ')
            level.triggers.push_back (readNumber (map));
    fclose (map);
    return level;
}

// The rows a level can run: from its triggers along next rows, queued and
// delayed rows and the death rows of its spawns.
std::set<int> reachableRows (const LevelScript &level)
{
    std::set<int> reached;
    std::vector<int> open (level.triggers.begin (), level.triggers.end ());
    while (!open.empty ())
    {
        int row = open.back ();
        open.pop_back ();
        if (row < 1 || row >= SCRIPT_ROWS || level.rows.at (row, 0) < 1 || !reached.insert (row).second)
            continue;
        int next = level.rows.at (row, 31);
        open.push_back (next == 888 ? row + 1 : next);
        int command = level.rows.at (row, 0);
        if (command == AFTER)
            open.push_back (level.rows.at (row, 2));
        if (command == QUEUE)
            open.push_back (level.rows.at (row, 3));
        if (command == SPAWN)
            open.push_back (level.rows.at (row, 11));
    }
    return reached;
}

const char LETTERS[] = "ABCDEFGHIJK";

TEST_F (SampleTables, everyShotRecordNamesTypesActsMovesAndRecordsThatHoldSomething)
{
    int fired = 0;
    for (int n = 1; n < MAX_SHOT_DEFS; n++)
    {
        if (!shot (n))
            continue;
        SCOPED_TRACE ("shot " + std::to_string (n));
        fired++;
        int bullet = mShot.at (n, 0);
        EXPECT_TRUE (bullet == 0 || type (bullet)) << "bullet type " << bullet;
        if (bullet != 0)
        {
            EXPECT_NE (mTdef.at (bullet, 29), 0) << "bullets are enemy bullets";
        }
        int next = mShot.at (n, 2);
        EXPECT_TRUE (next == 0 || shot (shotFromCode (next, n))) << "next shot " << next;
        EXPECT_TRUE (mShot.at (n, 1) > 0 || next != 0) << "a delay or a following shot";
        if (int chain = mShot.at (n, 27))
        {
            EXPECT_TRUE (shot (shotFromCode (chain, n))) << "chain shot " << chain;
        }
        if (mShot.at (n, 21) < 0)
        {
            int own = n > 1029 ? 1000 - mShot.at (n, 21) : -mShot.at (n, 21);
            EXPECT_TRUE (shot (own)) << "the bullets' own shot " << own;
        }
        if (mShot.at (n, 23) < 0)
        {
            EXPECT_TRUE (act (-mShot.at (n, 23))) << "first act " << -mShot.at (n, 23);
        }
        if (mShot.at (n, 25) != 0)
        {
            EXPECT_TRUE (move (std::abs (mShot.at (n, 25)))) << "move " << mShot.at (n, 25);
        }
        if (mShot.at (n, 30) > 0)
        {
            EXPECT_TRUE (holds (mShrap, mShot.at (n, 30), MAX_SHRAP_DEFS)) << "shrapnel";
        }
    }
    EXPECT_GT (fired, 40);
    // The loader rewrites these records' aim, counts and angles; the file
    // gives their bullets and timing.
    for (int n : {324, 325, 326, 327, 328, 329, 351, 352, 353, 929, 1052, 1053, 1054, 1484, 1485, 1486})
    {
        EXPECT_TRUE (type (mShot.at (n, 0))) << "rewritten record " << n;
        EXPECT_GT (mShot.at (n, 1), 0) << "rewritten record " << n;
    }
    EXPECT_TRUE (act (586)) << "the first act the loader gives record 325";
}

// Records 404 and 408 to 499 each fire formation record + 500 on aimed small
// bullets shown on sprite angle 998; a few add repeats, a drift, an orb or
// more bullet indices, so the formations meet what the firing code feeds them.
TEST_F (SampleTables, formationTestRecordsFireOneCodeEach)
{
    struct Extra
    {
        int record, repeats, drift, move, bullets;
    };
    const Extra extras[] = {
        {404, 3, 0, 0, 1}, {409, 0, 0, 0, 2}, {413, 0, 0, 50, 1}, {418, 0, 0, 0, 3}, {428, 0, 0, 0, 2},
        {430, 3, 0, 0, 1}, {431, 3, 0, 0, 1}, {440, 0, 0, 0, 2}, {455, 4, 6, 0, 1}, {470, 0, 0, 0, 2},
        {490, 0, 0, 0, 2},
    };
    WordTable circles = defTable ("circle.def", MAX_CIRCLE_DEFS);
    for (int n = 404; n < 500; n++)
    {
        SCOPED_TRACE ("shot " + std::to_string (n));
        if (n >= 405 && n <= 407)
        {
            EXPECT_FALSE (shot (n)) << "no formation code to test";
            continue;
        }
        Extra expected {n, 0, 0, 0, 1};
        for (const Extra &extra : extras)
            if (extra.record == n)
                expected = extra;
        EXPECT_EQ (mShot.at (n, 31), n + 500) << "formation";
        EXPECT_EQ (mShot.at (n, 0), 60) << "small bullets";
        EXPECT_EQ (mShot.at (n, 3), 700) << "aimed";
        EXPECT_EQ (mShot.at (n, 4), 700) << "aimed";
        EXPECT_EQ (mShot.at (n, 20), 998) << "sprite angle";
        EXPECT_GT (mShot.at (n, 1), 0) << "a delay";
        EXPECT_EQ (mShot.at (n, 16), expected.repeats) << "repeats";
        EXPECT_EQ (mShot.at (n, 28), expected.drift) << "drift";
        EXPECT_EQ (mShot.at (n, 25), expected.move) << "move";
        EXPECT_EQ (mShot.at (n, 19) + 1, expected.bullets) << "bullet indices";
        if (expected.bullets > 1)
        {
            EXPECT_NE (mShot.at (n, 18), 0) << "the indices are parted";
        }
        if (expected.move != 0)
        {
            int circle = mMove.at (expected.move, 20);
            ASSERT_TRUE (holds (circles, circle, MAX_CIRCLE_DEFS)) << "the move's orb " << circle;
            EXPECT_EQ (circles.at (circle, 5), 888) << "the orb stays";
            for (int word : {3, 4, 6, 7, 19})
                EXPECT_EQ (mMove.at (expected.move, word), 702) << "the move keeps word " << word;
        }
    }
    int rings = 0;
    for (int code : {911, 912, 913, 914})
        rings += mShot.at (code - 500, 25) != 0;
    EXPECT_EQ (rings, 1) << "one ring carries orbs";
}

// A delay of 0 fires the following record in the same call: every such run
// must reach a record with a delay (or no following shot) without returning
// to a record it has fired.
TEST_F (SampleTables, delayZeroChainsReachADelayWithoutComingBack)
{
    int chains = 0;
    for (int n = 1; n < MAX_SHOT_DEFS; n++)
    {
        if (!shot (n) || mShot.at (n, 1) != 0)
            continue;
        chains++;
        std::set<int> fired;
        int record = n;
        while (shot (record) && mShot.at (record, 1) == 0 && mShot.at (record, 2) != 0)
        {
            ASSERT_TRUE (fired.insert (record).second) << "the chain from " << n << " comes back to " << record;
            int next = shotFromCode (mShot.at (record, 2), record);
            if (next == record)
                break;
            record = next;
        }
    }
    EXPECT_GT (chains, 0) << "a delay-0 chain";
}

TEST_F (SampleTables, everyMoveNamesMovesShotsActsAndExplosionsThatHoldSomething)
{
    bool patrol = false, arrival = false, aims = false, homing = false, groupFire = false;
    for (int r = 1; r < MAX_MOVE_DEFS; r++)
    {
        if (!move (r))
            continue;
        SCOPED_TRACE ("move " + std::to_string (r));
        int next = mMove.at (r, 2);
        EXPECT_TRUE (next == 0 || move (next == 888 ? r + 1 : next)) << "next move " << next;
        int mode = mMove.at (r, 29);
        int actWord = mMove.at (r, 27);
        if (mode == 998)
        {
            // The travel speed; startMove also starts it as an act, which must name none.
            EXPECT_LE (actWord, -(MAX_ACTS - 1000)) << "travel speed " << actWord;
            patrol |= mMove.at (r, 3) == 888 || mMove.at (r, 3) == 889;
        }
        else if (actWord != 0)
        {
            EXPECT_TRUE (act (actWord)) << "act " << actWord;
        }
        if (mode == 999)
        {
            EXPECT_TRUE (move (mMove.at (r, 28))) << "the record applied on arrival";
            arrival = true;
        }
        if (mMove.at (r, 26) > 0)
        {
            EXPECT_TRUE (shot (mMove.at (r, 26))) << "new cycle shot";
        }
        if (mMove.at (r, 24) != 0)
        {
            EXPECT_TRUE (explosion (mMove.at (r, 24))) << "explosion";
        }
        aims |= mMove.at (r, 6) >= 700 && mMove.at (r, 6) <= 705 && mMove.at (r, 7) != 0;
        homing |= mMove.at (r, 11) > 800 && mMove.at (r, 30) == 2;
        groupFire |= mMove.at (r, 31) >= 1 && mMove.at (r, 31) <= 899;
    }
    EXPECT_TRUE (patrol && arrival) << "a patrol between preset points";
    EXPECT_TRUE (aims) << "a turn towards the ship";
    EXPECT_TRUE (homing) << "a homing dive";
    EXPECT_TRUE (groupFire) << "a group fire";
}

// The warden's birth link walk gives it rigid and turning guns, a tail
// between two anchors, an orbiting pod and a part with an orb and a spinning
// line; its parts fire rings, fans and a speed line; it has a damage link and
// a damage move, and dies in chained shrapnel bursts.
TEST_F (SampleTables, theWardenIsACoreWithLinkedPartsThatFireFormations)
{
    constexpr int WARDEN = 75;
    WordTable links = defTable ("link.def", MAX_LINK_DEFS);
    WordTable circles = defTable ("circle.def", MAX_CIRCLE_DEFS);
    std::multiset<int> modes;
    std::set<int> formations, partTypes;
    int walked = 0;
    int first = mTdef.at (WARDEN, 5);
    ASSERT_TRUE (holds (links, first, MAX_LINK_DEFS)) << "birth link";
    for (int record = first; record != 0 && walked < 16; walked++)
    {
        SCOPED_TRACE ("link " + std::to_string (record));
        ASSERT_TRUE (holds (links, record, MAX_LINK_DEFS));
        int part = links.at (record, 12);
        ASSERT_TRUE (type (part)) << "part type " << part;
        partTypes.insert (part);
        EXPECT_TRUE (act (links.at (record, 11))) << "the part's act";
        EXPECT_NE (mTact.at (part, 11), 0) << "the part throws shrapnel as it dies";
        for (int c = 0; c <= links.at (record, 18); c++)
            modes.insert (links.at (record, 28));
        for (int shot = links.at (record, 19), n = 0; shot != 0 && n < 8; n++)
        {
            ASSERT_TRUE (this->shot (shot)) << "shot " << shot;
            formations.insert (mShot.at (shot, 31));
            int next = mShot.at (shot, 2);
            if (next == -999 || next == 0)
                break;
            shot = shotFromCode (next, shot);
        }
        int next = links.at (record, 22);
        record = next == 888 ? record + 1 : next;
    }
    EXPECT_LT (walked, 16) << "the walk ends";
    EXPECT_TRUE (modes.count (2) && modes.count (9)) << "a rigid and a turning gun";
    EXPECT_GE (modes.count (4), 3u) << "a tail of segments";
    EXPECT_EQ (modes.count (7), 1u) << "an orbiting pod";
    for (int code : {909, 913, 914, 918, 928})
        EXPECT_TRUE (formations.count (code)) << "no part fires formation " << code;
    // The tail's divisor is the first record's count + 1: it must give each
    // segment a place short of the far end, and the damage link keeps it.
    EXPECT_GT (links.at (first, 18), 0);
    EXPECT_EQ (links.at (first, 28), 4) << "the tail comes first";
    int damageLink = mTdef.at (WARDEN, 1);
    ASSERT_TRUE (holds (links, damageLink, MAX_LINK_DEFS)) << "damage link";
    EXPECT_EQ (links.at (damageLink, 18), links.at (first, 18));
    EXPECT_GT (mTact.at (WARDEN, 2), 4) << "a damage move is started above 4";
    EXPECT_TRUE (move (mTact.at (WARDEN, 2)));

    // A part carries a permanent orb and a spinning line.
    bool orb = false, line = false;
    for (int part : partTypes)
        for (int circle = mTdef.at (part, 20), n = 0; circle != 0 && n < 8; circle = circles.at (circle, 9), n++)
        {
            ASSERT_TRUE (holds (circles, circle, MAX_CIRCLE_DEFS)) << "circle " << circle;
            bool permanent = circles.at (circle, 5) == 888;
            orb = orb || (permanent && circles.at (circle, 10) == 0 && circles.at (circle, 4) >= 6);   // radius size / 6
            line = line || (permanent && circles.at (circle, 10) == 1 && circles.at (circle, 12) != 0);
        }
    EXPECT_TRUE (orb) << "a permanent orb";
    EXPECT_TRUE (line) << "a spinning line";

    // The cores' death bursts: a chain of records moving the point on
    // (posX, posY), turned at random and by the core, glowing, their colours
    // cycling at random periods.
    for (int core : {WARDEN, 73, 84})
    {
        SCOPED_TRACE ("type " + std::to_string (core));
        std::set<int> rotations;
        int records = 0, moved = 0, glowing = 0, randomPeriods = 0;
        for (int r = mTact.at (core, 11); r != 0 && records < 8; r = mShrap.at (r, 19), records++)
        {
            ASSERT_TRUE (holds (mShrap, r, MAX_SHRAP_DEFS)) << "shrapnel " << r;
            rotations.insert (mShrap.at (r, 20));
            moved += mShrap.at (r, 22) != 0 || mShrap.at (r, 23) != 0;
            glowing += mShrap.at (r, 24) > 0;
            randomPeriods += mShrap.at (r, 17) == 888;
        }
        EXPECT_GE (records, 3) << "a chained burst";
        EXPECT_LT (records, 8) << "the chain ends";
        EXPECT_EQ (moved, records);
        EXPECT_TRUE (rotations.count (888) && rotations.count (889));
        EXPECT_EQ (glowing, records);
        EXPECT_EQ (randomPeriods, records);
    }
}

// Every type some table or level makes: its acts exist, its death act chain
// ends the thing, its explosions and terrain explosion hold something.
TEST_F (SampleTables, everyTypeTheTablesMakeHasItsActsAndEndsItsDeath)
{
    std::set<int> made;
    for (int n = 1; n < MAX_SHOT_DEFS; n++)
        if (shot (n) && mShot.at (n, 0) != 0)
            made.insert (mShot.at (n, 0));
    for (int r = 1; r < MAX_EXP_DEFS; r++)
        if (explosion (r))
            made.insert (mExp.at (r, 15));
    for (int word : {0, 1, 2, 3})
        made.insert (mPlay.at (1, word));
    for (int level = 0; level <= 10; level++)
        for (int word : {1, 5})
            made.insert (mPlay.at (6 + level, word));
    for (const char *letter = LETTERS; *letter; letter++)
    {
        LevelScript level = readLevel (*letter);
        for (int row = 1; row < SCRIPT_ROWS; row++)
            if (level.rows.at (row, 0) == SPAWN)
                made.insert (level.rows.at (row, 1));
    }
    for (int t : made)
    {
        SCOPED_TRACE ("type " + std::to_string (t));
        ASSERT_TRUE (type (t));
        if (int death = mTact.at (t, 9))
        {
            // Followed to next act 0 or command 777 (ends the dying thing).
            bool ends = false;
            int number = death;
            for (int k = 0; k < 64 && act (number) && !ends; k++)
            {
                ends = mActs[number].nextAct == 0 || mActs[number].command == 777;
                number = mActs[number].nextAct == 888 ? number + 1 : mActs[number].nextAct;
            }
            EXPECT_TRUE (ends) << "death act " << death;
        }
        for (int word : {1, 4, 5})
            if (mTact.at (t, word) > 0)
            {
                EXPECT_TRUE (explosion (mTact.at (t, word))) << "explosion word " << word;
                for (int record : explosionChain (mTact.at (t, word)))
                {
                    EXPECT_TRUE (type (mExp.at (record, 15))) << "explosion " << record;
                }
            }
        int terrain = mTact.at (t, 15);
        if (terrain > 2)
        {
            // The game rewrites the record's depth offset, which it does only for 3 to 255.
            EXPECT_TRUE (terrain <= 255 && explosion (terrain)) << "terrain explosion " << terrain;
        }
        if (mTdef.at (t, 28) != 0)
        {
            EXPECT_EQ (mTdef.at (t, 2), 1) << "a pickup touches the ship";
        }
    }
}

TEST_F (SampleTables, playerRecordsNameShotTypesItemsAndAnimationsThatExist)
{
    // Main shots A and B, the fan shot, reflected bullets, the two weapon slots.
    for (int t : {mPlay.at (1, 0), mPlay.at (1, 1), mPlay.at (1, 2), mPlay.at (1, 3), mPlay.at (4, 1), mPlay.at (5, 1)})
    {
        EXPECT_TRUE (type (t)) << "shot type " << t;
        EXPECT_EQ (mTdef.at (t, 2), 2) << "type " << t << " is a player shot";
        EXPECT_NE (mTdef.at (t, 30), 0) << "type " << t << " scores its hits";
    }
    // Item kinds 0, 1 and 2: small, score and big items.
    const int kinds[][2] = {{4, 1}, {19, 5}, {7, 2}};
    for (const auto &kind : kinds)
    {
        EXPECT_TRUE (type (mPlay.at (1, kind[0]))) << "item word " << kind[0];
        EXPECT_EQ (mTdef.at (mPlay.at (1, kind[0]), 28), kind[1]) << "item word " << kind[0];
    }
    EXPECT_TRUE (explosion (mPlay.at (1, 5))) << "the ship's explosion";
    EXPECT_TRUE (holds (mShrap, mPlay.at (1, 11), MAX_SHRAP_DEFS)) << "the ship's sparks";
    EXPECT_TRUE (move (mPlay.at (1, 15))) << "the items' attraction";
    EXPECT_GT (mPlay.at (1, 16), 0);
    EXPECT_TRUE (act (mPlay.at (1, 20)));
    for (int word = 0; word < 5; word++)
    {
        int number = mPlay.at (2, word);
        ASSERT_TRUE (number >= 0 && number < MAX_PLAYER_ACTS) << "animation word " << word;
        EXPECT_NE (mPlayerActs[number].length, 0) << "animation word " << word << " names act " << number;
    }
    EXPECT_GT (mPlay.at (0, 0), mPlay.at (0, 1)) << "a diagonal speed above 0";
    for (int word : {0, 2, 5})
    {
        EXPECT_GT (mPlay.at (3, word), 0) << "main damage word " << word;
    }
    EXPECT_GT (mPlay.at (3, 1), 0) << "main interval";
    for (int slot : {4, 5})
        for (int word : {3, 4})
        {
            EXPECT_GT (mPlay.at (slot, word), 0) << "record " << slot << " word " << word;
        }
    for (int level = 0; level <= 10; level++)
    {
        SCOPED_TRACE ("interlude of level " + std::to_string (level));
        for (int word : {2, 6})
        {
            EXPECT_TRUE (mPlay.at (6 + level, word) == 0 || shot (mPlay.at (6 + level, word)));
        }
        for (int word : {3, 7})
        {
            EXPECT_TRUE (move (mPlay.at (6 + level, word)));
        }
        EXPECT_GT (mPlay.at (6 + level, 14), 0) << "spawn period";
    }
}

// Every level's rows name shots and moves that hold something, and each
// level reaches its end row.
TEST_F (SampleTables, everyLevelFiresRecordsThatExistAndReachesItsEnd)
{
    for (const char *letter = LETTERS; *letter; letter++)
    {
        SCOPED_TRACE (std::string ("level ") + *letter);
        LevelScript level = readLevel (*letter);
        int firing = 0;
        for (int row = 1; row < SCRIPT_ROWS; row++)
        {
            if (level.rows.at (row, 0) != SPAWN)
                continue;
            if (int code = level.rows.at (row, 20))
            {
                EXPECT_TRUE (shot (code < 0 ? 1000 - code : code)) << "row " << row << " shot " << code;
                firing++;
            }
            if (int record = level.rows.at (row, 16))
            {
                EXPECT_TRUE (move (record)) << "row " << row;
            }
        }
        EXPECT_GE (firing, 2) << "firing waves";
        bool ends = false;
        for (int row : reachableRows (level))
            ends |= level.rows.at (row, 0) == END;
        EXPECT_TRUE (ends);
    }
}

// Level A: its rows fire (324 and 351 among them), move by patrols and dives,
// the deaths of what it spawns drop every pickup kind, a thing explodes on the
// terrain, and the boss with the bar fires a chain whose death row ends it.
TEST_F (SampleTables, levelAGivesTheCombatEverythingItExercises)
{
    LevelScript level = readLevel ('A');
    std::set<int> shots, moves, pickups, types;
    int bossGroup = 0;
    for (int row = 1; row < SCRIPT_ROWS; row++)
        if (level.rows.at (row, 0) == BOSS_BAR)
            bossGroup = level.rows.at (row, 1);
    ASSERT_GT (bossGroup, 0);
    bool bossChains = false, bossEnds = false;
    std::set<int> reached = reachableRows (level);
    for (int row : reached)
    {
        if (level.rows.at (row, 0) != SPAWN)
            continue;
        int t = level.rows.at (row, 1);
        types.insert (t);
        std::set<int> drops = pickupsOfDeath (t);
        pickups.insert (drops.begin (), drops.end ());
        int code = level.rows.at (row, 20);
        int fired = code < 0 ? 1000 - code : code;
        if (code != 0)
            shots.insert (fired);
        // The move chain, each record once.
        for (int r = level.rows.at (row, 16); move (r) && moves.insert (r).second;)
        {
            int next = mMove.at (r, 29) == 999 ? mMove.at (r, 28) : mMove.at (r, 2);
            r = next == 888 ? r + 1 : next;
        }
        if (level.rows.at (row, 29) == bossGroup)
        {
            bossChains = shot (fired) && mShot.at (fired, 27) != 0;
            int deathRow = level.rows.at (row, 11);
            LevelScript fromDeath = level;
            fromDeath.triggers = {deathRow};
            for (int r : reachableRows (fromDeath))
                bossEnds |= level.rows.at (r, 0) == END;
        }
    }
    EXPECT_TRUE (shots.count (324) && shots.count (351)) << "rows fire records the loader rewrites";
    EXPECT_GE (shots.size (), 10u);
    EXPECT_EQ (pickups, (std::set<int> {1, 2, 3, 4, 5})) << "deaths drop every pickup kind";
    bool terrain = false, patrol = false, homing = false;
    for (int t : types)
        terrain |= mTact.at (t, 15) > 2;
    for (int r : moves)
    {
        patrol |= mMove.at (r, 29) == 998 && mMove.at (r, 3) == 888;
        homing |= mMove.at (r, 11) > 800;
    }
    EXPECT_TRUE (terrain) << "a thing that explodes on the terrain";
    EXPECT_TRUE (patrol && homing) << "a patrol and a homing dive";
    EXPECT_TRUE (bossChains) << "the boss fires a chain";
    EXPECT_TRUE (bossEnds) << "the boss's death row ends the stage";

    // The opening wave: the first spawn row comes into view within 10
    // seconds (15 deck rows show at once, a row of 20 pixels every 20 steps at
    // the opening scroll of 1.0) and one of its copies flies over the ship's
    // start column (the ship's centre at x 200).
    int mapRow = 0;
    while (mapRow < (int) level.triggers.size () && level.rows.at (level.triggers[mapRow], 0) != SPAWN)
        mapRow++;
    ASSERT_LT (mapRow, (int) level.triggers.size ());
    EXPECT_LT ((mapRow - 15) * 20, 600) << "map row " << mapRow;
    int row = level.triggers[mapRow];
    const Act &look = mActs[mTact.at (level.rows.at (row, 1), 0)];
    bool overTheShip = false;
    for (int copy = 0; copy <= level.rows.at (row, 10); copy++)
    {
        int x = level.rows.at (row, 2) + copy * level.rows.at (row, 18);
        overTheShip |= x + look.boxX1 <= 200 && 200 <= x + look.boxX2;
    }
    EXPECT_TRUE (overTheShip) << "row " << row;
    EXPECT_EQ (level.rows.at (1, 0), 2) << "the opening row sets the scroll";
    EXPECT_EQ (level.rows.at (1, 1), 10) << "to 1.0";
}

}
