// The sample archive's sounds and music: what the generators and the sound
// list put there must be what the game's tables name and what its readers,
// Allegro and DUMB read back.
#include <gtest/gtest.h>

#include <allegro.h>
#include <dumb.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "services/archive.h"
#include "services/music.h"
#include "services/text_tables.h"
#include "services/wav_decoder.h"
#include "tests/support/child_process.h"
#include "tests/tools/sample_archive.h"

namespace {

// Every sample slot that a table of the sample data plays.
std::set<int> slotsTheTablesPlay (const WordTable &play, const WordTable &tact, const WordTable &shot,
                                  const WordTable &exp, const WordTable &move)
{
    // Each table writes its sample differently, and every loop below turns that into a positive
    // slot; the set folds slots that several records share. A value of 0 means no sound here, so
    // slot 0 is never reported.
    std::set<int> slots;
    for (int word : {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14})
        if (play.at (0, word) > 0)
            slots.insert (play.at (0, word));
    // Levels 0 to 10 read play records 6 to 16.
    for (int level = 0; level <= 10; level++)
        for (int word : {0, 9, 10})
            if (play.at (6 + level, word) > 0)
                slots.insert (play.at (6 + level, word));
    for (int type = 0; type < MAX_TDEFS; type++)
        for (int word : {12, 26})
            if (tact.at (type, word) > 0)
                slots.insert (tact.at (type, word));
    // Shots name a sample by a negative word, -12 for slot 12; values outside -127 to -1 are
    // passed over. Explosions below also negate theirs, but moves use 1 to 127 as it stands.
    for (int record = 0; record < MAX_SHOT_DEFS; record++)
        if (shot.at (record, 24) >= -127 && shot.at (record, 24) <= -1)
            slots.insert (-shot.at (record, 24));
    for (int record = 0; record < MAX_EXP_DEFS; record++)
        if (exp.at (record, 30) < 0)
            slots.insert (-exp.at (record, 30));
    for (int record = 0; record < MAX_MOVE_DEFS; record++)
        if (move.at (record, 29) >= 1 && move.at (record, 29) <= 127)
            slots.insert (move.at (record, 29));
    return slots;
}

TEST_F (SampleArchive, everySlotTheTablesPlayAndBothMenuSoundsAreGroupZeroLinesOfTheSoundList)
{
    std::vector<SoundLine> lines = soundList ();
    ASSERT_GE (lines.size (), 10u);
    // 128 lines give slots 0 to 127, the highest slot the shot and move words can name.
    ASSERT_LE (lines.size (), 128u);
    std::set<int> slots = slotsTheTablesPlay (defTable ("play.def", MAX_PLAY_DEFS), defTable ("tact.def", MAX_TDEFS),
                                              defTable ("shot.def", MAX_SHOT_DEFS), defTable ("exp.def", MAX_EXP_DEFS),
                                              defTable ("move.def", MAX_MOVE_DEFS));
    slots.insert (6);   // the menus' move sound
    slots.insert (9);   // and their confirmation
    // Without this, tables that read as all zeros would pass with just the two menu slots.
    ASSERT_GT (slots.size (), 10u);
    for (int slot : slots)
    {
        // A slot is a line's position in the list, counted from 0. The assertion ends the test
        // before lines[slot] could read past the end.
        ASSERT_LT (slot, (int) lines.size ()) << "slot " << slot << " has no line";
        EXPECT_EQ (lines[slot].group, 0) << "slot " << slot << " " << lines[slot].name;
    }

    std::set<std::string> names;
    for (const SoundLine &line : lines)
    {
        EXPECT_GE (line.group, 0) << line.name;
        EXPECT_LE (line.group, 9) << line.name;
        EXPECT_GE (line.priority, 0) << line.name;
        EXPECT_LE (line.priority, 255) << line.name;
        EXPECT_TRUE (names.insert (line.name).second) << line.name << " listed twice";
    }
}

// Decodes each sample twice, from the archive with the game's reader and from the staged file with
// load_wav, then compares the two and measures the sound itself.
TEST_F (SampleArchive, everyListedSampleDecodesInTheGameAsAllegroReadsItsFileAndIsACleanSound)
{
    std::set<int> depths;
    std::set<int> rates;
    for (const SoundLine &line : soundList ())
    {
        SCOPED_TRACE (line.name);
        ASSERT_EQ (mainHasObject (line.name.c_str ()), 0);
        // The decoder gets only the stream, so the stream has to stand at the object's first byte
        // before the call.
        seekMainObject (line.name.c_str ());
        SAMPLE *sample = loadWavFromStream (gMainData.stream);
        ASSERT_NE (sample, nullptr);
        SAMPLE *reference = load_wav (stagedFile (line.name).c_str ());
        ASSERT_NE (reference, nullptr);
        EXPECT_EQ (sample->bits, reference->bits);
        EXPECT_EQ (sample->stereo, 0);
        EXPECT_EQ (reference->stereo, 0);
        EXPECT_EQ (sample->freq, reference->freq);
        ASSERT_EQ (sample->len, reference->len);
        // Allegro's len counts sample positions, not bytes: 1,000 positions at 16 bits are 2,000
        // bytes. There is no factor for channels because both samples are expected to be mono.
        size_t bytes = sample->len * (sample->bits / 8);
        EXPECT_EQ (memcmp (sample->data, reference->data, bytes), 0);

        depths.insert (sample->bits);
        rates.insert (sample->freq);
        EXPECT_TRUE (sample->freq == 11025 || sample->freq == 22050) << sample->freq;
        // At 11025 Hz the length must be 220 to 22050 positions, at 22050 Hz 441 to 44100.
        EXPECT_GE (sample->len, sample->freq / 50) << "shorter than 20 ms";
        EXPECT_LE (sample->len, sample->freq * 2) << "longer than two seconds";

        // Unsigned in memory: the centre is silence. Loud enough, never clipped,
        // no click at either end.
        long centre = sample->bits == 16 ? 0x8000 : 0x80;
        // With 8 bits the centre is 128 and full is 127, so the peak has to be 64 to 126; with 16
        // bits full is 32767 and the peak 16384 to 32766.
        long full = centre - 1;
        long peak = 0;
        for (unsigned long i = 0; i < sample->len; i++)
        {
            long value = sample->bits == 16 ? ((uint16_t *) sample->data)[i] : ((uint8_t *) sample->data)[i];
            peak = std::max (peak, labs (value - centre));
        }
        EXPECT_GT (peak, full / 2);
        EXPECT_LT (peak, full);
        long first = sample->bits == 16 ? ((uint16_t *) sample->data)[0] : ((uint8_t *) sample->data)[0];
        long last = sample->bits == 16 ? ((uint16_t *) sample->data)[sample->len - 1]
                                       : ((uint8_t *) sample->data)[sample->len - 1];
        // Integer division allows the first and last values to lie 2 steps from the centre with 8
        // bits, 655 with 16 bits.
        EXPECT_LE (labs (first - centre), full / 50);
        EXPECT_LE (labs (last - centre), full / 50);
        destroy_sample (sample);
        destroy_sample (reference);
    }
    // Both depths and both rates must occur somewhere in the list, which also makes an empty list
    // fail.
    EXPECT_EQ (depths, (std::set<int> {8, 16}));
    EXPECT_EQ (rates, (std::set<int> {11025, 22050}));
}

// ---------------------------------------------------------------- music

constexpr int RENDER_RATE = 44100;

// Renders seconds of the module in stereo, 16 bits, as the stream would get it.
std::vector<int16_t> render (DUH *duh, int seconds)
{
    // Stereo values are interleaved, two per frame, so two seconds take 176,400 values.
    std::vector<int16_t> samples ((size_t) RENDER_RATE * 2 * seconds, 0);
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer (duh, 0, 2, 0);
    // DUMB counts time in 65536ths of a second, so this delta plays at normal speed; the 0 after
    // the depth asks for signed values.
    long frames = duh_render (renderer, 16, 0, 1.0f, 65536.0f / RENDER_RATE, (long) RENDER_RATE * seconds,
                              samples.data ());
    duh_end_sigrenderer (renderer);
    // The renderer reports how many frames it wrote. Cutting the buffer to that lets callers see
    // from the size whether the module stopped early.
    samples.resize ((size_t) frames * 2);
    return samples;
}

// Root mean square of the values from `from` up to but not including `to`, both channels together.
// The indexes count interleaved values, not frames, and an empty range gives 0.0 instead of a
// division by zero.
double rmsOf (const std::vector<int16_t> &samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++)
        sum += (double) samples[i] * samples[i];
    return to > from ? sqrt (sum / (to - from)) : 0.0;
}

