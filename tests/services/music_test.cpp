// The module player: modules read out of archives packed by the real packer
// from XM and IT files that other people wrote (Debian's game data, see
// scripts/install-deps.sh), rendered offline by DUMB and compared with the
// same files read by DUMB's own file loaders.
#include <aldumb.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "services/archive.h"
#include "services/module_check.h"
#include "services/music.h"
#include "services/startup.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Length of the comparison; it sets the buffer size in renderStart and the sample count that
// expectSameMusic demands.
constexpr int RENDER_SECONDS = 2;

struct ModuleFile
{
    std::string path;
    std::string name;   // the bare file name
    // Picks DUMB's loader for the file and sorts the modules by kind.
    bool isXm;
};

// Tells whether the file begins with the given text. A file that cannot be opened or is shorter
// than the text gives false.
bool startsWith (const std::string &path, const char *magic)
{
    FILE *stream = fopen (path.c_str (), "rb");
    if (!stream)
        return false;
    // The text may be at most 32 characters long, because that many bytes are read into this
    // buffer; the two used here have 17 and 4.
    char head[32] = {};
    size_t length = strlen (magic);
    size_t got = fread (head, 1, length, stream);
    fclose (stream);
    return got == length && memcmp (head, magic, length) == 0;
}

// Modules under a folder, told by their first bytes, not by their names.
std::vector<ModuleFile> findModules (const fs::path &root)
{
    std::vector<ModuleFile> found;
    std::error_code error;
    fs::recursive_directory_iterator walk (root, fs::directory_options::skip_permission_denied, error);
    for (fs::recursive_directory_iterator end; !error && walk != end; walk.increment (error))
    {
        if (!walk->is_regular_file (error))
            continue;
        std::string path = walk->path ().string ();
        std::string extension = walk->path ().extension ().string ();
        // Extension and first bytes have to agree. An .xm file with other contents is left out,
        // and so is an XM module under another extension.
        if (extension == ".xm" && startsWith (path, "Extended Module: "))
            found.push_back ({path, walk->path ().filename ().string (), true});
        if (extension == ".it" && startsWith (path, "IMPM"))
            found.push_back ({path, walk->path ().filename ().string (), false});
    }
    return found;
}

// The two smallest XM and the two smallest IT modules that Debian's game data holds.
const std::vector<ModuleFile> &packagedModules ()
{
    // Filled once and not changed afterwards, so the pointers that firstModule hands out stay
    // valid for later tests.
    static std::vector<ModuleFile> chosen;
    static bool searched = false;
    if (searched)
        return chosen;
    // Set before the search, so that an empty result is remembered too and the folder is not
    // walked again for each test.
    searched = true;
    std::vector<ModuleFile> all = findModules ("/usr/share/games");
    // Smallest first, which makes the loop below keep the two smallest of each kind and
    // firstModule return the smallest.
    std::sort (all.begin (), all.end (), [] (const ModuleFile &a, const ModuleFile &b) {
        return fs::file_size (a.path) < fs::file_size (b.path);
    });
    int xm = 0;
    int it = 0;
    for (const ModuleFile &module : all)
    {
        // Refers to the counter for this module's kind, so XM and IT modules fill their two places
        // independently. A file with too long a name is passed over without taking a place.
        int &count = module.isXm ? xm : it;
        if (count >= 2 || module.name.size () > 31)
            continue;
        count++;
        chosen.push_back (module);
    }
    return chosen;
}

// Gives null when no module of the kind was found; the fixture skips its tests in that case.
const ModuleFile *firstModule (bool isXm)
{
    for (const ModuleFile &module : packagedModules ())
        if (module.isXm == isXm)
            return &module;
    return nullptr;
}

