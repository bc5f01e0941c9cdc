// The sample archive's sounds, music and sprite list: what the generators and
// the list files put there must be what the game's tables name and what its
// readers, Allegro, libpng and DUMB read back.
#include <gtest/gtest.h>

#include <allegro.h>
#include <dumb.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/pictures.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/music.h"
#include "services/screen_modes.h"
#include "services/sprite_list.h"
#include "services/text_tables.h"
#include "services/wav_decoder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string STAGE = std::string (QIV_BUILD_DIR) + "/sample_data";

// The staged file that was packed under a bare name.
std::string stagedFile (const std::string &name)
{
    for (const auto &entry : fs::recursive_directory_iterator (STAGE))
        if (entry.is_regular_file () && entry.path ().filename () == name)
            return entry.path ().string ();
    return "";
}

struct SoundLine
{
    int group;
    int priority;
    std::string name;
};

struct WordTable
{
    std::vector<int32_t> words;
    int32_t at (int record, int word) const { return words[record * DEF_WORDS + word]; }
};

class SampleArchive : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mCurrent = std::make_unique<ScopedCurrentDir> (mDir.path ());
        openMainDataFile (QIV_SAMPLE_ARCHIVE);
    }

    void TearDown () override
    {
        closeMainDataFile ();
        mCurrent.reset ();
    }

    // The sound list through the list readers the loaders share.
    std::vector<SoundLine> soundList ()
    {
        std::vector<SoundLine> lines;
        FILE *stream = openTextObject ("sound.dat");
        while (skipToListLine (stream))
        {
            SoundLine line;
            line.group = fgetc (stream) - 48;
            fgetc (stream);
            line.priority = readNumber (stream);
            char name[MAX_OBJECT_NAME + 1];
            readListName (stream, name, sizeof name);
            line.name = name;
            lines.push_back (line);
        }
        fclose (stream);
        return lines;
    }

    std::vector<SpriteListEntry> spriteList ()
    {
        std::vector<SpriteListEntry> entries;
        FILE *stream = openTextObject ("sprite.dat");
        SpriteListEntry entry;
        while (readSpriteListEntry (stream, &entry))
            entries.push_back (entry);
        fclose (stream);
        return entries;
    }

    WordTable defTable (const char *name, int capacity)
    {
        WordTable table;
        table.words.assign ((size_t) capacity * DEF_WORDS, 0);
        loadDefWords (name, table.words.data (), capacity);
        return table;
    }

    ScratchDir mDir;
    std::unique_ptr<ScopedCurrentDir> mCurrent;
};

// ---------------------------------------------------------------- sounds

// Every sample slot that a table of the sample data plays.
std::set<int> slotsTheTablesPlay (const WordTable &play, const WordTable &tact, const WordTable &shot,
                                  const WordTable &exp, const WordTable &move)
{
    std::set<int> slots;
    for (int word : {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14})
        if (play.at (0, word) > 0)
            slots.insert (play.at (0, word));
    for (int level = 0; level <= 10; level++)
        for (int word : {0, 9, 10})
            if (play.at (6 + level, word) > 0)
                slots.insert (play.at (6 + level, word));
    for (int type = 0; type < MAX_TDEFS; type++)
        for (int word : {12, 26})
            if (tact.at (type, word) > 0)
                slots.insert (tact.at (type, word));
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
    ASSERT_LE (lines.size (), 128u);
    std::set<int> slots = slotsTheTablesPlay (defTable ("play.def", MAX_PLAY_DEFS), defTable ("tact.def", MAX_TDEFS),
                                              defTable ("shot.def", MAX_SHOT_DEFS), defTable ("exp.def", MAX_EXP_DEFS),
                                              defTable ("move.def", MAX_MOVE_DEFS));
    slots.insert (6);   // the menus' move sound
    slots.insert (9);   // and their confirmation
    ASSERT_GT (slots.size (), 10u);
    for (int slot : slots)
    {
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

TEST_F (SampleArchive, everyListedSampleDecodesInTheGameAsAllegroReadsItsFileAndIsACleanSound)
{
    std::set<int> depths;
    std::set<int> rates;
    for (const SoundLine &line : soundList ())
    {
        SCOPED_TRACE (line.name);
        ASSERT_EQ (mainHasObject (line.name.c_str ()), 0);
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
        size_t bytes = sample->len * (sample->bits / 8);
        EXPECT_EQ (memcmp (sample->data, reference->data, bytes), 0);

        depths.insert (sample->bits);
        rates.insert (sample->freq);
        EXPECT_TRUE (sample->freq == 11025 || sample->freq == 22050) << sample->freq;
        EXPECT_GE (sample->len, sample->freq / 50) << "shorter than 20 ms";
        EXPECT_LE (sample->len, sample->freq * 2) << "longer than two seconds";

        // Unsigned in memory: the centre is silence. Loud enough, never clipped,
        // no click at either end.
        long centre = sample->bits == 16 ? 0x8000 : 0x80;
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
        EXPECT_LE (labs (first - centre), full / 50);
        EXPECT_LE (labs (last - centre), full / 50);
        destroy_sample (sample);
        destroy_sample (reference);
    }
    EXPECT_EQ (depths, (std::set<int> {8, 16}));
    EXPECT_EQ (rates, (std::set<int> {11025, 22050}));
}

// ---------------------------------------------------------------- music

constexpr int RENDER_RATE = 44100;

// Renders seconds of the module in stereo, 16 bits, as the stream would get it.
std::vector<int16_t> render (DUH *duh, int seconds)
{
    std::vector<int16_t> samples ((size_t) RENDER_RATE * 2 * seconds, 0);
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer (duh, 0, 2, 0);
    long frames = duh_render (renderer, 16, 0, 1.0f, 65536.0f / RENDER_RATE, (long) RENDER_RATE * seconds,
                              samples.data ());
    duh_end_sigrenderer (renderer);
    samples.resize ((size_t) frames * 2);
    return samples;
}

double rmsOf (const std::vector<int16_t> &samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++)
        sum += (double) samples[i] * samples[i];
    return to > from ? sqrt (sum / (to - from)) : 0.0;
}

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
        for (size_t from = 0; from < samples.size (); from += quarter)
            EXPECT_GT (rmsOf (samples, from, from + quarter), 500.0) << "quarter second at " << from / 2;
        auto [other, added] = seen.emplace (samples, track.file);
        EXPECT_TRUE (added) << "sounds like " << other->second;
    }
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
        ASSERT_EQ (samples.size (), (size_t) RENDER_RATE * 60);
        double start = rmsOf (samples, 0, RENDER_RATE * 2);
        double end = rmsOf (samples, samples.size () - RENDER_RATE * 4, samples.size ());
        EXPECT_GT (start, 1000.0);
        if (c.once)
        {
            EXPECT_EQ (end, 0.0);
        }
        else
        {
            EXPECT_GT (end, 1000.0);
        }
    }
}

