// Sound effects through the sample-player seam, and the sound list's groups
// read from archives packed by the real packer.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/startup_state.h"
#include "services/archive.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/sprite_list.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// One call of the play hook, with the fields in the order of the hook's parameters. recordPlay
// fills it by position, so a reordered field would silently swap numbers.
struct PlayedSample
{
    const SAMPLE *sample;
    int volume;
    int pan;
    int frequency;
    int loop;
};

// The hook is a plain function pointer and can't carry the fixture with it, so the record lives at
// namespace scope; SetUp empties it for each test.
std::vector<PlayedSample> gPlayed;

// Makes no sound and only copies its arguments. The sample pointer is kept without ownership, so
// it may be compared but not followed once the slot is released.
int recordPlay (const SAMPLE *sample, int volume, int pan, int frequency, int loop)
{
    gPlayed.push_back ({sample, volume, pan, frequency, loop});
    return 0;
}

class SoundEffects : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // Hook and volume are saved before they are overwritten, so that TearDown can put back
        // what the process had.
        mOldHook = gPlaySampleHook;
        mOldVolume = gSoundVolume;
        gPlaySampleHook = recordPlay;
        gPlayed.clear ();
        // Tests on empty slots use slots 5 and 6 without clearing them first, so whatever an
        // earlier test left must go here.
        releaseAllSamples ();
        clearSoundCooldowns ();
        gSoundVolume = 200;
    }

    void TearDown () override
    {
        releaseAllSamples ();
        clearSoundCooldowns ();
        gPlaySampleHook = mOldHook;
        gSoundVolume = mOldVolume;
    }

    // Creates an 8-bit mono sample of 16 frames, whose contents don't matter because the hook
    // never plays it. The slot owns it and TearDown releases it. The old pointer is overwritten,
    // so call this on an empty slot.
    SAMPLE *putSample (int slot)
    {
        gSamples[slot] = create_sample (8, 0, 11025, 16);
        return gSamples[slot];
    }

    int (*mOldHook) (const SAMPLE *, int, int, int, int);
    int mOldVolume;
};

TEST_F (SoundEffects, aSampleStartedInAStepIsRefusedInTheNextStepAndAcceptedInTheOneAfter)
{
    SAMPLE *sample = putSample (7);
    playSound (7, 40);
    playSound (7, 40);   // a second explosion in the same step
    // An ASSERT, because the next lines index gPlayed[0] and an empty record would make that
    // undefined.
    ASSERT_EQ (gPlayed.size (), 1u);
    EXPECT_EQ (gPlayed[0].sample, sample);
    EXPECT_EQ (gPlayed[0].pan, 40);
    EXPECT_EQ (gPlayed[0].frequency, 1000);
    EXPECT_EQ (gPlayed[0].loop, 0);
    // A cooldown of 2 outlasts the first count-down, so the next step still refuses, and is used
    // up by the second.
    EXPECT_EQ (gSoundCooldowns[7], 2);

    countDownSoundCooldowns ();
    playSound (7, 40);
    EXPECT_EQ (gPlayed.size (), 1u) << "the next step still refuses it";

    countDownSoundCooldowns ();
    playSound (7, 40);
    EXPECT_EQ (gPlayed.size (), 2u) << "the step after accepts it";
}

TEST_F (SoundEffects, cooldownsCountDownToZeroAndAStageStartClearsThem)
{
    putSample (0);
    // 127 is the last slot of the table; the test of refused slots below treats 128 as outside.
    putSample (127);
    playSound (0, 128);
    playSound (127, 128);
    // Five count-downs are more than the cooldown of 2 needs, so a value that ran past zero would
    // show as negative.
    for (int step = 0; step < 5; step++)
        countDownSoundCooldowns ();
    EXPECT_EQ (gSoundCooldowns[0], 0);
    EXPECT_EQ (gSoundCooldowns[127], 0);

    playSound (0, 128);
    clearSoundCooldowns ();
    playSound (0, 128);
    // Two plays at first, one after the count-downs and one after the clear. If clearing did
    // nothing, the last would be refused and the count would be 3.
    EXPECT_EQ (gPlayed.size (), 4u);
}