// Two seconds at the player's rate, 16-bit stereo, rendered without a device.
std::vector<short> renderStart (DUH *duh)
{
    // Counts frames, not samples: at 44100 Hz two seconds are 88200 frames, and stereo makes that
    // 176400 shorts in the buffer.
    const long frames = (long) MUSIC_FREQUENCY * RENDER_SECONDS;
    std::vector<short> out ((size_t) frames * MUSIC_CHANNELS);
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer (duh, 0, MUSIC_CHANNELS, 0);
    // An ASSERT cannot be used in a function that returns a value, hence the expectation followed
    // by an ordinary test.
    EXPECT_NE (renderer, nullptr);
    if (!renderer)
        return out;
    long done = 0;
    while (done < frames)
    {
        // DUMB measures time in 65536ths of a second, so the step per frame is 65536 divided by
        // the rate. The zero after 16 asks for signed samples. The output position is the frames
        // done times the channels, since the buffer holds shorts.
        long got = duh_render (renderer, 16, 0, 1.0f, 65536.0f / MUSIC_FREQUENCY, frames - done,
                               out.data () + done * MUSIC_CHANNELS);
        // A render that yields nothing means the module has ended; without the break the loop
        // would not finish.
        if (got <= 0)
            break;
        done += got;
    }
    duh_end_sigrenderer (renderer);
    // Cuts off the part that was not rendered, so that a module ending early shows up as a wrong
    // size and not as trailing silence.
    out.resize ((size_t) done * MUSIC_CHANNELS);
    return out;
}

// The loaders open the file by name, which works in DUMB after dumb_register_stdfiles; the tests
// call it before they get here.
DUH *loadWithDumb (const ModuleFile &module)
{
    return module.isXm ? dumb_load_xm_quick (module.path.c_str ()) : dumb_load_it_quick (module.path.c_str ());
}

// Renders the archive's module and the file's and compares them sample by sample.
void expectSameMusic (DUH *fromArchive, const ModuleFile &module)
{
    // A failed ASSERT ends this helper and not the test. The archive's module stays with the
    // caller, who has to unload it if it is not null; the file's module is unloaded here.
    ASSERT_NE (fromArchive, nullptr) << module.path;
    DUH *fromFile = loadWithDumb (module);
    ASSERT_NE (fromFile, nullptr) << module.path;
    // The quality is a global of DUMB. It is set before either renderer starts, so both are
    // resampled alike whatever an earlier test left in it.
    dumb_resampling_quality = MUSIC_RESAMPLING_QUALITY;
    std::vector<short> expected = renderStart (fromFile);
    std::vector<short> actual = renderStart (fromArchive);
    unload_duh (fromFile);
    EXPECT_EQ (actual.size (), (size_t) MUSIC_FREQUENCY * RENDER_SECONDS * MUSIC_CHANNELS) << module.path;
    // Two silent renders would be equal even if both loaders had failed to find the notes.
    EXPECT_TRUE (std::any_of (expected.begin (), expected.end (), [] (short s) { return s != 0; }))
        << module.path << " renders silence, which would prove nothing";
    // Compares with == inside EXPECT_TRUE, so a mismatch reports the path and not the samples.
    EXPECT_TRUE (actual == expected) << module.path;
}

// Reads a file's bytes, cut to the limit when one is given. The fixture uses it to make modules
// that end inside their headers.
std::string bytesOf (const std::string &path, size_t limit = SIZE_MAX)
{
    std::string bytes = readWholeFile (path);
    if (bytes.size () > limit)
        bytes.resize (limit);
    return bytes;
}

// The arguments of the latest stream start, and how many starts were asked for since the fixture
// cleared it.
struct StreamStart
{
    int calls;
    int channels;
    long position;
    float volume;
    long bufferSize;
    int frequency;
};

// Global because the hook is a plain function pointer and has no place for a test's own state.
StreamStart gStreamStart;
int gRefuseStream;

// Stands in for al_start_duh through gStartMusicStreamHook: it notes the arguments and then starts
// the real stream, so playing, volume and polling work as usual.
AL_DUH_PLAYER *recordStreamStart (DUH *duh, int channels, long position, float volume, long bufferSize, int frequency)
{
    gStreamStart.calls++;
    gStreamStart.channels = channels;
    gStreamStart.position = position;
    gStreamStart.volume = volume;
    gStreamStart.bufferSize = bufferSize;
    gStreamStart.frequency = frequency;
    // Refuses after recording, so a refused start still counts as a call.
    if (gRefuseStream)
        return nullptr;
    return al_start_duh (duh, channels, position, volume, bufferSize, frequency);
}