// ---------------------------------------------------------------- sprites

// Reads a PNG with libpng: its palette and its pixels, one byte each.
struct PngPicture
{
    bool ok = false;
    int width = 0, height = 0, depth = 0, colourType = 0, paletteSize = 0;
    png_color palette[256] = {};
    std::vector<uint8_t> pixels;
};

PngPicture readPng (const std::string &path)
{
    PngPicture picture;
    FILE *in = fopen (path.c_str (), "rb");
    if (!in)
        return picture;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        fclose (in);
        picture.ok = false;
        return picture;
    }
    png_init_io (png, in);
    png_read_info (png, info);
    picture.width = (int) png_get_image_width (png, info);
    picture.height = (int) png_get_image_height (png, info);
    picture.depth = png_get_bit_depth (png, info);
    picture.colourType = png_get_color_type (png, info);
    png_colorp entries = nullptr;
    if (png_get_PLTE (png, info, &entries, &picture.paletteSize) == PNG_INFO_PLTE)
        memcpy (picture.palette, entries, sizeof (png_color) * picture.paletteSize);
    if (picture.depth == 8 && picture.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        picture.pixels.resize ((size_t) picture.width * picture.height);
        for (int y = 0; y < picture.height; y++)
            png_read_row (png, picture.pixels.data () + (size_t) y * picture.width, nullptr);
        picture.ok = true;
    }
    png_destroy_read_struct (&png, &info, nullptr);
    fclose (in);
    return picture;
}

// The entries that each recolouring type changes; other types change any pixel.
const std::map<int, std::set<int>> CHANGED_ENTRIES = {
    {2, {4, 12, 40, 112, 252}},  {4, {4, 12, 40, 112, 252}}, {5, {4, 12, 40, 112, 252}},
    {10, {4, 12, 40, 112, 252}}, {6, {15, 102}},            {7, {15, 5, 13, 35, 60}},
    {8, {55, 1, 9, 56, 102}},    {9, {54, 1, 9, 56, 100}},
};
const std::set<int> ROTATED_TYPES = {3, 4, 5, 10};
const std::set<int> FLASH_TYPES = {1, 16, 20, 21};
const std::set<std::string> KEPT_AS_BITMAPS = {"base_bigship.png", "city_boss.png", "tempest_big_ship_1.png"};

TEST_F (SampleArchive, theSpriteListHoldsGlobalIdsOnceAndEveryIdTheActsShow)
{
    std::vector<SpriteListEntry> entries = spriteList ();
    ASSERT_GE (entries.size (), 20u);
    ASSERT_LE (entries.size (), 256u) << "every global sprite can have rotation frames";
    std::set<int> ids;
    for (const SpriteListEntry &entry : entries)
    {
        EXPECT_GE (entry.id, 1) << entry.name;
        EXPECT_LE (entry.id, 199) << entry.name;
        EXPECT_TRUE (ids.insert (entry.id).second) << "ID " << entry.id << " twice";
        EXPECT_EQ (mainHasObject (entry.name), 0) << entry.name;
    }

    // "N: frame ..." lines of the act source; a frame of -1 shows slot 0.
    std::ifstream source (std::string (QIV_SOURCE_DIR) + "/content/tables/main.act.txt");
    ASSERT_TRUE (source.good ());
    std::string line;
    int acts = 0;
    while (std::getline (source, line))
    {
        size_t colon = line.find (':');
        if (line.empty () || line[0] == '#' || colon == std::string::npos)
            continue;
        int frame = atoi (line.c_str () + colon + 1);
        acts++;
        if (frame > 0)
        {
            EXPECT_TRUE (ids.count (frame)) << "act " << line.substr (0, colon) << " shows ID " << frame;
        }
    }
    EXPECT_GT (acts, 20);
}

