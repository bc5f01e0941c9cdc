/*
 * Runs the fatal error reporters and the shutdown code in child processes, because both end the
 * process, and checks the exit status, the output and the files left behind. The expected texts
 * are written out here a second time, so a changed message fails until both copies agree. The
 * formatting and escaping functions return normally and are tested directly with small buffers and
 * odd input. Each child works in a scratch folder, where planted files show whether the clean-up
 * ran.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/data_file.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "services/fatal_errors.h"
#include "services/shutdown.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// One number goes into every message that takes one. Being unlike any error code, it shows in the
// output whether the value or the code was printed.
const int VALUE = 4711;
const char *const LIBRARY_ERROR = "no driver here";

// The texts as the players have always seen them, "" for codes without one.
std::string expectedErrorText (int code)
{
    // The numbering has gaps, such as 4, 9 to 12 and 35 to 39; these and everything past 40 fall
    // through to the default text.
    switch (code)
    {
    case 1: return "Can't run more than one instance of the game at once.";
    case 2: return "Sudden end of Highscore file!";
    case 3: return "Data file Corrupted!";
    case 5: return "tile png file 4711 is missing in level.til";
    case 6: return "sprite png file 4711 is missing or invalid in sprite.dat";
    case 7: return "Unable to init sound : no driver here. Try -nosound";
    case 8: return "Unable to init graphics mode : no driver here";
    case 13: return "4711";
    case 14: return "Unable to create demo file";
    case 17: return "Unable to allocate space for map/script data, requested amount was 4711 bytes";
    case 18: return "Unable to init mod music, try -nomusic";
    case 19: return "wav file 4711 is missing or invalid in sound.dat";
    case 20: return "Unable to save options";
    case 21: return "Unable to find data directory";
    case 22: return "sprite png file 4711 is missing or invalid in level.spr";
    case 23: return "Duplicate sprite ID 4711";
    case 24: return "Couldn't write temp data file";
    case 25: return "Unable to create highscore file";
    case 26: return "Invalid level 4711";
    case 27: return "Sprite limit reached (max 512)";
    case 28: return "Thing 4711 doesn't have a matching entry in tact.def/tdef.def";
    case 29: return "Not enough things for chained thing";
    case 30: return "Invalid script number on line 4711";
    case 31: return "Attempted to create a chain/snake link without a head link";
    case 33: return "Unable to access demo file";
    case 34: return "Demo file version is incompatible; unable to play";
    case 40: return "Invalid demo input value 4711";
    default: return "Unknown Error";
    }
}

std::string expectedFileErrorText (int kind, const std::string &name)
{
    // Kinds are printed as 200 plus the kind, so kind 4 reads "Error 204". Kind 5 is a gap and
    // gets the default text.
    switch (kind)
    {
    case 0: return "Couldn't find file " + name;
    case 1: return "Error reading file " + name;
    case 2: return "Unable to open datafile " + name;
    case 3: return "File name '" + name + "' is too long (max 32 chars)";
    case 4: return "Attempted to use out-of-bounds datObj in " + name;
    case 6: return "Invalid color format in file " + name;
    default: return "Unknown Error";
    }
}

// The number is a long long because 200 plus a kind of INT_MAX is 2147483847, which does not fit
// an int.
std::string ackMessage (long long number, const std::string &text)
{
    return "Ack!  Error " + std::to_string (number) + ": " + text + "\n\n";
}

// Runs a reporter in a child whose current folder holds a "qiv.tmp".
ChildResult runReporterInScratch (const ScratchDir &scratch, const std::function<void ()> &report)
{
    // The file is written again before every run, since the previous child has deleted it when the
    // same folder is used in a loop.
    scratch.write (TEMP_FILE_NAME, "left over");
    return runInChild ([&] {
        // Statuses 99 and 98 stand for a failed folder change and a reporter that came back. Both
        // differ from the 1 that a reporter ends with, so neither can pass for a proper exit.
        if (chdir (scratch.path ().c_str ()) != 0)
            _exit (99);
        report ();
        _exit (98);   // a reporter returned
    });
}

TEST (FatalErrors, everyCodePrintsItsTextEndsWithStatusOneAndDeletesTheTempFile)
{
    ScratchDir scratch;
    // The range starts below the first code and runs past 40, the last one with a text, so the
    // gaps and both ends are covered.
    for (int code = 0; code <= 45; code++)
    {
        ChildResult result = runReporterInScratch (scratch, [code] {
            // Codes 7 and 8 quote the library's last error. It is set inside the child, just
            // before the report that reads it.
            ustrzcpy (allegro_error, ALLEGRO_ERROR_SIZE, LIBRARY_ERROR);
            exitWithError (code, VALUE);
        });
        EXPECT_EQ (result.errors, ackMessage (code, expectedErrorText (code))) << "code " << code;
        EXPECT_EQ (result.exitStatus, 1) << "code " << code;
        EXPECT_EQ (result.output, "") << "code " << code;
        EXPECT_FALSE (scratch.exists (TEMP_FILE_NAME)) << "code " << code;
    }
}

TEST (FatalErrors, everyFileErrorKindPrintsTwoHundredPlusKindAndEndsWithStatusOne)
{
    ScratchDir scratch;
    for (int kind = 0; kind <= 7; kind++)
    {
        ChildResult result = runReporterInScratch (scratch, [kind] { exitWithFileError (kind, "pause.png"); });
        EXPECT_EQ (result.errors, ackMessage (200 + kind, expectedFileErrorText (kind, "pause.png"))) << "kind " << kind;
        EXPECT_EQ (result.exitStatus, 1) << "kind " << kind;
        EXPECT_FALSE (scratch.exists (TEMP_FILE_NAME)) << "kind " << kind;
    }
}

TEST (FatalErrors, codesAndKindsOutsideTheTablesReadUnknownError)
{
    char message[200];
    const int codes[] = {-1, -40, 41, 1000, INT_MIN, INT_MAX};
    for (int code : codes)
    {
        // The formatters return, so no child is needed here, and the extreme values can be tried
        // directly.
        formatErrorMessage (code, 3, "x", message, sizeof message);
        EXPECT_EQ (std::string (message), ackMessage (code, "Unknown Error")) << code;
    }
    // Kind -200 gives the number 0 and INT_MIN gives -2147483448; the sum must be made in a type
    // wider than int, as it is here with 200LL.
    const int kinds[] = {-1, -200, 5, 8, INT_MIN, INT_MAX};
    for (int kind : kinds)
    {
        formatFileErrorMessage (kind, "a.png", message, sizeof message);
        EXPECT_EQ (std::string (message), ackMessage (200LL + kind, "Unknown Error")) << kind;
    }
}

TEST (FatalErrors, aVeryLongFileNameIsCutAndTheMessageStillEndsWithItsLineEnds)
{
    // The name is far longer than the message may become. The cut has to fall inside the text and
    // leave room for the two line ends, so the message is checked by its start, its size and its
    // last two characters, not as a whole.
    const std::string name (5000, 'n');
    ScratchDir scratch;
    ChildResult result = runReporterInScratch (scratch, [&name] { exitWithFileError (3, name.c_str ()); });
    EXPECT_EQ (result.exitStatus, 1);
    const std::string start = "Ack!  Error 203: File name 'nnnn";
    EXPECT_EQ (result.errors.compare (0, start.size (), start), 0) << result.errors.substr (0, 60);
    EXPECT_LT (result.errors.size (), 1000u);
    ASSERT_GE (result.errors.size (), 2u);
    EXPECT_EQ (result.errors.substr (result.errors.size () - 2), "\n\n");
}

TEST (FatalErrors, formattingIntoASmallBufferStaysInsideIt)
{
    char message[24];
    memset (message, '#', sizeof message);
    // A size of 16 leaves 15 characters and the terminator, which is exactly "Ack!  Error 200".
    // The '#' at index 16 shows that nothing was written past the given size.
    formatFileErrorMessage (0, "a-rather-long-picture-name.png", message, 16);
    EXPECT_EQ (std::string (message), "Ack!  Error 200");
    EXPECT_EQ (message[16], '#');
    // Here the whole buffer is offered: 23 characters fit, which ends the text just after "Unable
    // ".
    formatErrorMessage (17, -5, nullptr, message, sizeof message);
    EXPECT_EQ (std::string (message), std::string ("Ack!  Error 17: Unable ").substr (0, sizeof message - 1));
}

TEST (FatalErrors, bytesOfANameThatCouldDriveTheTerminalAreShownAsHexEscapes)
{
    // Bytes from space to tilde pass unchanged, the backslash included; all others become \x and
    // two capital hex digits. That covers every byte from 0x80 up, so an accented letter in UTF-8
    // turns into two escapes. Literals such as "a\x7f" "b" are split because a hex escape in C++
    // would otherwise swallow the following b as another digit.
    const struct
    {
        std::string name;
        std::string shown;
    } cases[] = {
        {"pause.png", "pause.png"},
        {" ~!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}", " ~!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}"},
        {"\x1b[2J\x1b[31mred.png", "\\x1B[2J\\x1B[31mred.png"},
        {"\x01\x07\x08\t\n\r\x1f", "\\x01\\x07\\x08\\x09\\x0A\\x0D\\x1F"},
        {"a\x7f" "b\x80" "c\xff", "a\\x7F" "b\\x80" "c\\xFF"},
        {"\xc3\xa9t\xc3\xa9.png", "\\xC3\\xA9t\\xC3\\xA9.png"},
        {"", ""},
    };
    for (const auto &c : cases)
    {
        char shown[200];
        escapeForMessage (c.name.c_str (), shown, sizeof shown);
        EXPECT_EQ (std::string (shown), c.shown) << c.shown;
        char message[400];
        formatFileErrorMessage (1, c.name.c_str (), message, sizeof message);
        EXPECT_EQ (std::string (message), ackMessage (201, "Error reading file " + c.shown)) << c.shown;
    }
}

TEST (FatalErrors, anEscapedNameIsCutBeforeAnEscapeThatWouldNotFit)
{
    // The full result has six characters: a, the four of the escape, and b. Sizes 4 and 5 have no
    // room for a whole escape and its terminator, so the text stops after a; size 6 fits the
    // escape but not b.
    const struct
    {
        size_t size;
        const char *shown;
    } cases[] = {
        {1, ""}, {2, "a"}, {4, "a"}, {5, "a"}, {6, "a\\x1B"}, {7, "a\\x1Bb"}, {100, "a\\x1Bb"},
    };
    for (const auto &c : cases)
    {
        char shown[120];
        memset (shown, '#', sizeof shown);
        escapeForMessage ("a\x1b" "b", shown, c.size);
        EXPECT_EQ (std::string (shown), c.shown) << c.size;
        // The byte just after the given size must still hold the filler.
        EXPECT_EQ (shown[c.size], '#') << c.size;
    }
    // With size 0 there is no room even for the terminator, so nothing may be written.
    char untouched = '#';
    escapeForMessage ("a", &untouched, 0);
    EXPECT_EQ (untouched, '#');
}

// Follows the escaping through the whole path, from the reporter to the error stream of the child.
// The last byte, 0x9b, is a control code above the ASCII range.
TEST (FatalErrors, aReportedNameHoldingControlBytesReachesStandardErrorEscaped)
{
    ScratchDir scratch;
    ChildResult result =
        runReporterInScratch (scratch, [] { exitWithFileError (0, "\x1b]0;owned\x07\x1b[2Jpause.png\x9b"); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 200: Couldn't find file \\x1B]0;owned\\x07\\x1B[2Jpause.png\\x9B\n\n");
}

TEST (FatalErrors, missingLibraryErrorTextFillsNothing)
{
    char message[200];
    // A null library text must be taken as empty, which leaves the message ending after the colon
    // and space.
    formatErrorMessage (8, 0, nullptr, message, sizeof message);
    EXPECT_EQ (std::string (message), ackMessage (8, "Unable to init graphics mode : "));
}

// Reports after exit which of the released pointers are still set.
void reportPicturesLeft ()
{
    int left = 0;
    for (BITMAP *bitmap : {gBackBuffer, gLayerTemp, gCursorImage, gFontSheet, gBackBuffer2x, gSidebar2x, gSidebar})
        left += bitmap != nullptr;
    for (int i = 0; i < MAX_PICTURES; i++)
        left += gPictures[i] != nullptr;
    for (int i = 0; i < MAX_SPRITE_SLOTS; i++)
        left += (gThingSprites[i] != nullptr) + (gThingRle[i] != nullptr);
    for (int i = 0; i < ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT; i++)
        left += gRotationFrames[i] != nullptr;
    fprintf (stdout, "left %d\n", left);
    fflush (stdout);
}

TEST (Shutdown, normalQuitReleasesEveryPictureDeletesTheTempFilesAndEndsWithStatusZero)
{
    ScratchDir scratch;
    scratch.write (TEMP_FILE_NAME, "x");
    scratch.write (TEMP_DEMO_NAME, "demo");
    ChildResult result = runInChild ([&] {
        if (chdir (scratch.path ().c_str ()) != 0)
            _exit (99);
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        gLayerTemp = create_bitmap_ex (8, 280, 300);
        gSidebar = create_bitmap_ex (8, 60, 300);
        gBackBuffer2x = create_bitmap_ex (8, 560, 600);
        gSidebar2x = create_bitmap_ex (8, 120, 600);
        gFontSheet = create_bitmap_ex (8, 128, 256);
        gCursorImage = create_bitmap_ex (8, 32, 32);
        // The steps of 3, 5 and 7 leave null entries between the used ones, so the release has to
        // cope with both in the same array.
        for (int i = 0; i < MAX_PICTURES; i += 3)
            gPictures[i] = create_bitmap_ex (8, 4, 4);
        for (int i = 0; i < MAX_SPRITE_SLOTS; i += 5)
        {
            gThingSprites[i] = create_bitmap_ex (8, 3, 3);
            // A new bitmap has undefined pixels, so it is filled before the RLE copy is made from
            // it. Both are separate allocations and have to be released separately.
            clear_to_color (gThingSprites[i], 7);
            gThingRle[i] = get_rle_sprite (gThingSprites[i]);
        }
        for (int i = 0; i < ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT; i += 7)
            gRotationFrames[i] = create_bitmap_ex (8, 2, 2);
        // This state makes the temporary demo part of the clean-up; the next test has the same
        // file in another state.
        gDemoRecordState = DEMO_RECORDING_TEMP;
        // Exit handlers run in reverse order of registration, so this one comes before those
        // registered earlier. The pictures must therefore be released by shutdownAndExit itself to
        // count as gone.
        atexit (reportPicturesLeft);
        shutdownAndExit (0);
    });
    EXPECT_EQ (result.exitStatus, 0);
    EXPECT_EQ (result.output, "left 0\n");
    EXPECT_EQ (result.errors, "");
    EXPECT_FALSE (scratch.exists (TEMP_FILE_NAME));
    EXPECT_FALSE (scratch.exists (TEMP_DEMO_NAME));
}

// The counterpart of the test above: while the recording goes to a named demo, a file under the
// temporary name must survive the quit.
TEST (Shutdown, temporaryDemoStaysWhenNotRecordingIntoIt)
{
    ScratchDir scratch;
    scratch.write (TEMP_DEMO_NAME, "demo");
    ChildResult result = runInChild ([&] {
        if (chdir (scratch.path ().c_str ()) != 0)
            _exit (99);
        gDemoRecordState = DEMO_RECORDING_NAMED;
        shutdownAndExit (0);
    });
    EXPECT_EQ (result.exitStatus, 0);
    EXPECT_TRUE (scratch.exists (TEMP_DEMO_NAME));
}

TEST (Shutdown, exitBeforeTheLibraryIsUpDoesNotCrash)
{
    ScratchDir scratch;
    scratch.write (TEMP_FILE_NAME, "x");
    ChildResult result = runInChild ([&] {
        if (chdir (scratch.path ().c_str ()) != 0)
            _exit (99);
        // Shuts the library down before the report, so the error path has to work without it. Code
        // 8 is a failure that can occur that early, when the graphics mode cannot be set.
        allegro_exit ();
        exitWithError (8, 0);
    });
    // A signal of 0 tells a normal exit from a crash. Only the first 14 characters are compared,
    // because the rest of this message quotes the library's error text, which the test does not
    // set.
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors.compare (0, 14, "Ack!  Error 8:"), 0) << result.errors;
    EXPECT_FALSE (scratch.exists (TEMP_FILE_NAME));
}

}