// A main archive of the packaged modules under their own names and under
// names that test the dispatch and the failures, and a patch archive.
class Music : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // The skip leaves SetUp while mXm is still null, and TearDown goes by that.
        if (!firstModule (true) || !firstModule (false))
            GTEST_SKIP () << "no XM or IT module under /usr/share/games (scripts/install-deps.sh installs them)";
        mXm = firstModule (true);
        mIt = firstModule (false);

        ScratchDir source;
        for (const ModuleFile &module : packagedModules ())
            source.write ("mod/" + module.name, bytesOf (module.path));
        // Looked up later as "mod/asit.it": the folder in the source tree does not matter, because
        // the look-up goes by the last component of the name.
        source.write ("swap/asit.it", bytesOf (mXm->path));   // XM bytes under an IT name
        source.write ("swap/asxm.xm", bytesOf (mIt->path));
        source.write ("swap/plain.mod", bytesOf (mXm->path));
        source.write ("swap/nodotxm", bytesOf (mXm->path));
        source.write ("bad/broken.xm", std::string (3000, '\x5a'));
        source.write ("bad/broken.it", std::string (3000, '\x5a'));
        // 60 bytes end just before the XM header's size field, and 40 bytes end well inside the
        // 192-byte IT header.
        source.write ("bad/header.xm", bytesOf (mXm->path, 60));
        source.write ("bad/header.it", bytesOf (mIt->path, 40));
        source.write ("data/after.txt", "text after the modules");
        ASSERT_EQ (packArchive (mDir.file ("main.dat"), source.path ()), 0);
        ScratchDir patch;
        patch.write ("patchonly.xm", bytesOf (mXm->path));
        ASSERT_EQ (packArchive (mDir.file ("patch.dat"), patch.path ()), 0);

        openMainDataFile (mDir.file ("main.dat").c_str ());
        openPatchDataFile (mDir.file ("patch.dat").c_str ());

        // Saves the program's globals before changing them; TearDown puts them back, so later
        // tests in the same program do not see these settings.
        mOldHook = gStartMusicStreamHook;
        gStartMusicStreamHook = recordStreamStart;
        gStreamStart = {};
        gRefuseStream = 0;
        mOldDisabled = gMusicDisabled;
        mOldVolume = gMusicVolume;
        mOldShow = gShowMusicInfo;
        mOldFps = gFps;
        memcpy (mOldTracks, gTrackInfo, sizeof gTrackInfo);
        // Empty records match no module, so a test sees just the track texts it puts in itself.
        memset (gTrackInfo, 0, sizeof gTrackInfo);
        gMusicDisabled = 0;
        // Has to be above zero and the music not disabled, or playMusic would leave everything as
        // it is.
        gMusicVolume = 160;
        gShowMusicInfo = 0;
        // With 60 frames a second, five seconds of music information are 300 ticks.
        gFps = 60;
        gMusicInfoTimer = 0;
        gMusicInfoText[0] = '\0';
        releaseMusic ();
        dumb_register_stdfiles ();
    }

    void TearDown () override
    {
        // After a skipped SetUp the saved values were not filled in; restoring them would write
        // garbage into the globals.
        if (!mXm)
            return;
        // Releases and does not merely stop, because stopMusic keeps the module when a test has
        // ended with the music off.
        releaseMusic ();
        closeMainDataFile ();
        closePatchDataFile ();
        gStartMusicStreamHook = mOldHook;
        gMusicDisabled = mOldDisabled;
        gMusicVolume = mOldVolume;
        gShowMusicInfo = mOldShow;
        gFps = mOldFps;
        memcpy (gTrackInfo, mOldTracks, sizeof gTrackInfo);
        gMusicInfoTimer = 0;
    }

    std::string path (const ModuleFile *module) const
    {
        return "mod/" + module->name;
    }

    ScratchDir mDir;
    // Null until SetUp has found the modules. Both pointers refer to entries of the list that
    // packagedModules keeps.
    const ModuleFile *mXm = nullptr;
    const ModuleFile *mIt = nullptr;
    AL_DUH_PLAYER *(*mOldHook) (DUH *, int, long, float, long, int);
    int mOldDisabled;
    int mOldVolume;
    int mOldShow;
    int mOldFps;
    TrackInfo mOldTracks[MAX_TRACKS];
};

