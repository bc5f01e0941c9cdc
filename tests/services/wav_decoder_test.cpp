// The WAV stream decoder, checked against Allegro's load_wav on samples
// that sox wrote (tests/fixtures/wav) and on samples that Debian packages
// ship, and on damaged samples built here byte by byte.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/wav_decoder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using SamplePtr = std::unique_ptr<SAMPLE, void (*) (SAMPLE *)>;

SamplePtr noSample ()
{
    // A unique_ptr whose deleter is a function pointer cannot be default-constructed, so even an
    // empty one has to name destroy_sample.
    return SamplePtr (nullptr, destroy_sample);
}

std::string fixture (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/wav/" + name;
}

// The first file at `path` under a folder of `root` whose name starts with
// `prefix` (Debian's versioned folders, such as /usr/lib/python3.11).
std::string findUnder (const char *root, const char *prefix, const char *path)
{
    namespace fs = std::filesystem;
    // With an error code, a root that cannot be opened gives an empty listing and so an empty
    // result, not an exception.
    std::error_code error;
    for (const auto &entry : fs::directory_iterator (root, error))
        if (entry.path ().filename ().string ().rfind (prefix, 0) == 0
            && fs::exists (entry.path () / path, error))
            return (entry.path () / path).string ();
    return "";
}

// Samples from Debian packages (scripts/install-deps.sh installs them).
struct PackagedWav
{
    const char *package;
    const char *root;
    // Matched against the start of a folder name: "python3" also accepts python3.11, while "games"
    // is the whole name.
    const char *prefix;
    const char *path;
    // What makes the file worth testing; it appears in the failure message.
    const char *shows;
};

const PackagedWav PACKAGED_WAVS[] = {
    { "libpython3.11-testsuite", "/usr/lib", "python3", "test/audiodata/pluck-pcm8.wav",
      "LIST before data, 8-bit stereo" },
    { "libpython3.11-testsuite", "/usr/lib", "python3", "test/audiodata/pluck-pcm16.wav",
      "LIST before data, 16-bit stereo" },
    { "lbreakout2-data", "/usr/share", "games", "lbreakout2/sounds/extraball.wav", "18-byte fmt" },
    { "lbreakout2-data", "/usr/share", "games", "lbreakout2/sounds/attach.wav", "fact before data" },
    { "lbreakout2-data", "/usr/share", "games", "lbreakout2/gui_theme/edit.wav", "odd 8-bit length" },
    { "alsa-utils", "/usr/share", "sounds", "alsa/Front_Center.wav", "48 kHz, odd 16-bit length" },
};

// Takes ownership of the decoder's result. The deleter is not called for a null result, so a
// failed decode needs no special care.
SamplePtr decodeStream (FILE *stream)
{
    return SamplePtr (loadWavFromStream (stream), destroy_sample);
}

SamplePtr decodeFile (const std::string &path)
{
    FILE *stream = fopen (path.c_str (), "rb");
    // An ASSERT cannot be used in a function that returns a value, so the check reports the
    // failure and the code below returns by hand.
    EXPECT_NE (stream, nullptr) << path;
    if (!stream)
        return noSample ();
    SamplePtr sample = decodeStream (stream);
    fclose (stream);
    return sample;
}

SamplePtr decodeBytes (const std::string &bytes)
{
    // The stream reads from the string itself and is closed before the string can go away.
    FILE *stream = fmemopen (const_cast<char *> (bytes.data ()), bytes.size (), "rb");
    SamplePtr sample = decodeStream (stream);
    fclose (stream);
    return sample;
}

// The length of a sample counts frames, not bytes: 1000 frames of 16-bit stereo are 1000 * 2 * 2 =
// 4000 bytes. The cast comes first, so the product is formed in size_t.
size_t dataBytes (const SAMPLE *sample)
{
    return (size_t) sample->len * (sample->stereo ? 2 : 1) * (sample->bits / 8);
}

