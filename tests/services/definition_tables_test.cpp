/*
 * Packs made-up definition files into an archive, loads it with loadGameDefinitions and checks
 * that the global tables hold the file's words plus a known set of rewrites. The same images of
 * 32-word records serve twice: written out as text for the archive, and edited by
 * applyExpectedRewrites into the expected result. The tables are globals, so the fixture class
 * saves them before each test and restores them after it. Game mode and weapon sets must be set
 * before a load, because they change its result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/definition_tables.h"
#include "services/text_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_archive.h"
#include "tests/support/scratch_dir.h"

namespace {

using Image = std::vector<int32_t>;   // a table's words, record after record

// The values index TABLES and the images of a Fixture, and they feed sentinel, so the order here
// must stay that of the rows in TABLES.
enum TableId
{
    TDEF,
    TACT,
    SHOT,
    MOVE,
    CIRCLE,
    EXP,
    LINK,
    SHRAP,
    PLAY,
    TABLE_COUNT
};

// Views a table of typed records as plain words, so that one loop can fill or compare any of them.
// The capacity counts records of 32 words, not words or bytes.
struct TableInfo
{
    const char *object;
    int32_t *words;
    int capacity;
};

const TableInfo TABLES[TABLE_COUNT] = {
    {"tdef.def", (int32_t *) gTdefs, MAX_TDEFS},
    {"tact.def", (int32_t *) gTacts, MAX_TDEFS},
    {"shot.def", (int32_t *) gShotDefs, MAX_SHOT_DEFS},
    {"move.def", (int32_t *) gMoveDefs, MAX_MOVE_DEFS},
    {"circle.def", (int32_t *) gCircleDefs, MAX_CIRCLE_DEFS},
    {"exp.def", (int32_t *) gExpDefs, MAX_EXP_DEFS},
    {"link.def", (int32_t *) gLinkDefs, MAX_LINK_DEFS},
    {"shrap.def", (int32_t *) gShrapDefs, MAX_SHRAP_DEFS},
    {"play.def", (int32_t *) gPlayDefs, MAX_PLAY_DEFS},
};

// Kept below MAX_PLAY_DEFS so that a load leaves some records untouched, and above 5 because
// makeFullFixture sets words in records 4 and 5.
constexpr int PLAY_FILE_RECORDS = 17;
constexpr unsigned char PRIMED_BYTE = 0x5a;   // what the tables hold before a load

// A value in every word that no rewrite writes and no rule reacts to
// (negative, so no sprite angle or tempo code of its own triggers anything).
int32_t sentinel (int table, int record, int word)
{
    // The result lies between -601 and -899, so it always fits three digits. Shot table 2, record
    // 10, word 5 gives 74 + 320 + 5 = 399, which leaves 100 and so -701. Neighbouring words
    // differ, which makes a word read from the wrong place show up.
    return -601 - (table * 37 + record * 32 + word) % 299;
}

// The sign is written apart from the digits, so the padding applies to the digits alone: 5 becomes
// "[+005" and -701 becomes "[-701".
std::string groupText (int32_t value)
{
    char text[16];
    snprintf (text, sizeof text, "[%c%03d", value < 0 ? '-' : '+', value < 0 ? -value : value);
    return text;
}

std::string defText (const Image &image)
{
    std::string text;
    for (size_t i = 0; i < image.size (); i++)
    {
        text += groupText (image[i]);
        if (i % 32 == 31)
            text += "\n";
    }
    return text;
}

// Each act differs from its neighbours in length, command and move. With base 3, act 7 has length
// 52, command -7 and move 7. The fixed 888 in the third field is read back as "the act after this
// one", so the same act has nextAct 8.
std::string actsText (int count, int lengthBase)
{
    std::string text;
    for (int i = 0; i < count; i++)
    {
        char line[128];
        // The remainders keep every number within its three-digit field, so later acts repeat the
        // values of earlier ones.
        int length = (lengthBase + i * 7) % 1000;
        int command = i % 1000;
        snprintf (line, sizeof line, "[000,%03d,888,,001,002,003,004,,-%03d,+001,+002,+003,+004,+005,,+000,+000,,%03d,\n",
                  length, command, i % 1000);
        text += line;
    }
    return text;
}

void setWord (Image &image, int record, int word, int32_t value)
{
    image[(size_t) record * 32 + word] = value;
}

int32_t wordOf (const Image &image, int record, int word)
{
    return image[(size_t) record * 32 + word];
}

// One image per table, indexed by TableId. The images hold what the files say; a copy becomes the
// expected result once the rewrites are applied to it.
struct Fixture
{
    Image files[TABLE_COUNT];
};

// The authored tables of the full fixture: every word a sentinel, with the
// records that show each rule.
Fixture makeFullFixture ()
{
    Fixture fixture;
    for (int t = 0; t < TABLE_COUNT; t++)
    {
        // Every table but play.def is filled to its capacity, so the rewrites of high record
        // numbers land on words that came from the file.
        int records = t == PLAY ? PLAY_FILE_RECORDS : TABLES[t].capacity;
        fixture.files[t].resize ((size_t) records * 32);
        for (int r = 0; r < records; r++)
            for (int w = 0; w < 32; w++)
                setWord (fixture.files[t], r, w, sentinel (t, r, w));
    }
    Image &shots = fixture.files[SHOT];
    struct ShotCase
    {
        // These go to words 5, 20, 25, 26 and 31. A sprite angle of 0 becomes 998 unless the move
        // or lifetime code is positive or the formation is 956; record 15 shows that negative
        // codes do not prevent it. A tempo of 700 becomes 0, while 699 stays.
        int record, tempo, spriteAngle, moveCode, lifetimeCode, formation;
    };
    const ShotCase shotCases[] = {
        {10, -601, 0, 0, 0, 100},     // gets 998
        {11, -601, 0, 0, 0, 956},     // keeps 0
        {12, -601, 0, 0, 5, 100},     // lifetime code: keeps 0
        {13, -601, 0, 3, 0, 100},     // move code: keeps 0
        {14, 700, -601, -601, -601, 100},
        {15, 700, 0, -5, -1, 0},      // tempo 0 and angle 998
        {16, 699, -601, -601, -601, 100},
    };
    for (const ShotCase &c : shotCases)
    {
        setWord (shots, c.record, 5, c.tempo);
        setWord (shots, c.record, 20, c.spriteAngle);
        setWord (shots, c.record, 25, c.moveCode);
        setWord (shots, c.record, 26, c.lifetimeCode);
        setWord (shots, c.record, 31, c.formation);
    }
    Image &shrap = fixture.files[SHRAP];
    struct ShrapCase
    {
        // The class goes to word 27 and the colours to words 7 to 10. Records 0 and 42 start out
        // equal but only record 0 is rewritten, so the record number matters as well as the
        // colours. Record 20 holds the same colours under class 2 and stays as it is.
        int record, fixClass, colours[4];
    };
    const ShrapCase shrapCases[] = {
        {0, 1, {4, 12, 40, 112}},
        {41, 1, {252, 5, 244, 6}},
        {42, 1, {4, 12, 40, 112}},
        {50, 1, {4, 12, 40, 252}},
        {20, 2, {4, 12, 40, 112}},
    };
    for (const ShrapCase &c : shrapCases)
    {
        setWord (shrap, c.record, 27, c.fixClass);
        for (int i = 0; i < 4; i++)
            setWord (shrap, c.record, 7 + i, c.colours[i]);
    }
    Image &play = fixture.files[PLAY];
    // Word 3 is a damage in hundredths, so 20 loads as 0.2. Word 4 is the interval; the pair 11
    // and -11 also shows which way the division rounds.
    setWord (play, 4, 3, 20);
    setWord (play, 4, 4, 11);   // 11 x 2 / 3 and 11 / 3 x 2 differ
    setWord (play, 5, 3, 20);
    setWord (play, 5, 4, -11);
    return fixture;
}

// The parameter skip names one table to leave out, which gives an archive with a missing object.
// The act and track files are written in every case.
void writeFixture (const ScratchDir &dir, const Fixture &fixture, const std::string &skip = "")
{
    for (int t = 0; t < TABLE_COUNT; t++)
        if (skip != TABLES[t].object)
            dir.write (std::string ("src/data/") + TABLES[t].object, defText (fixture.files[t]));
    dir.write ("src/data/main.act", actsText (MAX_ACTS, 3));
    dir.write ("src/data/play.act", actsText (MAX_PLAYER_ACTS, 100));
    // A track line is the file name up to the first bracket, the title up to the bar and then the
    // composer, so track 47 reads back as t47.xm, "Title 47" and "Team".
    std::string tracks;
    for (int i = 0; i < MAX_TRACKS; i++)
        tracks += "[t" + std::to_string (i) + ".xm]Title " + std::to_string (i) + "|Team]\n";
    dir.write ("src/data/tracks.dat", tracks);
}

// What the tables hold after a load: the files, then the rewrites.
void applyExpectedRewrites (Fixture &expected, int mode)
{
    Image &shots = expected.files[SHOT];
    setWord (shots, 10, 20, 998);
    setWord (shots, 14, 5, 0);
    setWord (shots, 15, 5, 0);
    setWord (shots, 15, 20, 998);

    Image &shrap = expected.files[SHRAP];
    const int fixed0[4] = {6, 42, 42, 114};
    const int fixed41[4] = {244, 5, 244, 6};
    for (int i = 0; i < 4; i++)
    {
        setWord (shrap, 0, 7 + i, fixed0[i]);
        setWord (shrap, 41, 7 + i, fixed41[i]);
    }

    Image &tdefs = expected.files[TDEF];
    // Word 16 is hpReduction. Records 42 and 131 change in these two modes only, and neither
    // occurs in the list below, which applies in every mode.
    if (mode == GAME_MODE_CANCEL || mode == GAME_MODE_DOOM)
    {
        setWord (tdefs, 42, 16, -300);
        setWord (tdefs, 131, 16, -300);
    }
    const int hp[][2] = {{2, -3}, {3, -3}, {41, -1}, {46, 1}, {47, 1}, {48, 1}, {103, 1}, {105, -5},
                         {109, -4}, {134, -4}, {166, -4}, {114, -6}, {168, -6}};
    for (const auto &entry : hp)
        setWord (tdefs, entry[0], 16, entry[1]);

    // Words 3 anchorX, 4 anchorY, 9 speedCode, 18 angleStep, 19 count,
    // 22 spin, 23 actOverride, 24 soundCode, 28 angleDrift, 31 formation.
    for (int record : {324, 326, 327, 328, 329})
    {
        const int words[][2] = {{3, 0}, {4, 0}, {9, 55}, {18, 60}, {19, 4}, {24, 16}, {28, -1}, {31, 952}};
        for (const auto &w : words)
            setWord (shots, record, w[0], w[1]);
    }
    // Record 325 sits among the five records above but has its own speed, formation, spin and act
    // override, so it cannot join their loop.
    const int words325[][2] = {{3, 0}, {4, 0}, {9, 60}, {18, 60}, {19, 4}, {22, 24}, {23, -586}, {24, 16}, {28, -1}, {31, 917}};
    for (const auto &w : words325)
        setWord (shots, 325, w[0], w[1]);
    for (int record : {351, 352, 353})
    {
        const int words[][2] = {{3, 400}, {4, 300}, {9, 45}, {18, 120}, {19, 2}, {28, 1}, {31, 952}};
        for (const auto &w : words)
            setWord (shots, record, w[0], w[1]);
    }
    // Only the spin of these six records is replaced; their other words must still be the
    // sentinels from the file.
    for (int record : {1052, 1053, 1054, 1484, 1485, 1486})
        setWord (shots, record, 22, 48);
    setWord (shots, 929, 23, -35);
}

// Compares as many words as the image holds, so the tail of a table longer than its file is not
// looked at here. The first eight differences are listed by record and word, and the closing check
// gives the total, so a shifted table does not flood the log.
void expectTableIs (int table, const Image &expected)
{
    const int32_t *actual = TABLES[table].words;
    int mismatches = 0;
    for (size_t i = 0; i < expected.size (); i++)
        if (actual[i] != expected[i] && mismatches++ < 8)
            ADD_FAILURE () << TABLES[table].object << " record " << i / 32 << " word " << i % 32 << ": "
                           << actual[i] << ", expected " << expected[i];
    EXPECT_EQ (mismatches, 0) << TABLES[table].object;
}

void primeTables ()
{
    // A record is 32 words of 4 bytes, hence 128 bytes for each unit of capacity.
    for (const TableInfo &table : TABLES)
        memset (table.words, PRIMED_BYTE, (size_t) table.capacity * 128);
    memset (gActs, PRIMED_BYTE, sizeof gActs);
    memset (gPlayerActs, PRIMED_BYTE, sizeof gPlayerActs);
    memset (gTrackInfo, PRIMED_BYTE, sizeof gTrackInfo);
    memset (gWeaponSlots, 0, sizeof gWeaponSlots);
}

// Four bytes of 0x5a read as the word 0x5a5a5a5a, or 1515870810, far outside what the three-digit
// fixture files can produce. A word that still holds it was not written by the load.
int32_t primedWord ()
{
    int32_t word;
    memset (&word, PRIMED_BYTE, sizeof word);
    return word;
}

// Every global a load writes, saved before a test and put back after it.
class SavedGlobals
{
public:
    SavedGlobals ()
    {
        for (const Region &region : regions ())
            mBytes.emplace_back ((const char *) region.address, (const char *) region.address + region.size);
    }
    // The saved blocks are matched to the regions by position, so regions must return the same
    // list in the same order both times.
    ~SavedGlobals ()
    {
        std::vector<Region> all = regions ();
        for (size_t i = 0; i < all.size (); i++)
            memcpy (all[i].address, mBytes[i].data (), all[i].size);
    }

private:
    struct Region
    {
        void *address;
        size_t size;
    };
    // A global that a load starts to write has to be added here, or its value leaks into later
    // tests. The two picture arrays are saved as pointers only; the pictures behind them are not
    // copied.
    static std::vector<Region> regions ()
    {
        return {{gActs, sizeof gActs}, {gPlayerActs, sizeof gPlayerActs}, {gTdefs, sizeof gTdefs},
                {gTacts, sizeof gTacts}, {gShotDefs, sizeof gShotDefs}, {gMoveDefs, sizeof gMoveDefs},
                {gCircleDefs, sizeof gCircleDefs}, {gExpDefs, sizeof gExpDefs}, {gLinkDefs, sizeof gLinkDefs},
                {gShrapDefs, sizeof gShrapDefs}, {gPlayDefs, sizeof gPlayDefs}, {gTrackInfo, sizeof gTrackInfo},
                {gWeaponSlots, sizeof gWeaponSlots}, {&gMainShotTypeA, sizeof gMainShotTypeA},
                {&gMainShotTypeB, sizeof gMainShotTypeB}, {&gFanShotType, sizeof gFanShotType},
                {&gPlayerShotType, sizeof gPlayerShotType}, {gItemTypes, sizeof gItemTypes},
                {&gPlayerIdleAct, sizeof gPlayerIdleAct}, {&gPlayerBankLeftAct, sizeof gPlayerBankLeftAct},
                {&gPlayerBankRightAct, sizeof gPlayerBankRightAct}, {&gPlayerUnbankLeftAct, sizeof gPlayerUnbankLeftAct},
                {&gPlayerUnbankRightAct, sizeof gPlayerUnbankRightAct}, {&gMainShotDamageA, sizeof gMainShotDamageA},
                {&gMainShotDamageB, sizeof gMainShotDamageB}, {&gMainShotInterval, sizeof gMainShotInterval},
                {&gFanShotDamage, sizeof gFanShotDamage}, {&gReflectShotDamage, sizeof gReflectShotDamage},
                {&gGameMode, sizeof gGameMode}, {&gWeaponSetA, sizeof gWeaponSetA},
                {&gWeaponSetB, sizeof gWeaponSetB}, {gThingSprites, sizeof gThingSprites},
                {gPictures, sizeof gPictures}};
    }
    std::vector<std::vector<char>> mBytes;
};

class DefinitionLoad : public ::testing::Test
{
protected:
    // The archive is packed once for each suite that uses it. DefinitionLoadByMode inherits this
    // function and so builds its own, which is why TearDownTestSuite deletes the folder and clears
    // the pointer.
    static void SetUpTestSuite ()
    {
        sFullDir = new ScratchDir;
        sFull = makeFullFixture ();
        writeFixture (*sFullDir, sFull);
        ASSERT_EQ (packArchive (sFullDir->file ("defs.dat"), sFullDir->file ("src")), 0);
    }

    static void TearDownTestSuite ()
    {
        delete sFullDir;
        sFullDir = nullptr;
    }

    void SetUp () override
    {
        // Saving has to come before the lines below, which overwrite some of the saved globals.
        // Sets 0 and 1 are the two slots that the fixture's play.def fills.
        mSaved = std::make_unique<SavedGlobals> ();
        memset (gThingSprites, 0, sizeof gThingSprites);
        memset (gPictures, 0, sizeof gPictures);
        gWeaponSetA = 0;
        gWeaponSetB = 1;
    }

    void TearDown () override { mSaved.reset (); }

    // The archive is opened by its bare name, so the folder change has to be in force before the
    // open. The data file must be open while the definitions load and is closed again, so that a
    // test can load twice.
    static void loadFrom (const ScratchDir &dir, const char *archive)
    {
        ScopedCurrentDir here (dir.path ());
        openMainDataFile (archive);
        loadGameDefinitions ();
        closeMainDataFile ();
    }

    static ScratchDir *sFullDir;
    static Fixture sFull;
    std::unique_ptr<SavedGlobals> mSaved;
};

ScratchDir *DefinitionLoad::sFullDir;
Fixture DefinitionLoad::sFull;

// The parameter is the game mode, so each TEST_P below runs once for every mode.
class DefinitionLoadByMode : public DefinitionLoad, public ::testing::WithParamInterface<int>
{
};

}

TEST_P (DefinitionLoadByMode, exactlyTheRewrittenWordsChange)
{
    // The mode is set before the load, which picks its rewrites by it. Priming first makes a word
    // that the load failed to write differ from the expected one.
    gGameMode = GetParam ();
    primeTables ();
    loadFrom (*sFullDir, "defs.dat");

    // A copy, because sFull is shared with the other tests of the suite and has to keep the plain
    // file contents.
    Fixture expected = sFull;
    applyExpectedRewrites (expected, GetParam ());
    for (int t = 0; t < TABLE_COUNT; t++)
        expectTableIs (t, expected.files[t]);
    // Records past the end of play.def keep what they held.
    for (int r = PLAY_FILE_RECORDS; r < MAX_PLAY_DEFS; r++)
        for (int w = 0; w < 32; w++)
            ASSERT_EQ (gPlayDefs[r].words[w], primedWord ()) << r << "." << w;
}

TEST_P (DefinitionLoadByMode, playerParametersComeFromTheirWords)
{
    gGameMode = GetParam ();
    loadFrom (*sFullDir, "defs.dat");
    // Expected values come from the unedited image. Sentinels differ from word to word, so a
    // parameter taken from a neighbouring word fails: record 1 holds -630 in word 0 and -631 in
    // word 1.
    auto play = [] (int record, int word) { return wordOf (sFull.files[PLAY], record, word); };

    EXPECT_EQ (gMainShotTypeA, play (1, 0));
    EXPECT_EQ (gMainShotTypeB, play (1, 1));
    EXPECT_EQ (gFanShotType, play (1, 2));
    EXPECT_EQ (gPlayerShotType, play (1, 3));
    EXPECT_EQ (gItemTypes[0], play (1, 4));
    EXPECT_EQ (gItemTypes[1], play (1, 19));
    EXPECT_EQ (gItemTypes[2], play (1, 7));
    EXPECT_EQ (gPlayerIdleAct, play (2, 0));
    EXPECT_EQ (gPlayerBankLeftAct, play (2, 1));
    EXPECT_EQ (gPlayerBankRightAct, play (2, 2));
    EXPECT_EQ (gPlayerUnbankLeftAct, play (2, 3));
    EXPECT_EQ (gPlayerUnbankRightAct, play (2, 4));
    // Damages are stored in hundredths: the sentinel -694 in record 3, word 0 has to load as
    // -6.94.
    EXPECT_FLOAT_EQ (gMainShotDamageA, play (3, 0) / 100.0f);
    EXPECT_EQ (gMainShotInterval, play (3, 1));
    EXPECT_FLOAT_EQ (gFanShotDamage, play (3, 2) / 100.0f);
    EXPECT_FLOAT_EQ (gReflectShotDamage, play (3, 4) / 100.0f);
    EXPECT_FLOAT_EQ (gMainShotDamageB, play (3, 5) / 100.0f);
    EXPECT_EQ (gWeaponSlots[0].shotType, play (4, 1));
    EXPECT_EQ (gWeaponSlots[1].shotType, play (5, 1));

    if (GetParam () == GAME_MODE_MASSACRE)
    {
        // Multiplying first gives 22 / 3 = 7, where dividing first would give 6. For -11 the
        // result is -22 / 3, cut to -7, not floored to -8.
        EXPECT_EQ (gWeaponSlots[0].interval, 7);    // 11 * 2 / 3
        EXPECT_EQ (gWeaponSlots[1].interval, -7);   // toward zero
        EXPECT_EQ (gWeaponSlots[0].damage, 0.25f);  // 0.2 * 1.25
        EXPECT_EQ (gWeaponSlots[1].damage, 0.25f);
    }
    else
    {
        EXPECT_EQ (gWeaponSlots[0].interval, 11);
        EXPECT_EQ (gWeaponSlots[1].interval, -11);
        EXPECT_EQ (gWeaponSlots[0].damage, (float) 0.2);
        EXPECT_EQ (gWeaponSlots[1].damage, (float) 0.2);
    }
}

// Guards against rewrites that build up. In massacre mode the second load has to start again from
// interval 11 and give 7; working on the stored 7 would give 4.
TEST_P (DefinitionLoadByMode, aSecondLoadGivesTheSameRecords)
{
    gGameMode = GetParam ();
    loadFrom (*sFullDir, "defs.dat");
    std::vector<std::vector<int32_t>> first;
    // The whole capacity is copied, so the records past the end of play.def are compared as well.
    for (const TableInfo &table : TABLES)
        first.emplace_back (table.words, table.words + (size_t) table.capacity * 32);
    WeaponSlot slots[MAX_WEAPON_SLOTS];
    memcpy (slots, gWeaponSlots, sizeof slots);
    std::vector<Act> acts (gActs, gActs + MAX_ACTS);

    loadFrom (*sFullDir, "defs.dat");
    for (int t = 0; t < TABLE_COUNT; t++)
        expectTableIs (t, first[t]);
    EXPECT_EQ (memcmp (slots, gWeaponSlots, sizeof slots), 0);
    EXPECT_EQ (memcmp (acts.data (), gActs, sizeof gActs), 0);
}

// Range leaves out its end value, hence the + 1 to include GAME_MODE_LAST.
INSTANTIATE_TEST_SUITE_P (Modes, DefinitionLoadByMode, ::testing::Range (int (GAME_MODE_ORIGINAL), GAME_MODE_LAST + 1));

TEST_F (DefinitionLoad, everyActAndTrackOfTheObjectsIsRead)
{
    primeTables ();
    loadFrom (*sFullDir, "defs.dat");
    for (int i = 0; i < MAX_ACTS; i++)
    {
        ASSERT_EQ (gActs[i].length, (3 + i * 7) % 1000) << i;
        ASSERT_EQ (gActs[i].nextAct, i + 1) << i;
        ASSERT_EQ (gActs[i].command, -(i % 1000)) << i;
        ASSERT_EQ (gActs[i].move, i % 1000) << i;
        ASSERT_EQ (gActs[i].frame, 0) << i;
    }
    // This expectation has no remainder, unlike the one for gActs, and holds while 100 + i x 7
    // stays below 1000, that is for up to 129 player acts.
    for (int i = 0; i < MAX_PLAYER_ACTS; i++)
        ASSERT_EQ (gPlayerActs[i].length, 100 + i * 7) << i;
    EXPECT_STREQ (gTrackInfo[0].file, "t0.xm");
    EXPECT_STREQ (gTrackInfo[47].file, "t47.xm");
    EXPECT_STREQ (gTrackInfo[47].title, "Title 47");
    EXPECT_STREQ (gTrackInfo[47].composer, "Team");
}

TEST_F (DefinitionLoad, massacreStrengthensEachChosenSetOnce)
{
    struct Case
    {
        // With the same set chosen twice the interval drops once, from 11 to 7, and not again to
        // 4. A set of -1 changes nothing, and slot 2 keeps its 30 even when chosen, because the
        // load does not refill it.
        int setA, setB;
        int expected[3];   // intervals of slots 0, 1, 2 (slot 2 holds 30)
    };
    const Case cases[] = {
        {0, 1, {7, -7, 30}},
        {1, 0, {7, -7, 30}},
        {0, 0, {7, -11, 30}},
        {2, 9, {11, -11, 30}},    // only the reloaded sets 0 and 1 change: no build-up
        {-1, 1, {11, -7, 30}},
    };
    gGameMode = GAME_MODE_MASSACRE;
    for (const Case &c : cases)
    {
        gWeaponSetA = c.setA;
        gWeaponSetB = c.setB;
        memset (gWeaponSlots, 0, sizeof gWeaponSlots);
        // The fixture's file does not set this slot, so the value has to be planted before each
        // load. A strengthened slot would show 20.
        gWeaponSlots[2].interval = 30;
        loadFrom (*sFullDir, "defs.dat");
        for (int slot = 0; slot < 3; slot++)
            EXPECT_EQ (gWeaponSlots[slot].interval, c.expected[slot]) << c.setA << "," << c.setB << " slot " << slot;
    }
}

TEST_F (DefinitionLoad, shortTablesKeepOlderRecordsAndTypesPastThemStartNothing)
{
    ScratchDir dir;
    Fixture shortFixture;
    for (int t = 0; t < TABLE_COUNT; t++)
    {
        // Ten records of the value 5 in each table, so everything from record 10 on can only come
        // from the priming or from a rewrite.
        shortFixture.files[t].resize (10 * 32);
        for (int i = 0; i < 10 * 32; i++)
            shortFixture.files[t][i] = 5;
    }
    writeFixture (dir, shortFixture);
    ASSERT_EQ (packArchive (dir.file ("short.dat"), dir.file ("src")), 0);
    gGameMode = GAME_MODE_ORIGINAL;
    primeTables ();
    loadFrom (dir, "short.dat");

    EXPECT_EQ (gTdefs[9].defaultAct, 5);
    EXPECT_EQ (gTacts[9].spawnAct, 5);
    for (int type = 10; type < MAX_TDEFS; type++)
    {
        // Past the end of the file only defaultAct and spawnAct are cleared; the other words
        // checked here keep the older contents.
        ASSERT_EQ (gTdefs[type].defaultAct, 0) << type;
        ASSERT_EQ (gTacts[type].spawnAct, 0) << type;
        ASSERT_EQ (gTdefs[type].damageLink, primedWord ()) << type;
        ASSERT_EQ (gTacts[type].deathExplosion2, primedWord ()) << type;
    }
    EXPECT_EQ (gTdefs[200].hpReduction, primedWord ());
    // Rewrites go to fixed record numbers whatever the length of the file, so record 168 gets its
    // -6 although the file stops at record 9.
    EXPECT_EQ (gTdefs[168].hpReduction, -6);
    EXPECT_EQ (gShotDefs[9].thingType, 5);
    EXPECT_EQ (gShotDefs[10].thingType, primedWord ());
    EXPECT_EQ (gMoveDefs[10].link, primedWord ());
}

TEST_F (DefinitionLoad, aMissingTableStopsWithFileError200)
{
    ScratchDir dir;
    writeFixture (dir, makeFullFixture (), "shot.def");
    ASSERT_EQ (packArchive (dir.file ("partial.dat"), dir.file ("src")), 0);
    // The load ends the process when an object is missing, so it runs in a child and the test
    // reads its status and error text.
    ChildResult result = runInChild ([&dir] () {
        ScopedCurrentDir here (dir.path ());
        openMainDataFile ("partial.dat");
        loadGameDefinitions ();
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 200: Couldn't find file shot.def"), std::string::npos) << result.errors;
}

TEST_F (DefinitionLoad, theSampleArchiveLoads)
{
    loadSampleDefinitions ();
    EXPECT_EQ (gPlayDefs[0].words[0], 250);
    EXPECT_EQ (gMainShotTypeA, 20);
    EXPECT_EQ (gItemTypes[0], 30);
    EXPECT_EQ (gItemTypes[1], 32);
    EXPECT_EQ (gItemTypes[2], 31);
    EXPECT_EQ (gWeaponSlots[0].shotType, 24);
    EXPECT_EQ (gTdefs[12].defaultAct, 12);
    EXPECT_EQ (gActs[30].nextAct, 31);
    EXPECT_EQ (gActs[627].length, 666);
    EXPECT_EQ (gPlayerActs[2].nextAct, 3);
    EXPECT_STREQ (gTrackInfo[0].file, "levelA.xm");
    EXPECT_STREQ (gTrackInfo[0].composer, "QIV Drosk Tavok team");
    // 998 is the angle the shot rewrite puts in place of 0.
    EXPECT_EQ (gShotDefs[1].spriteAngle, 998);
}