TEST_F (Music, aModuleReadOutOfTheArchivePlaysLikeTheSameFileReadByDumb)
{
    for (const ModuleFile &module : packagedModules ())
    {
        DUH *duh = readMusicModule (("mod/" + module.name).c_str ());
        expectSameMusic (duh, module);
        // The module belongs to the test. It may be null here, since a failed ASSERT in the helper
        // does not end this loop.
        if (duh)
            unload_duh (duh);
    }
}

// The packer leaves modules as they are, so the sample archive's modules
// must play like the staged files it was packed from.
TEST (SampleMusic, theSampleArchivesModulesPlayLikeTheirFiles)
{
    // This test runs without the fixture, so it registers DUMB's file access and opens and closes
    // the archive itself.
    std::vector<ModuleFile> staged = findModules (std::string (QIV_BUILD_DIR) + "/sample_data");
    ASSERT_FALSE (staged.empty ()) << "the sample archive holds no modules";
    dumb_register_stdfiles ();
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    for (const ModuleFile &module : staged)
    {
        DUH *duh = readMusicModule (("mod/" + module.name).c_str ());
        expectSameMusic (duh, module);
        if (duh)
            unload_duh (duh);
    }
    closeMainDataFile ();
}

TEST_F (Music, theNamesLastLetterPicksTheReaderAndTheLookUpUsesTheLastComponentInTheMainArchive)
{
    struct Case
    {
        std::string name;
        bool loads;
    };
    // Names with a folder, with backslashes and with no folder at all find the same object. The
    // name with an added x ends in neither m nor t, and "mod/" has an empty last component.
    const Case cases[] = {
        {path (mXm), true},
        {path (mIt), true},
        {"C:\\music\\tunes\\" + mXm->name, true},
        {mIt->name, true},
        {"mod/nodotxm", true},        // last letter m: read as XM whatever the name
        {"mod/asit.it", false},       // XM bytes given to the IT reader
        {"mod/asxm.xm", false},       // IT bytes given to the XM reader
        {"mod/plain.mod", false},     // a last letter other than m or t
        {"mod/" + mXm->name + "x", false},
        {"mod/patchonly.xm", false},  // the patch archive is not searched
        {"mod/missing.xm", false},
        {"mod/broken.xm", false},
        {"mod/broken.it", false},
        {"mod/header.xm", false},
        {"mod/header.it", false},
        {"", false},
        {"mod/", false},
    };
    for (const Case &c : cases)
    {
        DUH *duh = readMusicModule (c.name.c_str ());
        EXPECT_EQ (duh != nullptr, c.loads) << c.name;
        if (duh)
            unload_duh (duh);
    }
    EXPECT_EQ (readMusicModule (nullptr), nullptr);

    // The wrapper leaves the archive open: the next object still reads.
    ScopedCurrentDir here (mDir.path ());
    FILE *text = openTextObject ("after.txt");
    // Zeroed, so that a failed read compares as an empty text and not as leftover memory.
    char line[64] = {};
    ASSERT_NE (text, nullptr);
    EXPECT_NE (fgets (line, sizeof line, text), nullptr);
    fclose (text);
    EXPECT_STREQ (line, "text after the modules");
}

TEST_F (Music, playMusicStartsTheModuleOnAStereoStreamAtTheMusicVolume)
{
    // Set to another value first, so that the 1 expected below has to come from playMusic.
    dumb_resampling_quality = 2;
    gMusicVolume = 102;
    playMusic (path (mXm).c_str ());
    // The loaded state is reported as -1, not 1, and the empty state as 0.
    ASSERT_EQ (isMusicLoaded (), -1);
    ASSERT_NE (gMusicPlayer, nullptr);
    EXPECT_EQ (gMusicReady, 1);
    EXPECT_EQ (dumb_resampling_quality, 1);
    EXPECT_EQ (gStreamStart.calls, 1);
    EXPECT_EQ (gStreamStart.channels, 2);
    EXPECT_EQ (gStreamStart.position, 0);
    // The stream starts at full volume. The share 102 / 255 = 0.4 is set on the player afterwards
    // and is read back from it below.
    EXPECT_EQ (gStreamStart.volume, 1.0f);
    EXPECT_EQ (gStreamStart.bufferSize, 4096);
    EXPECT_EQ (gStreamStart.frequency, 44100);
    EXPECT_FLOAT_EQ (al_duh_get_volume (gMusicPlayer), 102 / 255.0f);
    for (int step = 0; step < 10; step++)
        pollMusic ();

    // Kept for its address alone: the next playMusic releases this module, so it must not be used
    // as one after that.
    DUH *first = gMusic;
    playMusic (path (mIt).c_str ());
    EXPECT_EQ (gStreamStart.calls, 2);
    EXPECT_NE (gMusic, nullptr);
    EXPECT_NE (gMusic, first) << "the new module replaces the old";

    stopMusic ();
    EXPECT_EQ (isMusicLoaded (), 0);
    EXPECT_EQ (gMusicPlayer, nullptr);
    // Polling with nothing loaded has to be harmless, since the game may go on polling after the
    // music stops.
    pollMusic ();
}