// Over many plays every volume of the range turns up and none outside it.
TEST_F (SoundEffects, volumeVariesFromSevenBelowToEightAboveWithinTheByteRange)
{
    struct Case
    {
        int soundVolume;
        int lowest;
        int highest;
    };
    // The range is the volume minus 7 to plus 8, cut to 0 to 255. Volume 4 gives -3 to 12, so 0 to
    // 12; volume 250 gives 243 to 258, so 243 to 255.
    const Case cases[] = {
        {4, 0, 12},
        {1, 0, 9},
        {128, 121, 136},
        {250, 243, 255},
        {255, 248, 255},
    };
    putSample (2);
    for (const Case &c : cases)
    {
        gSoundVolume = c.soundVolume;
        gPlayed.clear ();
        // If the 16 offsets are about equally likely, the chance that one stays unseen in 3000
        // plays is (15/16) to the power 3000, which is practically nil.
        for (int play = 0; play < 3000; play++)
        {
            // Without this the cooldown would refuse all but the first play of the round.
            clearSoundCooldowns ();
            playSound (2, 128);
        }
        std::set<int> seen;
        for (const PlayedSample &played : gPlayed)
            seen.insert (played.volume);
        // This must hold before the set is read, since dereferencing begin () of an empty set is
        // undefined.
        ASSERT_EQ (gPlayed.size (), 3000u);
        EXPECT_EQ (*seen.begin (), c.lowest) << "sound volume " << c.soundVolume;
        EXPECT_EQ (*seen.rbegin (), c.highest) << "sound volume " << c.soundVolume;
        // Lowest, highest and size together leave no gap: for volume 4, 13 different values
        // between 0 and 12 must be every one of them.
        EXPECT_EQ ((int) seen.size (), c.highest - c.lowest + 1) << "sound volume " << c.soundVolume;
    }
}

TEST_F (SoundEffects, nothingPlaysForAnEmptySlotASoundVolumeOfZeroOrASlotOutsideTheTable)
{
    playSound (5, 128);
    EXPECT_EQ (gSoundCooldowns[5], 0) << "an empty slot starts no cooldown";

    putSample (5);
    // The slot is filled by now, so only the volume can be the reason for silence.
    gSoundVolume = 0;
    playSound (5, 128);
    EXPECT_EQ (gSoundCooldowns[5], 0);

    // An audible volume again, so that the refusals below can come only from the slot number.
    gSoundVolume = 200;
    // The neighbours of both ends, plus the extreme integers, where arithmetic on the slot before
    // the range check could overflow.
    for (int slot : {-1, 128, 129, 100000, INT_MIN, INT_MAX})
    {
        playSound (slot, 128);
        playMenuSound (slot);
    }
    EXPECT_TRUE (gPlayed.empty ());
    // A slot number that was wrapped or masked into the table, such as 128 to 0, would leave a
    // cooldown behind here.
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        EXPECT_EQ (gSoundCooldowns[slot], 0) << slot;
}

TEST_F (SoundEffects, panIsClampedToTheByteRange)
{
    // Each pair is the pan given and the pan expected. 255 is the last value passed on unchanged
    // and 256 the first one cut.
    const int cases[][2] = {{-50, 0}, {INT_MIN, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255}, {INT_MAX, 255}};
    putSample (9);
    for (const auto &c : cases)
    {
        gPlayed.clear ();
        // Slot 9 played in the round before, so its cooldown would refuse this play.
        clearSoundCooldowns ();
        playSound (9, c[0]);
        ASSERT_EQ (gPlayed.size (), 1u);
        EXPECT_EQ (gPlayed[0].pan, c[1]) << "pan " << c[0];
    }
}

