// The start-up load, headless: the whole of it and its four big parts (colour
// tables, sprites, sounds, definition tables), on the sample archive and on a
// full-size one (512 sprites, the 256 that can rotate 64 x 64 and rotated,
// 128 sounds). Each iteration also reads the archive file's bytes with fread
// as the reference; the reported time is the load's, "ratio" is load time /
// reference time.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <loadpng.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/pictures.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/definition_tables.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Times the start-up loaders against a plain read of the same archive file. useArchive opens an
// archive and loads everything once, so that each part finds what it depends on;
// timeAgainstReading then repeats an untimed prepare step, the timed load and the timed read. The
// full-size archive is generated in a scratch folder the first time it is asked for, from the
// sample data with longer sprite and sound lists. Loaders and release functions share the game's
// global tables, so what one load created has to be released before it is loaded again.
constexpr int FULL_SPRITES = 512;
constexpr int ROTATED_SPRITES = 256;   // only the slots below 256 have rotation frames
constexpr int ROTATED_SIDE = 64;
constexpr int PLAIN_SIDE = 32;
constexpr int ROTATING_TYPE = 3;
constexpr int FLASHING_TYPE = 1;
constexpr int FULL_SOUNDS = 128;
constexpr int SOUND_RATE = 22050;
// Integer division: 22,050 / 4 gives 5,512 frames.
constexpr int SOUND_FRAMES = SOUND_RATE / 4;

void ignoreTimer (void (*) (), long)
{
}

// Allegro without devices, the timer seam stubbed, and a folder of its own
// for "qiv.tmp" and the high-score file.
void ensureHeadless ()
{
    // Later calls return at once, so each entry point may call this without checking.
    static bool ready = false;
    if (ready)
        return;
    if (!system_driver)
        install_allegro (SYSTEM_NONE, &errno, atexit);
    // Must be set before the first loadEverything, which would otherwise use the real timer hook.
    gInstallTimerHook = ignoreTimer;
    static ScratchDir work;
    // Declared after `work`, so it is destroyed first, while the folder still exists.
    static ScopedCurrentDir inWork (work.path ());
    ready = true;
}

// Takes the pointer by reference and nulls it, so a second release of the same bitmap does
// nothing.
void releaseBitmap (BITMAP *&bitmap)
{
    if (bitmap)
        destroy_bitmap (bitmap);
    bitmap = nullptr;
}

// What loadEverything creates, so that the next load starts from nothing.
void releaseLoaded ()
{
    releaseBitmap (gFontSheet);
    releaseBitmap (gCursorImage);
    releaseBitmap (gBackBuffer);
    releaseBitmap (gLayerTemp);
    releaseBitmap (gSidebar);
    for (BITMAP *&picture : gPictures)
        releaseBitmap (picture);
    releaseSpriteSlots (0);
    releaseTileImages ();
    releaseAllSamples ();
}

// Opens the file anew on each call and reads it in 64 KiB pieces. A file that cannot be opened
// gives 0.
long readArchiveBytes (const std::string &path)
{
    static char buffer[1 << 16];
    FILE *stream = fopen (path.c_str (), "rb");
    long total = 0;
    size_t got;
    while (stream && (got = fread (buffer, 1, sizeof buffer, stream)) > 0)
        total += (long) got;
    if (stream)
        fclose (stream);
    return total;
}

// Writes the low byte first, as WAV files need: 22,050 (0x5622) in four bytes becomes 22 56 00 00.
void writeLittle (FILE *out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        putc ((int) (value >> (8 * i) & 255), out);
}

// A quarter second of 16-bit mono tone.
void writeWav (const std::string &path, int pitch)
{
    FILE *out = fopen (path.c_str (), "wb");
    const uint32_t dataBytes = SOUND_FRAMES * 2;
    fputs ("RIFF", out);
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of headers plus 11,024 of
    // samples give 11,060.
    writeLittle (out, 36 + dataBytes, 4);
    fputs ("WAVEfmt ", out);
    // The format block: 16 bytes long, PCM, one channel, frames a second, bytes a second, bytes a
    // frame, bits a sample. The rate fields must agree with the 2 byte frames written below.
    writeLittle (out, 16, 4);
    writeLittle (out, 1, 2);
    writeLittle (out, 1, 2);
    writeLittle (out, SOUND_RATE, 4);
    writeLittle (out, SOUND_RATE * 2, 4);
    writeLittle (out, 2, 2);
    writeLittle (out, 16, 2);
    fputs ("data", out);
    writeLittle (out, dataBytes, 4);
    // Each file has its own pitch, from 200 Hz for index 0 to 327 Hz for index 127. A negative
    // sample is sign-extended, and its low two bytes are the 16-bit value.
    for (int i = 0; i < SOUND_FRAMES; i++)
        writeLittle (out, (uint32_t) (int16_t) (8000 * sin (i * (200.0 + pitch) * 6.2831853 / SOUND_RATE)), 2);
    fclose (out);
}