TEST_F (Music, theVolumeIsShareOf255LimitedToZeroToOne)
{
    const struct
    {
        // Shares are the volume over 255: 51 gives 0.2. Values outside the range are held at its
        // ends, so 300 gives 1 and -20 gives 0.
        int volume;
        float share;
    } cases[] = {{0, 0.0f}, {51, 0.2f}, {255, 1.0f}, {300, 1.0f}, {-20, 0.0f}};
    setMusicVolume (100);   // nothing loaded: nothing to set
    playMusic (path (mXm).c_str ());
    ASSERT_NE (gMusicPlayer, nullptr);
    for (const auto &c : cases)
    {
        setMusicVolume (c.volume);
        EXPECT_FLOAT_EQ (al_duh_get_volume (gMusicPlayer), c.share) << c.volume;
    }
}

TEST_F (Music, atMusicVolumeZeroTheOldModuleStaysLoadedAndIsHeardAgainWhenTheVolumeRises)
{
    playMusic (path (mXm).c_str ());
    DUH *playing = gMusic;
    ASSERT_NE (playing, nullptr);

    // Sets both the global and the running player's volume. At zero neither playMusic nor
    // stopMusic touches the loaded module, so the stream started above stays the single one.
    gMusicVolume = 0;
    setMusicVolume (0);
    playMusic (path (mIt).c_str ());
    EXPECT_EQ (gMusic, playing);
    EXPECT_EQ (isMusicLoaded (), -1);
    stopMusic ();
    EXPECT_EQ (gMusic, playing);
    EXPECT_EQ (gStreamStart.calls, 1);

    setMusicVolume (200);
    EXPECT_FLOAT_EQ (al_duh_get_volume (gMusicPlayer), 200 / 255.0f);
    // Has to be above zero again before stopMusic, which would otherwise keep the module as it did
    // above.
    gMusicVolume = 200;
    stopMusic ();
    EXPECT_EQ (isMusicLoaded (), 0);
}

TEST_F (Music, withNoMusicOnTheCommandLineNothingIsEverLoaded)
{
    char program[] = "qivdrosk";
    // Writable arrays, because argv holds pointers to non-const characters. The count of 2 passed
    // below leaves out the closing null.
    char noMusic[] = "-nomusic";
    char *argv[] = {program, noMusic, nullptr};
    CommandLine line;
    parseCommandLine (2, argv, &line);
    // Cleared first, so that the 1 asserted below can come from nothing but the command line
    // switch.
    gMusicDisabled = 0;
    applyCommandLineSwitches (&line);
    ASSERT_EQ (gMusicDisabled, 1);
    playMusic (path (mXm).c_str ());
    playMusic (path (mIt).c_str ());
    EXPECT_EQ (isMusicLoaded (), 0);
    EXPECT_EQ (gStreamStart.calls, 0);
    stopMusic ();
    pollMusic ();
}

TEST_F (Music, turningMusicOffKeepsTheLoadedModule)
{
    playMusic (path (mXm).c_str ());
    DUH *playing = gMusic;
    // Turning the music off makes playMusic and stopMusic leave things as they are: the IT module
    // is not loaded and the XM module is not released. The fixture releases it afterwards.
    gMusicDisabled = 1;
    playMusic (path (mIt).c_str ());
    stopMusic ();
    EXPECT_EQ (gMusic, playing);
}