TEST_F (SoundEffects, aMenuSoundPlaysAtTheSoundVolumeCentredWithoutCooldownAndSkipsAnEmptySlot)
{
    playMenuSound (6);
    EXPECT_TRUE (gPlayed.empty ());

    SAMPLE *sample = putSample (6);
    // The exact volume is expected below; playSound would spread 77 over 70 to 85.
    gSoundVolume = 77;
    playMenuSound (6);
    // A second call with no count-down between them must play too. The checks below read entry 1,
    // which exists only if it did.
    playMenuSound (6);
    ASSERT_EQ (gPlayed.size (), 2u);
    EXPECT_EQ (gPlayed[1].sample, sample);
    EXPECT_EQ (gPlayed[1].volume, 77);
    EXPECT_EQ (gPlayed[1].pan, 128);
    EXPECT_EQ (gPlayed[1].frequency, 1000);
    EXPECT_EQ (gPlayed[1].loop, 0);
    EXPECT_EQ (gSoundCooldowns[6], 0);
}

// A mono 8-bit PCM WAVE of `frames` frames.
std::string makeWav (int frames)
{
    std::string bytes;
    // Lowest byte first, as RIFF requires, whatever the byte order of the machine that runs the
    // test.
    auto put32 = [&bytes] (uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += (char) ((v >> shift) & 0xff);
    };
    auto put16 = [&bytes] (uint16_t v) {
        bytes += (char) (v & 0xff);
        bytes += (char) (v >> 8);
    };
    bytes += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header, then the frames. 40 frames give 76.
    put32 (36 + (uint32_t) frames);
    bytes += "WAVEfmt ";
    put32 (16);
    put16 (1);
    put16 (1);
    // Sample rate, then bytes per second. The two are equal because a frame is one channel of one
    // byte, which also gives the block size of 1 below.
    put32 (11025);
    put32 (11025);
    put16 (1);
    put16 (8);
    bytes += "data";
    put32 ((uint32_t) frames);
    // 8-bit WAVE samples are unsigned with silence at 128; the pattern runs from 128 to 182 and
    // repeats every seven frames.
    for (int frame = 0; frame < frames; frame++)
        bytes += (char) (128 + (frame % 7) * 9);
    return bytes;
}

// An archive whose "sound.dat" is `list`, with the samples s<frames>.wav that
// `frames` names; the loaded slot's length tells which file it holds.
class SoundList : public ::testing::Test
{
protected:
    void SetUp () override
    {
        releaseAllSamples ();
        // Marks every slot as untouched, which group 0 could not show. It must follow
        // releaseAllSamples, which sets the groups to 0.
        for (int slot = 0; slot < MAX_SAMPLES; slot++)
            gSampleGroups[slot] = -1;
    }

    void TearDown () override
    {
        releaseAllSamples ();
        closeMainDataFile ();
    }

    // Builds a source tree, packs it to main.dat and opens the result; the source directory is
    // needed only until the archive is written. A test that packs twice closes the first archive
    // before the second call.
    void pack (const std::string &list, const std::vector<int> &frames, const std::string &extra = "",
               const std::string &extraBytes = "")
    {
        ScratchDir source;
        source.write ("data/sound.dat", list);
        for (int count : frames)
            source.write ("snd/s" + std::to_string (count) + ".wav", makeWav (count));
        if (!extra.empty ())
            source.write ("snd/" + extra, extraBytes);
        // A failed ASSERT leaves only this helper: the archive is not opened, but the calling test
        // goes on.
        ASSERT_EQ (packArchive (mDir.file ("main.dat"), source.path ()), 0);
        openMainDataFile (mDir.file ("main.dat").c_str ());
    }

    void load (int group)
    {
        ScopedCurrentDir here (mDir.path ());
        loadSoundList ("sound.dat", group);
    }

    // Writes one list line, so group 3, priority 11 and s101.wav give "[3 011 s101.wav]". The
    // group is a single character counted from '0'. The fixed parts take 9 characters, so names of
    // up to 70 fit the buffer.
    static std::string line (int group, int priority, const std::string &name)
    {
        char text[80];
        snprintf (text, sizeof text, "[%c %03d %s]\n", '0' + group, priority, name.c_str ());
        return text;
    }