// A filled shape of many colours on a transparent ground.
void writeSprite (const std::string &path, int side, int seed, const RGB *palette)
{
    BITMAP *picture = create_bitmap_ex (8, side, side);
    // Colour 0 is the transparent one. The shapes below use 1 to 254, so they leave no holes.
    clear_to_color (picture, 0);
    circlefill (picture, side / 2, side / 2, side / 2 - 2, 1 + seed % 200);
    // The widest ring just reaches the disc's edge: for side 64 the last ring is 15, with radius
    // 30, and the disc's radius is 32 - 2.
    for (int ring = 1; ring < side / 4; ring += 2)
        circle (picture, side / 2, side / 2, ring * 2, 1 + (seed + ring * 17) % 254);
    save_png (path.c_str (), picture, palette);
    destroy_bitmap (picture);
}

// The sample archive with its sprite and sound lists replaced by full ones.
struct FullArchive
{
    // Holds the packed archive and has to live as long as the archive is in use.
    ScratchDir dir;
    std::string path;

    FullArchive ()
    {
        // Staging folder, local to the constructor: it is needed only until packArchive has run.
        ScratchDir source;
        const fs::path staged = fs::path (QIV_SAMPLE_ARCHIVE).parent_path () / "sample_data";
        fs::copy (staged, source.path (), fs::copy_options::recursive);
        PALETTE palette;
        // Keeps load_png from converting the picture to another colour depth.
        set_color_conversion (COLORCONV_NONE);
        BITMAP *paletteSource = load_png ((staged / "png/system/pal01.png").c_str (), palette);
        // Without the palette no sprite can be saved, so there is nothing to measure.
        if (!paletteSource)
            abort ();
        destroy_bitmap (paletteSource);

        fs::create_directories (source.file ("png/bench"));
        fs::create_directories (source.file ("wav"));
        std::string spriteList;
        char line[64];
        for (int index = 0; index < FULL_SPRITES; index++)
        {
            const bool rotated = index < ROTATED_SPRITES;
            snprintf (line, sizeof line, "bench_sprite_%03d.png", index);
            writeSprite (source.file (std::string ("png/bench/") + line), rotated ? ROTATED_SIDE : PLAIN_SIDE,
                         index, palette);
            char entry[96];
            // Index 0 gives "[001|003|bench_sprite_000.png]" and index 511 gives
            // "[512|001|bench_sprite_511.png]". The first number is one above the index.
            snprintf (entry, sizeof entry, "[%03d|%03d|%s]\n", index + 1, rotated ? ROTATING_TYPE : FLASHING_TYPE,
                      line);
            spriteList += entry;
        }
        source.write ("data/sprite.dat", spriteList);

        std::string soundList;
        for (int index = 0; index < FULL_SOUNDS; index++)
        {
            snprintf (line, sizeof line, "bench_sound_%03d.wav", index);
            writeWav (source.file (std::string ("wav/") + line), index);
            char entry[96];
            // The second number runs from 100 to 227 for the 128 files.
            snprintf (entry, sizeof entry, "[0|%03d|%s]\n", 100 + index, line);
            soundList += entry;
        }
        source.write ("data/sound.dat", soundList);

        path = dir.file ("qivdrosk.dat");
        // The list files must be written before this. The archive goes into `dir`, not `source`,
        // so it does not become part of its own input.
        if (packArchive (path, source.path ()) != 0)
            abort ();
    }
};