// Each failure first releases the playing module, then loads nothing.
TEST_F (Music, aModuleThatCannotBeReadOrStartedLeavesNoModuleLoaded)
{
    const char *names[] = {"mod/broken.xm", "mod/header.it", "mod/missing.xm", "mod/plain.mod", "", "mod/", nullptr};
    for (const char *name : names)
    {
        // A playing module before each bad name makes the release visible; without it, an empty
        // state would prove nothing.
        playMusic (path (mXm).c_str ());
        ASSERT_EQ (isMusicLoaded (), -1);
        playMusic (name);
        EXPECT_EQ (isMusicLoaded (), 0) << (name ? name : "(null)");
        EXPECT_EQ (gMusicPlayer, nullptr);
        pollMusic ();
        stopMusic ();
    }

    gRefuseStream = 1;
    playMusic (path (mIt).c_str ());
    // Seven good starts, one for each bad name, plus the refused one make 8. The bad names
    // themselves did not reach the stream start.
    EXPECT_EQ (gStreamStart.calls, (int) (sizeof names / sizeof names[0]) + 1);
    EXPECT_EQ (isMusicLoaded (), 0) << "a module whose stream cannot start";
    EXPECT_EQ (gMusicPlayer, nullptr);
    pollMusic ();
    setMusicVolume (100);
    stopMusic ();
}

// Fills one track record. Texts too long for a field are cut to fit and still end with a
// terminator.
void putTrack (int index, const char *file, const char *title, const char *composer)
{
    snprintf (gTrackInfo[index].file, sizeof gTrackInfo[index].file, "%s", file);
    snprintf (gTrackInfo[index].title, sizeof gTrackInfo[index].title, "%s", title);
    snprintf (gTrackInfo[index].composer, sizeof gTrackInfo[index].composer, "%s", composer);
}

TEST_F (Music, withShowMusicInfoOnAModuleWithATrackRecordShowsTitleHyphenComposerForFiveSeconds)
{
    // The record holds the bare file name, while playMusic is given a name with a folder, so the
    // match has to ignore the folder.
    putTrack (3, mXm->name.c_str (), "Some Title", "Some One");
    putTrack (7, "other.xm", "Other", "Nobody");
    gShowMusicInfo = 1;
    playMusic (path (mXm).c_str ());
    EXPECT_STREQ (gMusicInfoText, "Some Title-Some One");
    EXPECT_EQ (gMusicInfoTimer, 300);

    // An odd value in place of a running timer shows whether a later playMusic sets it anew or
    // leaves it alone.
    gMusicInfoTimer = 12;
    playMusic (path (mIt).c_str ());
    EXPECT_STREQ (gMusicInfoText, "Some Title-Some One") << "a module without a record shows nothing new";
    EXPECT_EQ (gMusicInfoTimer, 12);

    gShowMusicInfo = 0;
    playMusic (path (mXm).c_str ());
    EXPECT_EQ (gMusicInfoTimer, 12);

    gShowMusicInfo = 2;   // only 1 is on
    playMusic (path (mXm).c_str ());
    EXPECT_EQ (gMusicInfoTimer, 12);
}

TEST_F (Music, theLastMatchingTrackRecordWinsAndBothFieldsFitTheLine)
{
    // Two texts of 63 characters and the hyphen make 127, so the line needs 128 bytes with its
    // terminator.
    std::string title (63, 'T');
    std::string composer (63, 'C');
    putTrack (0, mIt->name.c_str (), "First", "Earlier");
    // Both records name the same module. The one at index 47 comes after the one at 0 and is the
    // one whose texts are shown.
    putTrack (47, mIt->name.c_str (), title.c_str (), composer.c_str ());
    gShowMusicInfo = 1;
    gFps = 50;
    playMusic (path (mIt).c_str ());
    EXPECT_EQ (std::string (gMusicInfoText), title + "-" + composer);
    EXPECT_EQ (gMusicInfoTimer, 250);

    // An empty name is no module: the empty records do not match it.
    gMusicInfoTimer = 0;
    // The unused records have an empty file name, equal to the name given here, so a plain
    // comparison would match them and start the timer.
    playMusic ("");
    EXPECT_EQ (gMusicInfoTimer, 0);
}


