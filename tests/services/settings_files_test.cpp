/*
 * Checks that the options and extras files are written, read and repaired as expected, using the
 * real globals and files in a scratch folder. Tests move the globals in and out as flat vectors in
 * file order, so whole states can be compared at once. A typical test sets values that differ from
 * the expected ones, writes a file, loads it and compares every field. Failing saves run in a
 * child process, because they end the program. The fixture puts the globals back after each test.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/controls.h"
#include "common/settings.h"
#include "services/settings_files.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// The order is that of the file: entry i is field i + 1. Moving a pointer here shifts what the
// tables and texts below mean.
int *const OPTION_GLOBALS[10] = {&gExplosions, &gControlType, &gSkill, &gSoundVolume, &gMusicVolume,
                                 &gScreenMode, &gShipSpeed, &gEffect, &gGameMode, &gAutoOverdrive};
int *const EXTRAS_GLOBALS[4] = {&gSimulateLag, &gShowMusicInfo, &gWideView, &gShowScoreTags};

// The 26 option values in file order.
std::vector<int> optionValues ()
{
    std::vector<int> values;
    for (int *global : OPTION_GLOBALS)
        values.push_back (*global);
    // Ten options, then eight key bindings and eight stick bindings, make 26.
    values.insert (values.end (), gKeyBindings, gKeyBindings + CONTROL_COUNT);
    values.insert (values.end (), gJoyBindings, gJoyBindings + CONTROL_COUNT);
    return values;
}

// The reverse of optionValues: 0 to 9 are options, 10 to 17 keys and 18 to 25 stick bindings. The
// vector must hold all 26, as the indices are not checked.
void setOptionValues (const std::vector<int> &values)
{
    for (int i = 0; i < 10; i++)
        *OPTION_GLOBALS[i] = values[i];
    for (int i = 0; i < CONTROL_COUNT; i++)
    {
        gKeyBindings[i] = values[10 + i];
        gJoyBindings[i] = values[18 + i];
    }
}

std::vector<int> extrasValues ()
{
    std::vector<int> values;
    for (int *global : EXTRAS_GLOBALS)
        values.push_back (*global);
    return values;
}

void setExtrasValues (const std::vector<int> &values)
{
    for (int i = 0; i < 4; i++)
        *EXTRAS_GLOBALS[i] = values[i];
}

// First row the ten options, second the keys, third the stick. The order of directions and buttons
// is the same in both binding rows.
const std::vector<int> DEFAULT_OPTIONS = {2, 1, 3, 255, 160, 0, 1, 2, 0, 0,
                                          84, 85, 82, 83, 26, 24, 3, 22,
                                          -1, -1, -1, -1, 0, 1, 2, 3};
// In range everywhere and different from every default.
const std::vector<int> OTHER_OPTIONS = {4, 2, 5, 17, 99, 3, 0, 1, 5, 1,
                                        1, 2, 4, 5, 6, 7, 8, -9,
                                        7, 6, 5, 4, 8, 9, 10, -4};
const std::vector<int> DEFAULT_EXTRAS = {1, 0, 0, 1};

// The defaults as the format lays them out: '[' and three characters each.
const std::string DEFAULT_OPTIONS_TEXT =
    "[002[001[003[255[160[000[001[002[000[000"
    "[084[085[082[083[026[024[003[022"
    "[00/[00/[00/[00/[000[001[002[003";

// The path starts from the source folder given at build time, because the tests run with a scratch
// folder as the current one.
std::string fixture (const char *name)
{
    return readWholeFile (std::string (QIV_SOURCE_DIR) + "/tests/fixtures/settings/" + name);
}

std::string errorText (int code, const char *text)
{
    return "Ack!  Error " + std::to_string (code) + ": " + text + "\n\n";
}

// Every test runs in a folder of its own and leaves the settings as it found them.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mSavedOptions = optionValues ();
        mSavedExtras = extrasValues ();
    }
    void TearDown () override
    {
        setOptionValues (mSavedOptions);
        setExtrasValues (mSavedExtras);
    }

    ScratchDir mDir;
    // Must stay below mDir: it is built from that folder's path, and members are destroyed in
    // reverse order, so this one goes before the folder it refers to.
    ScopedCurrentDir mCurrent {mDir.path ()};
    std::vector<int> mSavedOptions;
    std::vector<int> mSavedExtras;
};

using OptionsFile = SettingsFileTest;
using ExtrasFile = SettingsFileTest;
using SettingsSaving = SettingsFileTest;

TEST_F (OptionsFile, defaultsAreTheTableWithArrowsAndZxcvAndStickZero)
{
    // Every value here differs from its default, so a field that setDefaultOptions missed would
    // show.
    setOptionValues (OTHER_OPTIONS);
    setDefaultOptions ();
    EXPECT_EQ (DEFAULT_OPTIONS, optionValues ());
    // Allegro's key names tie the bare numbers in DEFAULT_OPTIONS to actual keys.
    const int keys[CONTROL_COUNT] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X, KEY_C, KEY_V};
    EXPECT_EQ (std::vector<int> (keys, keys + CONTROL_COUNT),
               std::vector<int> (gKeyBindings, gKeyBindings + CONTROL_COUNT));
}

TEST_F (OptionsFile, defaultControlsResetTheSixteenBindingsOnly)
{
    setOptionValues (OTHER_OPTIONS);
    setDefaultControls ();
    // The ten options must stay as set; only the 16 values after them come from the defaults.
    std::vector<int> expected (OTHER_OPTIONS.begin (), OTHER_OPTIONS.begin () + 10);
    expected.insert (expected.end (), DEFAULT_OPTIONS.begin () + 10, DEFAULT_OPTIONS.end ());
    EXPECT_EQ (expected, optionValues ());
}

TEST_F (OptionsFile, aHandWrittenFileDecodesToItsFields)
{
    // A digit's value is its character code minus that of '0', which is 48. '.' is 46 and so
    // counts -2, making "0.." 0 - 20 - 2 = -22; '-' is 45 and makes "00-" -3.
    mDir.write (OPTIONS_FILE_NAME, fixture ("options.dat"));
    setDefaultOptions ();
    EXPECT_EQ (SETTINGS_FILE_READ, loadOptions ());
    // "0.." is -22 and "00-" is -3: each character counts by its code.
    const std::vector<int> expected = {5, 2, 6, 128, 0, 4, 2, 3, 6, 1,
                                       1, 26, 59, 67, 82, 83, 126, -22,
                                       -2, -1, 3, 0, 4, 5, 6, -3};
    EXPECT_EQ (expected, optionValues ());
}

TEST_F (OptionsFile, savingWritesTheTwentySixFieldsWithoutLineEnds)
{
    setDefaultOptions ();
    saveOptions ();
    EXPECT_EQ (DEFAULT_OPTIONS_TEXT, mDir.read (OPTIONS_FILE_NAME));

    // Loading and saving again must give back the same bytes, including fields with characters
    // below '0'.
    mDir.write (OPTIONS_FILE_NAME, fixture ("options.dat"));
    loadOptions ();
    saveOptions ();
    EXPECT_EQ (fixture ("options.dat"), mDir.read (OPTIONS_FILE_NAME));
}

TEST_F (OptionsFile, savedOptionsReadBackTheSame)
{
    setOptionValues (OTHER_OPTIONS);
    // A negative value in a field other than the bindings. It is stored as "00/", since '/' comes
    // just before '0'.
    gScreenMode = -1;
    std::vector<int> saved = optionValues ();
    saveOptions ();
    // Clears the saved values out of the globals, so a match afterwards can only come from the
    // file.
    setDefaultOptions ();
    EXPECT_EQ (SETTINGS_FILE_READ, loadOptions ());
    EXPECT_EQ (saved, optionValues ());
}

TEST_F (OptionsFile, aMissingOrEmptyFileChangesNothingAndReportsThree)
{
    setOptionValues (OTHER_OPTIONS);
    EXPECT_EQ (SETTINGS_FILE_MISSING, loadOptions ());
    mDir.write (OPTIONS_FILE_NAME, "");
    EXPECT_EQ (SETTINGS_FILE_MISSING, loadOptions ());
    EXPECT_EQ (OTHER_OPTIONS, optionValues ());
}

TEST_F (OptionsFile, theSkillIsLimitedToMediumToMaster)
{
    const struct
    {
        const char *stored;
        int skill;
    } cases[] = {{"009", 6}, {"007", 6}, {"000", 3}, {"002", 3}, {"00/", 3}, {"004", 4}, {"006", 6}, {"999", 6}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE (c.stored);
        std::string text = DEFAULT_OPTIONS_TEXT;
        // Each field takes four characters, so the digits of the third start at 4 * 2 + 1 = 9.
        text.replace (9, 3, c.stored);
        mDir.write (OPTIONS_FILE_NAME, text);
        // No case expects 5, so a load that left the skill alone would fail in every row.
        gSkill = 5;
        loadOptions ();
        EXPECT_EQ (c.skill, gSkill);
    }
}

TEST_F (OptionsFile, aFieldOutsideItsRangeTakesItsDefault)
{
    // The skill, field 3, is absent because it is limited to its range instead of reset. Field 6
    // is the odd one out: a bad screen mode becomes -1, not the 0 that setDefaultOptions gives.
    const struct
    {
        int field;          // counted from 1
        const char *stored;
        int expected;
    } cases[] = {
        {1, "006", 2}, {1, "00/", 2}, {1, "005", 5},
        {2, "004", 1}, {2, "000", 0}, {2, "003", 3},
        {4, "256", 255}, {4, "00/", 255}, {4, "000", 0},
        {5, "256", 160}, {5, "00/", 160}, {5, "255", 255},
        {6, "006", -1}, {6, "00.", -1}, {6, "00/", -1}, {6, "005", 5}, {6, "000", 0},
        {7, "003", 1}, {7, "002", 2},
        {8, "004", 2}, {8, "003", 3},
        {9, "007", 0}, {9, "006", 6},
        {10, "002", 0}, {10, "001", 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "field " << c.field << " " << c.stored);
        std::string text = DEFAULT_OPTIONS_TEXT;
        // Skips the '[' of the field: field 5 has its digits at 4 * 4 + 1 = 17.
        text.replace (4 * (c.field - 1) + 1, 3, c.stored);
        mDir.write (OPTIONS_FILE_NAME, text);
        setOptionValues (OTHER_OPTIONS);
        loadOptions ();
        std::vector<int> expected = DEFAULT_OPTIONS;
        // Just the changed field may differ from the defaults, so one bad field must not affect
        // its neighbours.
        expected[c.field - 1] = c.expected;
        EXPECT_EQ (expected, optionValues ());
    }
}

TEST_F (OptionsFile, bindingsAreKeptAsStoredEvenWhenTheyNameNoKey)
{
    std::string text = DEFAULT_OPTIONS_TEXT;
    // Indices here count from 0 over all 26 fields: 10 is the first key, 17 the last key, and 22
    // is stick binding 22 - 18 = 4.
    text.replace (4 * 10 + 1, 3, "127");   // up key
    text.replace (4 * 17 + 1, 3, "0-.");   // boost key: -32
    text.replace (4 * 22 + 1, 3, "099");   // fire button
    mDir.write (OPTIONS_FILE_NAME, text);
    loadOptions ();
    EXPECT_EQ (127, gKeyBindings[CONTROL_UP]);
    EXPECT_EQ (-32, gKeyBindings[CONTROL_BOOST]);
    EXPECT_EQ (99, gJoyBindings[CONTROL_FIRE]);
}

TEST_F (OptionsFile, aFileOfTenFieldsLeavesTheBindingsAsTheyWere)
{
    setOptionValues (OTHER_OPTIONS);
    // Ten fields of four characters, which ends the text just before the first binding.
    mDir.write (OPTIONS_FILE_NAME, DEFAULT_OPTIONS_TEXT.substr (0, 40));
    EXPECT_EQ (SETTINGS_FILE_READ, loadOptions ());
    std::vector<int> expected (DEFAULT_OPTIONS.begin (), DEFAULT_OPTIONS.begin () + 10);
    expected.insert (expected.end (), OTHER_OPTIONS.begin () + 10, OTHER_OPTIONS.end ());
    EXPECT_EQ (expected, optionValues ());
}

TEST_F (OptionsFile, onlyTenOrTwentySixWholeFieldsAreRead)
{
    const struct
    {
        size_t length;
        bool read;
    } cases[] = {{1, false}, {4, false}, {23, false}, {24, false}, {40, true}, {41, false},
                 {44, false}, {103, false}, {104, true}, {105, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE (c.length);
        // The extra '[' gives the 105-character case something to hold after the 26 complete
        // fields.
        std::string text = (DEFAULT_OPTIONS_TEXT + "[").substr (0, c.length);
        mDir.write (OPTIONS_FILE_NAME, text);
        // Takes away the copy set aside by an earlier case, so each case starts without one.
        remove ((std::string (OPTIONS_FILE_NAME) + ".damaged").c_str ());
        setOptionValues (OTHER_OPTIONS);
        // Captured and thrown away, so that messages about damaged files stay out of the test
        // output.
        testing::internal::CaptureStderr ();
        EXPECT_EQ (c.read ? SETTINGS_FILE_READ : SETTINGS_FILE_MISSING, loadOptions ());
        testing::internal::GetCapturedStderr ();
        std::vector<int> expected = OTHER_OPTIONS;
        if (c.read)
            std::copy (DEFAULT_OPTIONS.begin (), DEFAULT_OPTIONS.begin () + (c.length == 40 ? 10 : 26),
                       expected.begin ());
        EXPECT_EQ (expected, optionValues ());
        // A file that was read stays in place unchanged; after a rejected one, nothing is left to
        // read under the original name.
        EXPECT_EQ (c.read ? text : "", mDir.read (OPTIONS_FILE_NAME));
    }
}

TEST_F (ExtrasFile, defaultsAreLagOnMusicInfoOffNarrowViewAndScoreTagsOn)
{
    // The opposite of each default, so all four switches have to change.
    setExtrasValues ({0, 1, 1, 0});
    setDefaultExtras ();
    EXPECT_EQ (DEFAULT_EXTRAS, extrasValues ());
}

TEST_F (ExtrasFile, aHandWrittenFileDecodesAndSavesBackByteForByte)
{
    mDir.write (EXTRAS_FILE_NAME, fixture ("extras.dat"));
    // The defaults are the opposite of the fixture's four values, so each value found after
    // loading must come from the file.
    setDefaultExtras ();
    EXPECT_EQ (SETTINGS_FILE_READ, loadExtras ());
    EXPECT_EQ ((std::vector<int> {0, 1, 1, 0}), extrasValues ());
    // Without this the comparison could pass on the file written by the test itself.
    remove (EXTRAS_FILE_NAME);
    saveExtras ();
    EXPECT_EQ (fixture ("extras.dat"), mDir.read (EXTRAS_FILE_NAME));

    setDefaultExtras ();
    saveExtras ();
    EXPECT_EQ ("[001[000[000[001", mDir.read (EXTRAS_FILE_NAME));
}

TEST_F (ExtrasFile, aMissingOrEmptyFileChangesNothingAndReportsThree)
{
    setExtrasValues ({0, 1, 1, 0});
    EXPECT_EQ (SETTINGS_FILE_MISSING, loadExtras ());
    mDir.write (EXTRAS_FILE_NAME, "");
    EXPECT_EQ (SETTINGS_FILE_MISSING, loadExtras ());
    EXPECT_EQ ((std::vector<int> {0, 1, 1, 0}), extrasValues ());
}

TEST_F (ExtrasFile, switchesOutsideZeroAndOneTakeTheirDefaults)
{
    const struct
    {
        const char *text;
        std::vector<int> expected;
    } cases[] = {
        {"[000[001[001[007", {0, 1, 1, 1}},   // Show Score Tags of 7 reads as 1
        {"[000[001[001[00/", {0, 1, 1, 1}},
        {"[002[002[00/[000", {1, 0, 0, 0}},
        {"[001[001[000[001", {1, 1, 0, 1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE (c.text);
        mDir.write (EXTRAS_FILE_NAME, c.text);
        setExtrasValues ({0, 1, 1, 0});
        loadExtras ();
        EXPECT_EQ (c.expected, extrasValues ());
    }
}

TEST_F (ExtrasFile, aFileCutInsideItsFourFieldsChangesNothing)
{
    // Eleven characters where four fields need sixteen. The first two are whole and valid, but
    // must not be applied on their own.
    mDir.write (EXTRAS_FILE_NAME, "[001[001[00");
    setExtrasValues ({0, 0, 1, 0});
    testing::internal::CaptureStderr ();
    EXPECT_EQ (SETTINGS_FILE_MISSING, loadExtras ());
    testing::internal::GetCapturedStderr ();
    EXPECT_EQ ((std::vector<int> {0, 0, 1, 0}), extrasValues ());
    // The damaged file is kept under another name with its contents intact, not thrown away.
    EXPECT_EQ ("[001[001[00", mDir.read (std::string (EXTRAS_FILE_NAME) + ".damaged"));
}

// The two settings savers and the error they share.
const struct
{
    // Serves both as the label in a failure message and as the file name in the current folder.
    const char *name;
    void (*save) ();
} SETTINGS_SAVERS[] = {{OPTIONS_FILE_NAME, saveOptions}, {EXTRAS_FILE_NAME, saveExtras}};

TEST_F (SettingsSaving, aFileThatCannotBeCreatedIsError20)
{
    for (const auto &saver : SETTINGS_SAVERS)
    {
        SCOPED_TRACE (saver.name);
        // A folder that holds something cannot be replaced, even by root.
        mDir.write (std::string (saver.name) + "/inside", "x");
        // A failed save ends the process, so it runs in a child that reports its exit status and
        // error text.
        ChildResult result = runInChild ([&saver] { saver.save (); });
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ (errorText (20, "Unable to save options"), result.errors);
    }
}

TEST_F (SettingsSaving, aWriteThatFailsIsError20AndLeavesNoPartialFile)
{
    for (const auto &saver : SETTINGS_SAVERS)
    {
        SCOPED_TRACE (saver.name);
        ChildResult result = runInChild ([&saver] {
            // Going over the file size limit raises SIGXFSZ, which by default kills the process.
            // With the signal ignored the write itself fails, and the saver has to deal with that.
            signal (SIGXFSZ, SIG_IGN);
            // Ten bytes is less than either file needs, 104 for the options and 16 for the extras,
            // so both saves fail partway.
            rlimit limit = {10, 10};
            setrlimit (RLIMIT_FSIZE, &limit);
            saver.save ();
        });
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ (errorText (20, "Unable to save options"), result.errors);
        // A failed save must not leave a shortened file under the real name, where the next load
        // would find it.
        EXPECT_FALSE (mDir.exists (saver.name));
    }
}

TEST_F (SettingsSaving, anOldFileIsReplacedAndASymbolicLinkIsNotWrittenThrough)
{
    mDir.write ("elsewhere.txt", "not the options");
    // One link leads to an existing file and the other to nothing, so the test covers both
    // overwriting a target and creating one.
    ASSERT_EQ (0, symlink ("elsewhere.txt", OPTIONS_FILE_NAME));
    ASSERT_EQ (0, symlink ("nowhere.txt", EXTRAS_FILE_NAME));
    setDefaultOptions ();
    setDefaultExtras ();
    saveOptions ();
    saveExtras ();
    EXPECT_EQ ("not the options", mDir.read ("elsewhere.txt"));
    EXPECT_FALSE (mDir.exists ("nowhere.txt"));
    struct stat status;
    // lstat looks at the name itself; stat would follow a link and report on its target.
    ASSERT_EQ (0, lstat (OPTIONS_FILE_NAME, &status));
    EXPECT_TRUE (S_ISREG (status.st_mode));
    EXPECT_EQ (DEFAULT_OPTIONS_TEXT, mDir.read (OPTIONS_FILE_NAME));
    ASSERT_EQ (0, lstat (EXTRAS_FILE_NAME, &status));
    EXPECT_TRUE (S_ISREG (status.st_mode));

    // Longer than the 104 characters of real options, so any old bytes left behind the new text
    // would show.
    mDir.write (OPTIONS_FILE_NAME, std::string (300, 'x'));
    saveOptions ();
    EXPECT_EQ (DEFAULT_OPTIONS_TEXT, mDir.read (OPTIONS_FILE_NAME));
}

}