// Makes `path` the open main archive and loads everything once, so that the
// parts find the palette, the colour maps and the sprites they need.
void useArchive (const std::string &path)
{
    ensureHeadless ();
    static std::string open;
    // Remembers the archive loaded last. The library may call a benchmark function several times
    // to settle its iteration count, and this avoids a full load each time.
    if (open == path)
        return;
    // The old files are closed and their bitmaps and samples released before the new archive is
    // opened, as the load fills the same globals.
    closeMainDataFile ();
    closePatchDataFile ();
    releaseLoaded ();
    openMainDataFile (path.c_str ());
    openPatchDataFile ("patch.dat");
    loadEverything ();
    // Recorded only once the load is done.
    open = path;
}

const std::string &sampleArchive ()
{
    static const std::string path = QIV_SAMPLE_ARCHIVE;
    return path;
}

const std::string &fullArchive ()
{
    // Allegro must be installed before FullArchive draws its sprites.
    ensureHeadless ();
    // Built on the first call and kept, so a run without the full-size benchmarks does not pay for
    // it.
    static FullArchive archive;
    return archive.path;
}

template <typename Prepare, typename Work>
void timeAgainstReading (benchmark::State &state, const std::string &archive, Prepare prepare, Work work)
{
    useArchive (archive);
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state)
    {
        // Runs before t0, so releasing the previous load does not count.
        prepare ();
        auto t0 = Clock::now ();
        work ();
        auto t1 = Clock::now ();
        benchmark::DoNotOptimize (readArchiveBytes (archive));
        auto t2 = Clock::now ();
        const double oursSeconds = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += oursSeconds;
        referenceTotal += std::chrono::duration<double> (t2 - t1).count ();
        state.SetIterationTime (oursSeconds);
    }
    // Mean milliseconds of one read of the whole archive file.
    state.counters["reference_ms"] = referenceTotal * 1e3 / (double) state.iterations ();
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
}

void nothing ()
{
}

void wholeLoad (benchmark::State &state, const std::string &archive)
{
    timeAgainstReading (state, archive, releaseLoaded, loadEverything);
}

void colourTables (benchmark::State &state, const std::string &archive)
{
    timeAgainstReading (state, archive, nothing, buildStartupColourMaps);
}

// What the last load left, to show the archive holds what it should.
template <typename Slot>
int countLoaded (Slot *const *slots, int count)
{
    // Adds one for each pointer that is not null.
    int loaded = 0;
    for (int index = 0; index < count; index++)
        loaded += slots[index] != nullptr;
    return loaded;
}

void sprites (benchmark::State &state, const std::string &archive)
{
    // Releases and reloads the sprites alone; the palette and colour maps from useArchive stay in
    // place.
    timeAgainstReading (state, archive, [] { releaseSpriteSlots (0); }, [] { loadSpriteList ("sprite.dat", 0); });
    // Taken after the loop, so it shows the state the last load left behind.
    state.counters["sprites"] = countLoaded (gThingSprites, MAX_SPRITE_IDS);
    state.counters["rotation_frames"] = countLoaded (gRotationFrames, ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT);
}

void sounds (benchmark::State &state, const std::string &archive)
{
    timeAgainstReading (state, archive, releaseAllSamples, [] { loadSoundList ("sound.dat", 0); });
    state.counters["sounds"] = countLoaded (gSamples, MAX_SAMPLES);
}

void tables (benchmark::State &state, const std::string &archive)
{
    timeAgainstReading (state, archive, nothing, loadGameDefinitions);
}

void loadEverythingSample (benchmark::State &state) { wholeLoad (state, sampleArchive ()); }
void colourTablesSample (benchmark::State &state) { colourTables (state, sampleArchive ()); }
void spritesSample (benchmark::State &state) { sprites (state, sampleArchive ()); }
void soundsSample (benchmark::State &state) { sounds (state, sampleArchive ()); }
void tablesSample (benchmark::State &state) { tables (state, sampleArchive ()); }
void loadEverythingFull (benchmark::State &state) { wholeLoad (state, fullArchive ()); }
void spritesFull (benchmark::State &state) { sprites (state, fullArchive ()); }
void soundsFull (benchmark::State &state) { sounds (state, fullArchive ()); }

}

// The sample runs come first and the full-size ones after them, so the archive changes once.
// Mixing them would make useArchive load everything again at each change.
BENCHMARK (loadEverythingSample)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (colourTablesSample)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (spritesSample)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (soundsSample)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (tablesSample)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (loadEverythingFull)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (spritesFull)->UseManualTime ()->Unit (benchmark::kMillisecond);
BENCHMARK (soundsFull)->UseManualTime ()->Unit (benchmark::kMillisecond);