// Compares the whole buffer, or its first `compared` bytes: load_wav leaves
// the byte after an odd 8-bit stereo chunk as it found it.
void expectSameSample (const SAMPLE *expected, const SAMPLE *actual, const std::string &what, size_t compared = 0)
{
    // A failed ASSERT leaves only this helper, not the test that called it. Callers that go on to
    // use the sample check it for null again.
    ASSERT_NE (expected, nullptr) << what;
    ASSERT_NE (actual, nullptr) << what;
    EXPECT_EQ (actual->bits, expected->bits) << what;
    EXPECT_EQ (actual->stereo, expected->stereo) << what;
    EXPECT_EQ (actual->freq, expected->freq) << what;
    // This must stop the comparison: the size given to memcmp comes from the expected sample and
    // would run past the end of a shorter one.
    ASSERT_EQ (actual->len, expected->len) << what;
    EXPECT_EQ (memcmp (actual->data, expected->data, compared ? compared : dataBytes (expected)), 0) << what;
}

SamplePtr loadWavReference (const std::string &path)
{
    return SamplePtr (load_wav (path.c_str ()), destroy_sample);
}

TEST (WavDecoder, samplesWrittenBySoxDecodeLikeLoadWav)
{
    const struct
    {
        const char *name;
        int bits;
        int stereo;
        int frequency;
    } cases[] = {
        { "mono8-11111.wav", 8, FALSE, 11111 },
        { "stereo8-7919.wav", 8, TRUE, 7919 },
        { "mono16-22051.wav", 16, FALSE, 22051 },
        { "stereo16-44100.wav", 16, TRUE, 44100 },
    };
    for (const auto &c : cases)
    {
        SamplePtr actual = decodeFile (fixture (c.name));
        expectSameSample (loadWavReference (fixture (c.name)).get (), actual.get (), c.name);
        ASSERT_NE (actual, nullptr);
        // The fixed values catch a wrong format even if both decoders agreed on it.
        EXPECT_EQ (actual->bits, c.bits) << c.name;
        EXPECT_EQ (actual->stereo, c.stereo) << c.name;
        EXPECT_EQ (actual->freq, c.frequency) << c.name;
    }
}

TEST (WavDecoder, samplesFromDebianPackagesDecodeLikeLoadWav)
{
    for (const PackagedWav &wav : PACKAGED_WAVS)
    {
        std::string path = findUnder (wav.root, wav.prefix, wav.path);
        // A missing package fails the test and names what to install; the case is not skipped.
        ASSERT_FALSE (path.empty ()) << wav.path << " comes with " << wav.package << " (scripts/install-deps.sh)";
        expectSameSample (loadWavReference (path).get (), decodeFile (path).get (), std::string (wav.shows) + ": " + path);
    }
}

// --- Samples built byte by byte ------------------------------------------

std::string le16 (unsigned value)
{
    // Low byte first: 22050 is 0x5622 and becomes the bytes 22 56 in hex. The casts drop the
    // higher bits.
    return std::string { (char) value, (char) (value >> 8) };
}

std::string le32 (uint32_t value)
{
    return std::string { (char) value, (char) (value >> 8), (char) (value >> 16), (char) (value >> 24) };
}

// The length counts the body without the 8 bytes of id and length. No pad byte follows an odd
// body: in the pipe test the data chunk comes right after a LIST of 33 bytes.
std::string chunk (const char *id, const std::string &body)
{
    return std::string (id, 4) + le32 ((uint32_t) body.size ()) + body;
}

// A chunk whose declared length is not its size.
std::string chunkDeclared (const char *id, uint32_t length, const std::string &body)
{
    return std::string (id, 4) + le32 (length) + body;
}

// Builds the 16-byte form of the chunk. The frame size and byte rate are derived: 2 channels of 16
// bits give 4 bytes a frame, and at 22050 Hz 88200 bytes a second.
std::string fmtBody (unsigned format, unsigned channels, uint32_t frequency, unsigned bits)
{
    unsigned align = channels * bits / 8;
    return le16 (format) + le16 (channels) + le32 (frequency) + le32 (frequency * align) + le16 (align) + le16 (bits);
}