    static std::string wavName (int frames)
    {
        return "s" + std::to_string (frames) + ".wav";
    }

    ScratchDir mDir;
};

// Ten lines of group 3 among five of group 0; slot s holds s<100 + s>.wav.
TEST_F (SoundList, startUpLoadsGroupZeroALevelLoadsItsOwnGroupAndTheNextLevelReleasesIt)
{
    const int groups[15] = {0, 3, 3, 0, 3, 3, 3, 0, 3, 3, 0, 3, 3, 3, 0};
    std::string list = "sample list\n";
    std::vector<int> frames;
    for (int slot = 0; slot < 15; slot++)
    {
        list += line (groups[slot], 10 + slot, wavName (100 + slot));
        frames.push_back (100 + slot);
    }
    pack (list, frames);

    load (0);
    // Keeps the group-0 pointers, so that later loads can be shown to leave the same objects in
    // place and not just equal ones.
    SAMPLE *globals[15] = {};
    for (int slot = 0; slot < 15; slot++)
    {
        // The group is noted for every line, including those whose sample is not loaded this time.
        EXPECT_EQ (gSampleGroups[slot], groups[slot]) << slot;
        if (groups[slot] != 0)
        {
            EXPECT_EQ (gSamples[slot], nullptr) << slot;
            continue;
        }
        ASSERT_NE (gSamples[slot], nullptr) << slot;
        // The length identifies the file: slot 7 must hold 107 frames, from s107.wav.
        EXPECT_EQ (gSamples[slot]->len, (unsigned long) (100 + slot)) << slot;
        EXPECT_EQ (gSamples[slot]->priority, 10 + slot) << slot;
        globals[slot] = gSamples[slot];
    }
    EXPECT_EQ (gSamples[15], nullptr);
    EXPECT_EQ (gSampleGroups[15], -1) << "slots past the list keep their group";

    load (3);
    for (int slot = 0; slot < 15; slot++)
    {
        ASSERT_NE (gSamples[slot], nullptr) << slot;
        EXPECT_EQ (gSamples[slot]->len, (unsigned long) (100 + slot)) << slot;
        EXPECT_EQ (gSamples[slot]->priority, 10 + slot) << slot;
        if (groups[slot] == 0)
        {
            EXPECT_EQ (gSamples[slot], globals[slot]) << "a loaded group-0 sample is not loaded again";
        }
    }

    // No line belongs to group 4, so nothing new loads and only the release of group 3 shows.
    load (4);
    for (int slot = 0; slot < 15; slot++)
        EXPECT_EQ (gSamples[slot], groups[slot] == 0 ? globals[slot] : nullptr) << slot;

    releaseLevelSamples ();
    EXPECT_EQ (gSamples[0], globals[0]) << "group 0 lives until the exit";

    releaseAllSamples ();
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
    {
        EXPECT_EQ (gSamples[slot], nullptr) << slot;
        // After a full release the groups are 0, not the -1 that the fixture sets.
        EXPECT_EQ (gSampleGroups[slot], 0) << slot;
    }
}

TEST_F (SoundList, theGroupIsTheDigitsCodeMinus48AndTextOutsideLinesIsIgnored)
{
    // ':' is group 10; the group-7 sample is missing from the archive and is
    // never looked for while another group loads.
    std::string list = "# header ] text\n[: 200 s40.wav]junk\n\n  [7 001 absent.wav]\n[0 099 s41.wav]";
    // Three entries take slots 0 to 2 in list order; the heading with its stray bracket, the junk,
    // the blank line and the indentation take none. ':' has code 58, and 58 - 48 gives group 10.
    pack (list, {40, 41});
    load (10);
    ASSERT_NE (gSamples[0], nullptr);
    EXPECT_EQ (gSampleGroups[0], 10);
    EXPECT_EQ (gSamples[0]->priority, 200);
    EXPECT_EQ (gSampleGroups[1], 7);
    EXPECT_EQ (gSamples[1], nullptr);
    EXPECT_EQ (gSampleGroups[2], 0);
    EXPECT_EQ (gSamples[2], nullptr) << "group 10 loads only group 10";
}