TEST_F (SampleArchive, everySpritePictureIsAnEightBitPicturePaintedInTheGamePalette)
{
    PngPicture palette = readPng (stagedFile ("pal01.png"));
    ASSERT_EQ (palette.paletteSize, 256);
    for (const SpriteListEntry &entry : spriteList ())
    {
        SCOPED_TRACE (entry.name);
        PngPicture picture = readPng (stagedFile (entry.name));
        ASSERT_TRUE (picture.ok) << "an 8-bit palette picture";
        ASSERT_EQ (picture.paletteSize, 256);
        EXPECT_EQ (memcmp (picture.palette, palette.palette, sizeof palette.palette), 0);

        BITMAP *decoded = loadImageObject (entry.name);
        ASSERT_NE (decoded, nullptr);
        ASSERT_EQ (decoded->w, picture.width);
        ASSERT_EQ (decoded->h, picture.height);
        int drawn = 0;
        for (int y = 0; y < decoded->h; y++)
            for (int x = 0; x < decoded->w; x++)
            {
                uint8_t pixel = picture.pixels[(size_t) y * picture.width + x];
                ASSERT_EQ (decoded->line[y][x], pixel) << x << "," << y;
                drawn += pixel != 0;
            }
        EXPECT_GT (drawn, decoded->w * decoded->h / 10) << "next to nothing drawn";
        EXPECT_LT (drawn, decoded->w * decoded->h) << "no transparent pixel";
        destroy_bitmap (decoded);
    }
}

TEST_F (SampleArchive, everyPreparationTypeMeetsPixelsItChanges)
{
    std::set<int> types;
    bool largeFlashSprite = false;
    std::vector<SpriteListEntry> entries = spriteList ();
    for (size_t slot = 0; slot < entries.size (); slot++)
    {
        const SpriteListEntry &entry = entries[slot];
        SCOPED_TRACE (entry.name);
        types.insert (entry.type);
        PngPicture picture = readPng (stagedFile (entry.name));
        ASSERT_TRUE (picture.ok);
        std::set<int> used (picture.pixels.begin (), picture.pixels.end ());
        used.erase (0);
        auto changed = CHANGED_ENTRIES.find (entry.type);
        if (changed != CHANGED_ENTRIES.end ())
        {
            bool meets = false;
            for (int value : changed->second)
                meets |= used.count (value) > 0;
            EXPECT_TRUE (meets) << "type " << entry.type << " would change nothing";
        }
        if (ROTATED_TYPES.count (entry.type))
        {
            EXPECT_LT (slot, 256u);
        }
        if (picture.width + picture.height > 399 && !KEPT_AS_BITMAPS.count (entry.name))
            largeFlashSprite |= FLASH_TYPES.count (entry.type) > 0;
    }
    EXPECT_EQ (types, (std::set<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 20, 21}));
    EXPECT_TRUE (largeFlashSprite) << "a picture held only in run-length form, with its flash copy";
}

// The game's own loader over the sample list, in a child: a fatal error in
// the data shows as a failed test.
TEST_F (SampleArchive, theGameLoadsAndPreparesTheWholeSpriteList)
{
    std::vector<SpriteListEntry> entries = spriteList ();
    ChildResult result = runInChild ([&] {
        loadGamePalette ();
        buildStartupColourMaps ();
        releaseSpriteSlots (0);
        loadSpriteList ("sprite.dat", 0);
        for (size_t slot = 0; slot < entries.size (); slot++)
        {
            int rotated = 0;
            for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
                rotated += gRotationFrames[slot * ROTATION_FRAMES_PER_SLOT + k] != nullptr;
            printf ("%d %d %d %d %d %d\n", gSpriteIds[slot], gThingSprites[slot] != nullptr,
                    gThingSprites[slot + 512] != nullptr, gThingRle[slot] != nullptr,
                    gThingRle[slot + 512] != nullptr, rotated);
        }
        printf ("next %d\n", gSpriteIds[entries.size ()]);
    });
    ASSERT_EQ (result.exitStatus, 0) << result.errors;

    std::ostringstream expected;
    for (const SpriteListEntry &entry : entries)
    {
        PngPicture picture = readPng (stagedFile (entry.name));
        bool flash = FLASH_TYPES.count (entry.type) > 0;
        bool rle = picture.width + picture.height > 399 && !KEPT_AS_BITMAPS.count (entry.name);
        expected << entry.id << " 1 " << flash << " " << rle << " " << (rle && flash) << " "
                 << (ROTATED_TYPES.count (entry.type) ? 16 : 0) << "\n";
    }
    expected << "next -1\n";
    EXPECT_EQ (result.output, expected.str ());
}

}