std::string riff (const std::string &body, const char *magic = "RIFF", const char *kind = "WAVE")
{
    // The size field covers the four letters of the kind and the body, but not the magic or the
    // field itself.
    return std::string (magic, 4) + le32 ((uint32_t) body.size () + 4) + std::string (kind, 4) + body;
}

// The bytes start 11, 48, 85 and repeat only after 256, because 37 is odd. A byte that is lost,
// doubled or shifted therefore shows up in the comparison.
std::string ramp (size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; i++)
        bytes += (char) (i * 37 + 11);
    return bytes;
}

SamplePtr loadWavReferenceOf (const std::string &bytes)
{
    // load_wav reads from a path, so the bytes go through a scratch file. The sample is complete
    // before the folder object is destroyed at the return.
    ScratchDir dir;
    dir.write ("sample.wav", bytes);
    return loadWavReference (dir.file ("sample.wav"));
}

TEST (WavDecoder, stereoSixteenBitDataOfFourThousandBytesGivesAThousandFrames)
{
    SamplePtr sample = decodeBytes (riff (chunk ("fmt ", fmtBody (1, 2, 22050, 16)) + chunk ("data", ramp (4000))));
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->len, 1000);
    EXPECT_EQ (sample->bits, 16);
    EXPECT_EQ (sample->stereo, TRUE);
}

TEST (WavDecoder, sixteenBitWordsAreStoredWithTheTopBitFlipped)
{
    // WAV words are signed and Allegro's are unsigned, so the lowest value 0x8000 becomes 0,
    // silence 0 becomes 0x8000, and 0x7FFF becomes 0xFFFF.
    std::string data = le16 (0x8000) + le16 (0xFFFF) + le16 (0) + le16 (1) + le16 (0x7FFF);
    SamplePtr sample = decodeBytes (riff (chunk ("fmt ", fmtBody (1, 1, 8000, 16)) + chunk ("data", data)));
    ASSERT_NE (sample, nullptr);
    ASSERT_EQ (sample->len, 5);
    const unsigned short *words = (const unsigned short *) sample->data;
    const unsigned short expected[] = { 0x0000, 0x7FFF, 0x8000, 0x8001, 0xFFFF };
    for (int i = 0; i < 5; i++)
        EXPECT_EQ (words[i], expected[i]) << i;
}

TEST (WavDecoder, chunksBetweenFmtAndDataAreSkippedLikeLoadWavDoes)
{
    std::string format = chunk ("fmt ", fmtBody (1, 2, 11025, 8));
    // An odd length in 8-bit stereo: 301 bytes make 151 frames, or 302 bytes in memory.
    // Comparisons with load_wav stop at byte 301.
    std::string data = chunk ("data", ramp (301));
    std::string plain = riff (format + data);
    const std::string cases[] = {
        riff (format + chunk ("LIST", "INFOISFT" + le32 (6) + "tests!") + data),
        riff (format + chunk ("fact", le32 (150)) + chunk ("LIST", std::string (90, 'i')) + data),
        riff (chunk ("fmt ", fmtBody (1, 2, 11025, 8) + le16 (0)) + data),   // 18-byte fmt
        riff (chunk ("fmt ", fmtBody (1, 2, 11025, 8) + le16 (4) + "cbSz") + data),
    };
    SamplePtr expected = decodeBytes (plain);
    // The plain sample is first tied to load_wav, so it can then serve as the reference for all
    // 302 bytes of the other cases.
    expectSameSample (loadWavReferenceOf (plain).get (), expected.get (), "plain", 301);
    for (const std::string &bytes : cases)
    {
        expectSameSample (expected.get (), decodeBytes (bytes).get (), "with other chunks");
        expectSameSample (loadWavReferenceOf (bytes).get (), decodeBytes (bytes).get (), "load_wav with other chunks", 301);
    }
}

TEST (WavDecoder, dataBeforeAnyFmtTakesEightBitMonoAt22050)
{
    SamplePtr sample = decodeBytes (riff (chunk ("data", ramp (99))));
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->bits, 8);
    EXPECT_FALSE (sample->stereo);
    EXPECT_EQ (sample->freq, 22050);
    EXPECT_EQ (sample->len, 99);
    EXPECT_EQ (memcmp (sample->data, ramp (99).data (), 99), 0);
}