// Returns only the records that have a file name. The static array is cleared on each call, so no
// record of an earlier call can show up.
std::vector<TrackInfo> trackTable ()
{
    static TrackInfo tracks[MAX_TRACKS];
    memset (tracks, 0, sizeof tracks);
    loadTrackTable ("tracks.dat", tracks, MAX_TRACKS);
    std::vector<TrackInfo> used;
    for (const TrackInfo &track : tracks)
        if (track.file[0])
            used.push_back (track);
    return used;
}

// Compares whole sets, so a missing module and a surplus one both fail: the names listed here, the
// archive's .xm and .it objects and the track table must agree exactly.
TEST_F (SampleArchive, everyModuleTheGameNamesIsInTheArchiveWithItsTrackRecord)
{
    std::set<std::string> named = {"menu.xm", "menu2.xm", "select.xm", "hiscore.xm", "input.xm", "intro.it",
                                   "gameover.xm", "endlevel.xm", "endlevel0.xm", "endlevel2.xm", "endgame.xm",
                                   "boss01.xm", "boss02.xm", "boss03.xm"};
    for (char level = 'A'; level <= 'K'; level++)
        named.insert (std::string ("level") + level + ".xm");

    std::set<std::string> tracked;
    for (const TrackInfo &track : trackTable ())
    {
        tracked.insert (track.file);
        EXPECT_NE (track.title[0], 0) << track.file;
        EXPECT_STREQ (track.composer, "QIV Drosk Tavok team") << track.file;
    }
    std::set<std::string> packed;
    for (int i = 0; i < gMainData.count; i++)
    {
        std::string name = gMainData.names[i];
        if (name.ends_with (".xm") || name.ends_with (".it"))
            packed.insert (name);
    }
    EXPECT_EQ (packed, named);
    EXPECT_EQ (tracked, named);
}