// Damaged modules made from the sample game's modules, packed into an
// archive with the real packer and started with playMusic on the real
// stream start: the music stays silent and one line names the module.
class DamagedMusic : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mXm = readWholeFile (std::string (QIV_BUILD_DIR) + "/sample_data/mod/menu.xm");
        mIt = readWholeFile (std::string (QIV_BUILD_DIR) + "/sample_data/mod/intro.it");
        ASSERT_FALSE (mXm.empty ());
        ASSERT_FALSE (mIt.empty ());
        mOldDisabled = gMusicDisabled;
        mOldVolume = gMusicVolume;
        mOldShow = gShowMusicInfo;
        gMusicDisabled = 0;
        gMusicVolume = 200;
        gShowMusicInfo = 0;
        releaseMusic ();
    }

    void TearDown () override
    {
        // The module is released before the archive it came from is closed, and before the saved
        // settings return.
        releaseMusic ();
        closeMainDataFile ();
        gMusicDisabled = mOldDisabled;
        gMusicVolume = mOldVolume;
        gShowMusicInfo = mOldShow;
    }

    // Packs the given names and contents as the main archive and opens it. A failed ASSERT leaves
    // just this helper, so the test itself goes on.
    void pack (const std::vector<std::pair<std::string, std::string>> &objects)
    {
        ScratchDir source;
        for (const auto &object : objects)
            source.write (object.first, object.second);
        ASSERT_EQ (packArchive (mDir.file ("main.dat"), source.path ()), 0);
        openMainDataFile (mDir.file ("main.dat").c_str ());
    }

    // Works on its own copy of the bytes and returns it, so the sound module stays whole. The
    // value is stored low byte first: 0x7D00 at 50 gives an IT module speed 0 and tempo 125.
    static std::string withWord (std::string bytes, size_t at, unsigned value)
    {
        bytes[at] = (char) (value & 0xFF);
        bytes[at + 1] = (char) (value >> 8);
        return bytes;
    }

    ScratchDir mDir;
    std::string mXm;
    std::string mIt;
    int mOldDisabled;
    int mOldVolume;
    int mOldShow;
};

TEST_F (DamagedMusic, aRefusedModuleIsNotPlayedNeverStopsTheProgramAndOneLineNamesIt)
{
    // One byte short at the end, which falls in the last sample's data. Read on into the next
    // object, the module would seem whole.
    std::string cut = mXm.substr (0, mXm.size () - 1);
    pack ({{"a/good.xm", mXm},
           {"a/good.it", mIt},
           {"b/tempo0.xm", withWord (mXm, 78, 0)},
           {"b/tempo256.xm", withWord (mXm, 78, 256)},
           {"b/speed0.xm", withWord (mXm, 76, 0)},
           {"b/channels.xm", withWord (mXm, 68, 33)},
           {"b/tempo0.it", withWord (mIt, 50, 0x0006)},   // speed 6, tempo 0
           {"b/speed0.it", withWord (mIt, 50, 0x7D00)},
           {"b/samples.it", withWord (mIt, 36, 100)},
           {"b/cut.xm", cut},   // the next object's bytes follow it in the archive
           {"b/next.txt", std::string (4096, 'x')},
           {"c/tune\x1b" "c\a\xe9.xm", withWord (mXm, 78, 0)}});
    // The name is printed with control and non-ASCII bytes written as \x1B, \x07 and \xE9. The
    // literals are split after \x1b because the c that follows would otherwise be taken as another
    // hex digit.
    const struct
    {
        const char *name;
        const char *line;
    } cases[] = {
        {"mod/tempo0.xm", "Music module tempo0.xm not played: initial tempo 0\n"},
        {"mod/tempo256.xm", "Music module tempo256.xm not played: initial tempo over 255\n"},
        {"mod/speed0.xm", "Music module speed0.xm not played: initial speed 0\n"},
        {"mod/channels.xm", "Music module channels.xm not played: channel count out of range\n"},
        {"mod/tempo0.it", "Music module tempo0.it not played: initial tempo 0\n"},
        {"mod/speed0.it", "Music module speed0.it not played: initial speed 0\n"},
        {"mod/samples.it", "Music module samples.it not played: too many samples\n"},
        {"mod/cut.xm", "Music module cut.xm not played: sample data past the end\n"},
        {"mod/tune\x1b" "c\a\xe9.xm", "Music module tune\\x1Bc\\x07\\xE9.xm not played: initial tempo 0\n"},
    };
    for (const auto &c : cases)
    {
        // A sound module plays before each refusal, so the check for nothing loaded also shows
        // that the old one was let go. It starts before the capture, which keeps its output out of
        // the comparison.
        playMusic ("mod/good.it");
        ASSERT_EQ (isMusicLoaded (), -1);
        testing::internal::CaptureStderr ();
        playMusic (c.name);
        // Polls inside the capture, so a message repeated on later polls would make the text
        // differ from the single line expected.
        for (int step = 0; step < 20; step++)
            pollMusic ();
        EXPECT_EQ (testing::internal::GetCapturedStderr (), c.line) << c.name;
        EXPECT_EQ (isMusicLoaded (), 0) << c.name;
        EXPECT_EQ (gMusicPlayer, nullptr) << c.name;
    }

    // The sound modules around them still play, and say nothing.
    testing::internal::CaptureStderr ();
    playMusic ("mod/good.xm");
    for (int step = 0; step < 20; step++)
        pollMusic ();
    EXPECT_EQ (isMusicLoaded (), -1);
    EXPECT_EQ (testing::internal::GetCapturedStderr (), "");
}