TEST (WavDecoder, anOddEightBitStereoLengthEndsInSilence)
{
    std::string bytes = riff (chunk ("fmt ", fmtBody (1, 2, 8000, 8)) + chunk ("data", ramp (5)));
    SamplePtr sample = decodeBytes (bytes);
    ASSERT_NE (sample, nullptr);
    // Five bytes are two and a half frames and are rounded up to three. The missing sixth byte
    // becomes 0x80, the middle of the unsigned 8-bit range.
    ASSERT_EQ (sample->len, 3);
    const unsigned char *data = (const unsigned char *) sample->data;
    EXPECT_EQ (memcmp (data, ramp (5).data (), 5), 0);
    EXPECT_EQ (data[5], 0x80);
}

// Every bad sample is decoded in a child process that an alarm ends, so a
// decoder that loops for ever fails the test instead of hanging it.
void expectNoSampleInBoundedTime (const std::string &bytes, const std::string &what)
{
    ChildResult result = runInChild ([&bytes] {
        // If the decoder loops, the alarm's signal ends the child, and the parent sees it as a
        // nonzero signal.
        alarm (20);
        FILE *stream = fmemopen (const_cast<char *> (bytes.data ()), bytes.size (), "rb");
        SAMPLE *sample = loadWavFromStream (stream);
        // The stream is still open and usable.
        if (fseek (stream, 0, SEEK_SET) != 0 || fgetc (stream) != (unsigned char) bytes[0])
            exit (3);
        fclose (stream);
        // Exit status 2 means a sample came back, 3 a stream that could no longer be read, and 0
        // the expected outcome. The sample is not freed, since the process ends here.
        exit (sample ? 2 : 0);
    });
    EXPECT_EQ (result.signal, 0) << what << ": the decoder did not finish";
    EXPECT_EQ (result.exitStatus, 0) << what << (result.exitStatus == 2 ? ": gave a sample" : ": stream unusable");
}

TEST (WavDecoder, badSamplesGiveNoSampleAndNeverHang)
{
    std::string format8 = chunk ("fmt ", fmtBody (1, 1, 22050, 8));
    std::string format16 = chunk ("fmt ", fmtBody (1, 2, 22050, 16));
    std::string data = chunk ("data", ramp (64));
    // The length 0xFFFFFFF8 is chosen for its wrap: added to the 8 header bytes in 32 bits it
    // gives 0, and as a signed number it is -8. A skip computed either way would land on the same
    // chunk again and never end.
    const struct
    {
        const char *what;
        // Some cases contain zero bytes, so the short header gives its length of 11 explicitly;
        // without it the string would end at the first zero.
        std::string bytes;
    } cases[] = {
        { "big-endian RIFX", riff (format8 + data, "RIFX") },
        { "not WAVE", riff (format8 + data, "RIFF", "AVI ") },
        { "float format 3", riff (chunk ("fmt ", fmtBody (3, 1, 22050, 32)) + data) },
        { "extensible format", riff (chunk ("fmt ", fmtBody (0xFFFE, 1, 22050, 16) + le16 (22) + std::string (22, 0)) + data) },
        { "3 channels", riff (chunk ("fmt ", fmtBody (1, 3, 22050, 8)) + data) },
        { "0 channels", riff (chunk ("fmt ", fmtBody (1, 0, 22050, 8)) + data) },
        { "24 bits", riff (chunk ("fmt ", fmtBody (1, 1, 22050, 24)) + data) },
        { "frequency 0", riff (chunk ("fmt ", fmtBody (1, 1, 0, 8)) + data) },
        { "frequency past the int range", riff (chunk ("fmt ", fmtBody (1, 1, 0x80000000u, 8)) + data) },
        { "4-byte fmt", riff (chunk ("fmt ", le16 (1) + le16 (1)) + data) },
        { "fmt cut short by the end", riff (chunkDeclared ("fmt ", 16, le16 (1) + le16 (1))) },
        { "8-bit data cut short", riff (format8 + chunkDeclared ("data", 64, ramp (63))) },
        { "16-bit data cut short", riff (format16 + chunkDeclared ("data", 64, ramp (62))) },
        { "16-bit stereo data missing its last word", riff (format16 + chunk ("data", ramp (7))) },
        { "data longer than the stream", riff (format8 + chunkDeclared ("data", 0xFFFFFFF0u, ramp (64))) },
        { "LIST of length 0xFFFFFFF8", riff (format8 + chunkDeclared ("LIST", 0xFFFFFFF8u, "") + data) },
        { "fmt of length 0xFFFFFFF8", riff (chunkDeclared ("fmt ", 0xFFFFFFF8u, fmtBody (1, 1, 22050, 8)) + data) },
        { "no data chunk", riff (format8 + chunk ("LIST", "INFO")) },
        { "chunk length cut short", riff (format8 + "da") },
        { "zero-length data", riff (format8 + chunk ("data", "")) },
        { "16-bit data of one byte", riff (format16 + chunk ("data", "x")) },
        { "header only", riff ("") },
        { "short header", std::string ("RIFF\x04\0\0\0WAV", 11) },
    };
    for (const auto &c : cases)
        expectNoSampleInBoundedTime (c.bytes, c.what);
}