TEST_F (SoundList, aNameThatRunsToTheEndOfTheListIsUsedAndALineCutBeforeItsNameIsNot)
{
    // The second entry has no closing bracket, so its name ends with the stream.
    pack ("[0 005 s30.wav]\n[0 006 s31.wav", {30, 31});
    load (0);
    ASSERT_NE (gSamples[1], nullptr);
    EXPECT_EQ (gSamples[1]->len, 31u);

    releaseAllSamples ();
    closeMainDataFile ();
    pack ("[0 005 s30.wav]\n[0 0", {30});
    // releaseAllSamples left 0 here, which a wrongly accepted group-0 line would also write; -1
    // tells the two apart.
    gSampleGroups[1] = -1;
    load (0);
    EXPECT_NE (gSamples[0], nullptr);
    EXPECT_EQ (gSampleGroups[1], -1);
    EXPECT_EQ (gSamples[1], nullptr);
}

TEST_F (SoundList, linesPastTheLastSlotAreNotRead)
{
    std::string list;
    // The five surplus lines are in group 0, the group that is loaded. If one of them were read
    // into any slot, that slot would show group 0 or hold a sample.
    for (int index = 0; index < MAX_SAMPLES + 5; index++)
        list += line (index < MAX_SAMPLES ? 1 : 0, 0, wavName (20));
    pack (list, {20});
    load (0);
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
    {
        EXPECT_EQ (gSampleGroups[slot], 1) << slot;
        EXPECT_EQ (gSamples[slot], nullptr) << slot;
    }
}