TEST_F (SampleArchive, everyModuleReadsInTheGameAndMakesMusicFromItsFirstSecondOn)
{
    dumb_register_stdfiles ();
    // Keyed by the rendered sound itself, so two modules with the same first two seconds collide
    // and the earlier file is named in the message.
    std::map<std::vector<int16_t>, std::string> seen;
    for (const TrackInfo &track : trackTable ())
    {
        SCOPED_TRACE (track.file);
        std::string path = std::string ("mod/") + track.file;
        DUH *duh = readMusicModule (path.c_str ());
        ASSERT_NE (duh, nullptr);
        std::vector<int16_t> samples = render (duh, 2);
        unload_duh (duh);
        ASSERT_EQ (samples.size (), (size_t) RENDER_RATE * 4);
        int peak = 0;
        for (int16_t v : samples)
            peak = std::max (peak, abs (v));
        EXPECT_GT (peak, 8000);
        // No quarter second without sound: the tune plays from its first row on.
        size_t quarter = RENDER_RATE / 2;
        // `from` steps through interleaved values: 22,050 of them are 11,025 frames, a quarter
        // second, and the 176,400 values make eight windows. Halving it gives the frame number for
        // the message.
        for (size_t from = 0; from < samples.size (); from += quarter)
            EXPECT_GT (rmsOf (samples, from, from + quarter), 500.0) << "quarter second at " << from / 2;
        auto [other, added] = seen.emplace (samples, track.file);
        EXPECT_TRUE (added) << "sounds like " << other->second;
    }
    // The table needs at least 25 modules with distinct sound; an empty table would otherwise pass
    // the loop unchecked.
    EXPECT_GE (seen.size (), 25u);
}

TEST_F (SampleArchive, jinglesPlayOnceAndFallSilentWhileTunesGoOnPlaying)
{
    struct Case
    {
        const char *path;
        bool once;
    };
    const Case cases[] = {
        {"mod/gameover.xm", true}, {"mod/endlevel.xm", true}, {"mod/endlevel0.xm", true},
        {"mod/endlevel2.xm", true}, {"mod/menu.xm", false}, {"mod/intro.it", false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.path);
        DUH *duh = readMusicModule (c.path);
        ASSERT_NE (duh, nullptr);
        std::vector<int16_t> samples = render (duh, 30);
        unload_duh (duh);
        // Jingles too must fill all 30 seconds: the renderer has to go on delivering silence after
        // the last note rather than end.
        ASSERT_EQ (samples.size (), (size_t) RENDER_RATE * 60);
        // With two values per frame, RENDER_RATE * 2 values are the first second, and RENDER_RATE
        // * 4 are the last two seconds.
        double start = rmsOf (samples, 0, RENDER_RATE * 2);
        double end = rmsOf (samples, samples.size () - RENDER_RATE * 4, samples.size ());
        EXPECT_GT (start, 1000.0);
        if (c.once)
        {
            // Exactly 0.0 requires every value of the last two seconds to be zero, so even a faint
            // fading tail fails.
            EXPECT_EQ (end, 0.0);
        }
        else
        {
            EXPECT_GT (end, 1000.0);
        }
    }
}

}