// DUMB writes "dupentry.txt" into the current folder for a channel with two
// events in one row; the game's folder must not gain files from a module.
TEST_F (DamagedMusic, aModuleWithTwoEventsOnAChannelInARowWritesNoFile)
{
    // Finds the pattern table from the low bytes of the counts, which is enough while each count
    // is below 256. The casts keep bytes of 0x80 and above from turning negative where char is
    // signed.
    const size_t patternTable = 192 + (unsigned char) mIt[32] + 4 * ((unsigned char) mIt[34] + (unsigned char) mIt[36]);
    // Takes the low three bytes of the offset, enough for a module under 16 MB.
    const size_t pattern = (unsigned char) mIt[patternTable] | ((unsigned char) mIt[patternTable + 1] << 8) |
                           ((unsigned char) mIt[patternTable + 2] << 16);
    std::string twice = mIt;
    // Puts two notes for the first channel into the first row, right behind the 8-byte pattern
    // header.
    twice.replace (pattern + 8, 7, std::string ("\x81\x01\x3C\x81\x01\x3E\x00", 7));
    pack ({{"twice.it", twice}});
    ScratchDir folder;
    // Makes a fresh folder the current one, so a dupentry.txt written during the test would be
    // found there.
    ScopedCurrentDir here (folder.path ());
    testing::internal::CaptureStderr ();
    playMusic ("mod/twice.it");
    EXPECT_EQ (testing::internal::GetCapturedStderr (),
               "Music module twice.it not played: two events on one channel in a row\n");
    EXPECT_EQ (isMusicLoaded (), 0);
    EXPECT_FALSE (folder.exists ("dupentry.txt"));
}

// The bytes DUMB reads are the object's own: a module that is the archive's
// last object reads to the archive's end, one cut short is refused even
// though another object's bytes follow it.
TEST_F (DamagedMusic, theModuleIsTheBytesFromItsOffsetToTheNextObject)
{
    // The cut module is followed directly by another whole one, and the IT module is packed last,
    // so its end has to come from the archive's end.
    pack ({{"a/cut.xm", mXm.substr (0, mXm.size () - 1)}, {"b/after.xm", mXm}, {"c/last.it", mIt}});
    testing::internal::CaptureStderr ();
    DUH *cut = readMusicModule ("cut.xm");
    DUH *after = readMusicModule ("after.xm");
    DUH *last = readMusicModule ("last.it");
    std::string said = testing::internal::GetCapturedStderr ();
    EXPECT_EQ (cut, nullptr);
    EXPECT_NE (after, nullptr);
    EXPECT_NE (last, nullptr);
    // The whole captured text is this one line, so the other two modules were read without a
    // message.
    EXPECT_EQ (said, "Music module cut.xm not played: sample data past the end\n");
    if (after)
        unload_duh (after);
    if (last)
        unload_duh (last);
}

}
