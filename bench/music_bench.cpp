// What one second of module music costs to render, as the player renders
// it (stereo, 16-bit, 44100 Hz, linear resampling), against copying one
// second of finished audio. The modules are the sample archive's; before it
// holds any, the Debian game-data modules the tests use stand in.
#include <benchmark/benchmark.h>

#include <aldumb.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "services/archive.h"
#include "services/music.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr long FRAMES_PER_SECOND = MUSIC_FREQUENCY;
constexpr long SAMPLES_PER_SECOND = FRAMES_PER_SECOND * MUSIC_CHANNELS;

short gRendered[SAMPLES_PER_SECOND];
short gCopied[SAMPLES_PER_SECOND];

bool isModuleName (const std::string &name)
{
    size_t dot = name.rfind ('.');
    std::string extension = dot == std::string::npos ? "" : name.substr (dot);
    return extension == ".xm" || extension == ".it";
}

// The archive the modules are read from, and their object names.
struct MusicSource
{
    ScratchDir dir;
    std::string archivePath;
    std::vector<std::string> names;

    MusicSource ()
    {
        std::error_code error;
        if (fs::exists (QIV_SAMPLE_ARCHIVE, error))
        {
            archivePath = QIV_SAMPLE_ARCHIVE;
            openMainDataFile (archivePath.c_str ());
            collectNames ();
            if (!names.empty ())
                return;
            closeMainDataFile ();
        }
        ScratchDir staged;
        fs::recursive_directory_iterator walk ("/usr/share/games", fs::directory_options::skip_permission_denied, error);
        int packed = 0;
        for (fs::recursive_directory_iterator end; !error && walk != end && packed < 4; walk.increment (error))
        {
            std::string name = walk->path ().filename ().string ();
            if (!walk->is_regular_file (error) || !isModuleName (name) || name.size () > MAX_OBJECT_NAME)
                continue;
            if (fs::file_size (walk->path (), error) > 400000)
                continue;
            staged.write (name, readWholeFile (walk->path ().string ()));
            packed++;
        }
        std::string path = dir.file ("music.dat");
        if (packed == 0 || packArchive (path, staged.path ()) != 0)
            return;
        archivePath = path;
        openMainDataFile (path.c_str ());
        collectNames ();
    }

    // Other benchmarks of the same run open archives of their own.
    void reopen () const
    {
        if (archivePath.empty ())
            return;
        closeMainDataFile ();
        openMainDataFile (archivePath.c_str ());
    }

    void collectNames ()
    {
        for (int index = 0; index < gMainData.count; index++)
            if (isModuleName (gMainData.names[index]))
                names.push_back (gMainData.names[index]);
    }
};

MusicSource &source ()
{
    static MusicSource music;
    return music;
}

void referenceCopyOneSecondOfAudio (benchmark::State &state)
{
    for (auto _ : state)
    {
        memcpy (gCopied, gRendered, sizeof gCopied);
        benchmark::DoNotOptimize (gCopied);
        benchmark::ClobberMemory ();
    }
    state.counters["audioSeconds"] = benchmark::Counter ((double) state.iterations (), benchmark::Counter::kIsRate);
}
BENCHMARK (referenceCopyOneSecondOfAudio);

// One second per iteration, carrying on through the module; a module that
// ends starts again, as the looping player would.
void renderOneSecondOfModule (benchmark::State &state, std::string name)
{
    source ().reopen ();
    DUH *duh = readMusicModule (name.c_str ());
    if (!duh)
    {
        state.SkipWithError ("the module does not read");
        return;
    }
    dumb_resampling_quality = MUSIC_RESAMPLING_QUALITY;
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer (duh, 0, MUSIC_CHANNELS, 0);
    const float delta = 65536.0f / MUSIC_FREQUENCY;
    for (auto _ : state)
    {
        long done = 0;
        int emptyAfterRestart = 0;
        while (renderer && done < FRAMES_PER_SECOND)
        {
            long wanted = FRAMES_PER_SECOND - done;
            long got = duh_render (renderer, 16, 0, 1.0f, delta, wanted, gRendered + done * MUSIC_CHANNELS);
            done += got > 0 ? got : 0;
            if (got >= wanted)
                break;
            duh_end_sigrenderer (renderer);
            // A module that gives nothing right from its start would never fill the second.
            renderer = got > 0 || !emptyAfterRestart ? duh_start_sigrenderer (duh, 0, MUSIC_CHANNELS, 0) : nullptr;
            emptyAfterRestart = got <= 0;
        }
        if (!renderer)
        {
            state.SkipWithError ("the module stopped rendering");
            break;
        }
        benchmark::DoNotOptimize (gRendered);
    }
    duh_end_sigrenderer (renderer);
    unload_duh (duh);
    state.SetLabel (name);
    state.counters["audioSeconds"] = benchmark::Counter ((double) state.iterations (), benchmark::Counter::kIsRate);
}

[[maybe_unused]] const int gRegistered = [] () {
    for (const std::string &name : source ().names)
        benchmark::RegisterBenchmark (("renderOneSecondOfModule/" + name).c_str (), renderOneSecondOfModule, name);
    return 0;
} ();

}