TEST (WavDecoder, absentOrEmptyStreamsGiveNoSample)
{
    EXPECT_EQ (loadWavFromStream (nullptr), nullptr);
    // An empty temporary file is used because fmemopen may refuse a size of zero.
    FILE *empty = tmpfile ();
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (loadWavFromStream (empty), nullptr);
    fclose (empty);
}

// A stream that cannot seek (a pipe) still skips forward and reads on.
TEST (WavDecoder, decodesFromAStreamThatCannotSeek)
{
    std::string bytes = riff (chunk ("fmt ", fmtBody (1, 1, 8000, 8)) + chunk ("LIST", ramp (33)) + chunk ("data", ramp (50)));
    int ends[2];
    ASSERT_EQ (pipe (ends), 0);
    // All 135 bytes are written before anyone reads. That works only because they fit into the
    // pipe's buffer; a much larger sample would block here.
    ASSERT_EQ (write (ends[1], bytes.data (), bytes.size ()), (ssize_t) bytes.size ());
    // The reader sees the end of the stream only once the write end is closed.
    close (ends[1]);
    FILE *stream = fdopen (ends[0], "rb");
    SamplePtr sample = decodeStream (stream);
    fclose (stream);
    expectSameSample (decodeBytes (bytes).get (), sample.get (), "pipe");
}

TEST (WavDecoder, aDecodedSampleLeavesTheStreamJustAfterItsData)
{
    std::string sampleBytes = riff (chunk ("fmt ", fmtBody (1, 1, 8000, 16)) + chunk ("data", ramp (40)));
    // The extra bytes lie outside the RIFF size. The position must be 84, right after the data: 12
    // for the header, 24 for fmt and 48 for data.
    std::string bytes = sampleBytes + "NEXT";
    FILE *stream = fmemopen (bytes.data (), bytes.size (), "rb");
    SamplePtr sample = decodeStream (stream);
    // A plain EXPECT lets the test go on to close the stream.
    EXPECT_NE (sample, nullptr);
    EXPECT_EQ (ftell (stream), (long) sampleBytes.size ());
    fclose (stream);
}

// Samples are made while the sound system may be off ("-nosound").
TEST (WavDecoder, creatingASampleNeedsNoSoundSystem)
{
    SamplePtr sample (create_sample (16, TRUE, 44100, 1000), destroy_sample);
    ASSERT_NE (sample, nullptr);
    ASSERT_NE (sample->data, nullptr);
    // Writing all 4000 bytes shows that the buffer really has room for 1000 stereo frames of 16
    // bits.
    memset (sample->data, 0, 1000 * 2 * 2);
    EXPECT_NE (decodeFile (fixture ("stereo16-44100.wav")), nullptr);
}

}