TEST_F (SoundList, aSampleThatDoesNotDecodeIsFileError201AndAMissingOneIsFileError200)
{
    // The length 16 is given because the text holds zero bytes; without it the string would end
    // after the fifth character.
    pack (line (0, 1, "s10.wav") + line (0, 1, "bad.wav"), {10}, "bad.wav", std::string ("RIFF\x04\0\0\0WAVEjunk", 16));
    // The error ends the process with status 1, so the load runs in a child and the test reads
    // what it printed.
    ChildResult result = runInChild ([this] () { load (0); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 201: Error reading file bad.wav"), std::string::npos) << result.errors;

    closeMainDataFile ();
    pack (line (0, 1, "s10.wav") + line (2, 1, "gone.wav"), {10});
    result = runInChild ([this] () { load (2); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 200: Couldn't find file gone.wav"), std::string::npos) << result.errors;
}

TEST_F (SoundList, theStreamReaderReportsWhatWouldStopTheProgramAndReturns)
{
    pack (line (0, 1, "s10.wav"), {10}, "bad.wav", std::string ("RIFF\x04\0\0\0WAVEjunk", 16));
    struct Case
    {
        std::string list;
        ListStopKind kind;
        int code;
        std::string name;
    };
    // In the first case gone.wav belongs to group 2, so loading group 0 never looks for it. The
    // codes match the numbered messages: 0 goes with error 200 and 1 with error 201.
    const Case cases[] = {
        {line (0, 1, "s10.wav") + line (2, 1, "gone.wav"), LIST_READ, 0, ""},
        {line (0, 1, "s10.wav") + line (0, 1, "bad.wav"), LIST_FILE_ERROR, 1, "bad.wav"},
        {line (0, 1, "gone.wav"), LIST_FILE_ERROR, 0, "gone.wav"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.list);
        FILE *list = fmemopen ((void *) c.list.data (), c.list.size (), "r");
        ListStop stop;
        EXPECT_EQ (readSoundListStream (list, 0, &stop), c.kind == LIST_READ ? 0 : 1);
        fclose (list);
        EXPECT_EQ (stop.kind, c.kind);
        if (c.kind != LIST_READ)
        {
            EXPECT_EQ (stop.code, c.code);
            EXPECT_EQ (std::string (stop.name), c.name);
        }
        // Without this, s10.wav could stay in slot 0 as a loaded group-0 sample, and the next list
        // might never look for its own first file.
        releaseAllSamples ();
    }
}

TEST_F (SoundList, aLongNameIsCutToAnObjectName)
{
    std::string longName (40, 'x');
    pack (line (0, 1, longName), {});
    ChildResult result = runInChild ([this] () { load (0); });
    EXPECT_EQ (result.exitStatus, 1);
    // The newline after 31 letters fixes the end of the name; a longer one would have another x
    // there.
    EXPECT_NE (result.errors.find ("Couldn't find file " + std::string (31, 'x') + "\n"), std::string::npos)
        << result.errors;
}

// The sound install seam: a scripted list of results, one per try.
int gInstallResults[2];
// Counts the tries and also picks the next result.
int gInstallCalls;
int gInstallDigi;
int gInstallMidi;

int scriptedInstall (int digi, int midi)
{
    gInstallDigi = digi;
    gInstallMidi = midi;
    // The remainder keeps the index inside the two results even if the install is tried more often
    // than expected.
    return gInstallResults[gInstallCalls++ % 2];
}

// Runs startSound in a child and reports the tries and the flags.
ChildResult startSoundWith (int first, int second, int soundDisabled)
{
    // The hook and the flags are set inside the child, so the parent's globals stay as they were
    // for the next test; the numbers come back as printed text.
    return runInChild ([=] {
        gInstallResults[0] = first;
        gInstallResults[1] = second;
        gInstallCalls = 0;
        gInstallSoundHook = scriptedInstall;
        gSoundDisabled = soundDisabled;
        gMusicDisabled = 0;
        startSound ();
        printf ("tries %d sound %d music %d digi %d midi %d\n", gInstallCalls, gSoundDisabled, gMusicDisabled,
                gInstallDigi, gInstallMidi);
    });
}

TEST (Sound, firstInstallThatWorksIsTheOnlyTry)
{
    ChildResult result = startSoundWith (0, 0, 0);
    EXPECT_EQ (result.exitStatus, 0);
    // In Allegro, -1 asks for the digital driver to be detected and 0 means no MIDI driver.
    EXPECT_EQ (result.output, "tries 1 sound 0 music 0 digi -1 midi 0\n");
    EXPECT_EQ (result.errors, "");
}

TEST (Sound, failedFirstInstallFollowedByAGoodSecondShowsNoMessage)
{
    ChildResult result = startSoundWith (-1, 0, 0);
    EXPECT_EQ (result.exitStatus, 0);
    EXPECT_EQ (result.output, "tries 2 sound 0 music 0 digi -1 midi 0\n");
    EXPECT_EQ (result.errors, "");
}

TEST (Sound, twoFailedInstallsSayWhyAndSilenceSoundAndMusic)
{
    ChildResult result = startSoundWith (-1, -1, 0);
    // Status 0 shows that a failed install doesn't end the program.
    EXPECT_EQ (result.exitStatus, 0);
    EXPECT_EQ (result.output, "tries 2 sound 1 music 1 digi -1 midi 0\n");
    EXPECT_EQ (result.errors, "Unable to initialize sound.\nYou can still play with sound disabled.\n\n");
}

TEST (Sound, nosoundSkipsTheInstall)
{
    ChildResult result = runInChild ([] {
        gInstallCalls = 0;
        gInstallSoundHook = scriptedInstall;
        gSoundDisabled = gMusicDisabled = 0;
        // Writable arrays and a closing null pointer, as main would receive them.
        char name[] = "qivdrosk";
        char word[] = "-nosound";
        char *argv[] = {name, word, nullptr};
        CommandLine line;
        parseCommandLine (2, argv, &line);
        // The switches must be applied before startSound, which is expected to see sound disabled
        // and never call the hook.
        applyCommandLineSwitches (&line);
        startSound ();
        printf ("tries %d sound %d music %d\n", gInstallCalls, gSoundDisabled, gMusicDisabled);
    });
    EXPECT_EQ (result.output, "tries 0 sound 1 music 1\n");
    EXPECT_EQ (result.errors, "");
}

}
