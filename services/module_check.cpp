/*
 * Walks a tracker module's bytes and returns a short reason for the first value that breaks a
 * limit, or null when the walk ends without one. findModuleFault wraps the buffer and its size and
 * hands them to the XM or the IT walker. XM parts follow one another, so that walker carries a
 * running offset built from the declared sizes; IT parts are reached through offset tables and are
 * checked one by one. The read helpers test no bounds, so a fits call has to cover the bytes
 * first, and each count is limited before it drives a loop. Nothing is allocated and no state
 * stays between calls.
 */
#include "services/module_check.h"

#include <cstdint>
#include <cstring>

namespace {

// The XM header: the fixed part up to its size field, then `headerSize`
// bytes from there (the fields below and the 256-entry order table).
constexpr size_t XM_HEADER_SIZE_AT = 60;
// 20 + 256 = 276 bytes, counted from offset 60, so an accepted header reaches at least offset 336.
// That covers every fixed field findXmFault reads after its size check.
constexpr uint32_t XM_MIN_HEADER_SIZE = 20 + XM_MAX_SONG_LENGTH;
// Reaches the last field read from a pattern header, the packed size in bytes 7 and 8.
constexpr uint32_t XM_MIN_PATTERN_HEADER = 9;
constexpr unsigned XM_PATTERN_PACKING = 0;   // the only one defined
// Reaches the sample count in bytes 27 and 28, which decides whether the longer minimum below
// applies.
constexpr uint32_t XM_MIN_INSTRUMENT_HEADER = 29;
// Up to the volume fadeout: what a reader takes from an instrument with samples.
constexpr uint32_t XM_MIN_SAMPLED_INSTRUMENT_HEADER = 241;
constexpr uint32_t XM_MIN_SAMPLE_HEADER = 40;
constexpr uint32_t XM_VOLUME_ENVELOPE_AT = 129;
constexpr uint32_t XM_PANNING_ENVELOPE_AT = 177;
constexpr uint32_t XM_VOLUME_POINTS_AT = 225;
constexpr uint32_t XM_VOLUME_TYPE_AT = 233;
constexpr uint32_t XM_VIBRATO_TYPE_AT = 235;
constexpr unsigned XM_ENVELOPE_ON = 1;

constexpr size_t IT_HEADER_SIZE = 192;
constexpr size_t IT_INSTRUMENT_SIZE = 554;
constexpr size_t IT_SAMPLE_HEADER_SIZE = 80;
constexpr size_t IT_PATTERN_HEADER_SIZE = 8;
constexpr unsigned IT_CHANNELS = 64;
constexpr unsigned IT_NEW_MASK = 0x80;
constexpr unsigned IT_MASK_NOTE = 1;
constexpr unsigned IT_MASK_INSTRUMENT = 2;
constexpr unsigned IT_MASK_VOLUME = 4;
constexpr unsigned IT_MASK_COMMAND = 8;   // command and its parameter
// Instruments from this format version on hold three envelopes, each with a node count.
constexpr unsigned IT_NEW_INSTRUMENTS = 0x200;
// Offsets from the instrument's start. The node count is the second byte of each envelope, the
// last at 0x1D4 + 1 = 469, inside the 554 bytes checked beforehand.
constexpr size_t IT_ENVELOPES_AT[] = {0x130, 0x182, 0x1D4};
constexpr uint32_t IT_SPECIAL_MESSAGE = 1;
// DUMB's reader fails on an embedded MIDI configuration and loses memory.
constexpr uint32_t IT_SPECIAL_MIDI_CONFIGURATION = 8;
constexpr uint32_t IT_SAMPLE_HAS_DATA = 1;
constexpr uint32_t IT_SAMPLE_16_BIT = 2;
constexpr uint32_t IT_SAMPLE_STEREO = 4;
constexpr uint32_t IT_SAMPLE_COMPRESSED = 8;
// A compressed block unpacks to this many samples; each takes at least one bit.
constexpr uint64_t IT_BLOCK_SAMPLES_8_BIT = 0x8000;
constexpr uint64_t IT_BLOCK_SAMPLES_16_BIT = 0x4000;

// A view that does not own its bytes. The 64-bit size and offsets let 32-bit lengths from the
// module be added up without wrapping.
struct ModuleBytes
{
    const unsigned char *bytes;
    uint64_t size;
};

bool fits (const ModuleBytes &module, uint64_t at, uint64_t length)
{
    // Written as a subtraction so that a huge length cannot wrap a sum. With size 100, offset 90
    // and length 20, 20 is compared with the 10 bytes left and refused. A length of 0 fits even at
    // the very end.
    return at <= module.size && length <= module.size - at;
}

// Callers check the bytes fit first.
unsigned readByte (const ModuleBytes &module, uint64_t at)
{
    return module.bytes[at];
}

unsigned readWord (const ModuleBytes &module, uint64_t at)
{
    // Low byte first whatever the machine's own order: the bytes 04 01 give 0x0104.
    return module.bytes[at] | (module.bytes[at + 1] << 8);
}

uint32_t readLong (const ModuleBytes &module, uint64_t at)
{
    return (uint32_t) readWord (module, at) | ((uint32_t) readWord (module, at + 2) << 16);
}

// An envelope in use holds up to 12 points of (tick, value 0 to 64); DUMB
// refuses others and loses memory doing so.
bool xmEnvelopeFits (const ModuleBytes &module, uint64_t instrument, int which)
{
    // The flags and the point counts of the two envelopes lie side by side, so `which` 0 reads
    // bytes 233 and 225, and 1 reads bytes 234 and 226. An envelope that is switched off is
    // accepted with whatever it holds.
    if (!(readByte (module, instrument + XM_VOLUME_TYPE_AT + which) & XM_ENVELOPE_ON))
        return true;
    unsigned points = readByte (module, instrument + XM_VOLUME_POINTS_AT + which);
    if (points > XM_MAX_ENVELOPE_POINTS)
        return false;
    // The point limit has to be tested before this: 12 points of 4 bytes take 48, so the panning
    // envelope ends at 177 + 48 = 225, within the 241 bytes the caller has checked.
    uint64_t at = instrument + (which == 0 ? XM_VOLUME_ENVELOPE_AT : XM_PANNING_ENVELOPE_AT);
    for (unsigned point = 0; point < points; point++)
        if (readWord (module, at + 4 * point + 2) > XM_MAX_ENVELOPE_VALUE)
            return false;
    return true;
}

const char *findXmFault (const ModuleBytes &module)
{
    static const char XM_MAGIC[] = "Extended Module: ";
    // The first 64 bytes must be there before the version at 58 and the size at 60 can be read.
    // The comparison leaves out the string's closing zero.
    if (!fits (module, 0, XM_HEADER_SIZE_AT + 4) || memcmp (module.bytes, XM_MAGIC, sizeof XM_MAGIC - 1) != 0)
        return "not an XM module";
    if (readWord (module, 58) != XM_VERSION)
        return "an XM version other than 1.04";
    uint32_t headerSize = readLong (module, XM_HEADER_SIZE_AT);
    // The declared size counts from offset 60, not from the start of the module. Passing this test
    // is what makes the field reads below stay in bounds.
    if (headerSize < XM_MIN_HEADER_SIZE || !fits (module, XM_HEADER_SIZE_AT, headerSize))
        return "header size out of range";
    unsigned songLength = readWord (module, 64);
    unsigned channels = readWord (module, 68);
    unsigned patterns = readWord (module, 70);
    unsigned instruments = readWord (module, 72);
    if (songLength < 1 || songLength > XM_MAX_SONG_LENGTH)
        return "song length out of range";
    if (channels < 1 || channels > XM_MAX_CHANNELS)
        return "channel count out of range";
    if (patterns > XM_MAX_PATTERNS)
        return "too many patterns";
    if (instruments > XM_MAX_INSTRUMENTS)
        return "too many instruments";
    if (readWord (module, 76) == 0)
        return "initial speed 0";
    if (readWord (module, 78) == 0)
        return "initial tempo 0";
    if (readWord (module, 78) > MODULE_MAX_TEMPO)
        return "initial tempo over 255";

    // From here on `at` is the start of the next part. It moves only by sizes that have already
    // passed a fits test, so it never goes beyond the end.
    uint64_t at = XM_HEADER_SIZE_AT + headerSize;
    for (unsigned pattern = 0; pattern < patterns; pattern++)
    {
        // Two steps: the smallest header must fit before its declared size can be read, then that
        // size is tested itself. A size below the minimum is refused, so the offset always
        // advances.
        if (!fits (module, at, XM_MIN_PATTERN_HEADER))
            return "pattern header past the end";
        uint32_t patternHeader = readLong (module, at);
        unsigned rows = readWord (module, at + 5);
        unsigned packedSize = readWord (module, at + 7);
        if (patternHeader < XM_MIN_PATTERN_HEADER || !fits (module, at, patternHeader))
            return "pattern header size out of range";
        if (rows < 1 || rows > XM_MAX_ROWS)
            return "pattern row count out of range";
        if (readByte (module, at + 4) != XM_PATTERN_PACKING)
            return "unknown pattern packing";
        at += patternHeader;
        // A packed size of 0 passes and leaves the offset where it is, so a pattern may consist of
        // its header alone.
        if (!fits (module, at, packedSize))
            return "pattern data past the end";
        at += packedSize;
    }

    for (unsigned instrument = 0; instrument < instruments; instrument++)
    {
        if (!fits (module, at, XM_MIN_INSTRUMENT_HEADER))
            return "instrument header past the end";
        uint32_t instrumentHeader = readLong (module, at);
        unsigned samples = readWord (module, at + 27);
        if (instrumentHeader < XM_MIN_INSTRUMENT_HEADER || !fits (module, at, instrumentHeader))
            return "instrument header size out of range";
        if (samples > XM_MAX_SAMPLES_PER_INSTRUMENT)
            return "too many samples in an instrument";
        // Without samples only the short minimum applies, and no sample headers or data follow, so
        // the next instrument starts right after this header.
        if (samples == 0)
        {
            at += instrumentHeader;
            continue;
        }
        if (instrumentHeader < XM_MIN_SAMPLED_INSTRUMENT_HEADER)
            return "instrument header size out of range";
        if (!xmEnvelopeFits (module, at, 0) || !xmEnvelopeFits (module, at, 1))
            return "envelope out of range";
        if (readByte (module, at + XM_VIBRATO_TYPE_AT) > XM_MAX_VIBRATO_TYPE)
            return "vibrato type out of range";
        // Read while `at` still points to the instrument, since the size of its sample headers is
        // stored there. The 241-byte test above covers these four bytes.
        uint32_t sampleHeader = readLong (module, at + 29);
        if (sampleHeader < XM_MIN_SAMPLE_HEADER)
            return "sample header size out of range";
        at += instrumentHeader;
        // All sample headers of an instrument come first, then all their data, so the lengths are
        // added up on the way. Two samples of 1000 and 500 bytes with 40-byte headers move the
        // offset by 80, then by 1500.
        uint64_t sampleBytes = 0;
        for (unsigned sample = 0; sample < samples; sample++)
        {
            if (!fits (module, at, sampleHeader))
                return "sample header past the end";
            sampleBytes += readLong (module, at);
            at += sampleHeader;
        }
        if (!fits (module, at, sampleBytes))
            return "sample data past the end";
        at += sampleBytes;
    }
    // Bytes left over after the last instrument are accepted.
    return nullptr;
}

// Compressed data is a run of blocks, each a 16-bit byte count and the bytes.
bool compressedSampleFits (const ModuleBytes &module, uint64_t at, uint64_t samples, bool wide)
{
    uint64_t blockSamples = wide ? IT_BLOCK_SAMPLES_16_BIT : IT_BLOCK_SAMPLES_8_BIT;
    // Every block but the last holds a full load. For 40000 samples of 8 bits the first block
    // covers 32768 and must declare at least 4096 bytes, the second covers 7232 and needs at least
    // 904. No samples need no block at all.
    while (samples > 0)
    {
        if (!fits (module, at, 2))
            return false;
        uint64_t inBlock = samples < blockSamples ? samples : blockSamples;
        uint64_t blockBytes = readWord (module, at);
        at += 2;
        if (blockBytes < (inBlock + 7) / 8 || !fits (module, at, blockBytes))
            return false;
        at += blockBytes;
        samples -= inBlock;
    }
    return true;
}

// Packed rows: a channel byte (0 ends the row), a new mask for that channel
// when its top bit is set, then the fields the channel's mask names. DUMB
// writes a report file into the current folder when a channel has two
// events in one row, so such a pattern is refused.
bool itPatternHasOneEventPerChannel (const ModuleBytes &module, uint64_t at, uint64_t length)
{
    // Masks last from row to row, while the set of used channels is cleared at each row's end. A
    // channel that has not yet been given a mask counts as having no fields.
    unsigned char masks[IT_CHANNELS] = {};
    uint64_t channelsInRow = 0;
    for (uint64_t end = at + length; at < end;)
    {
        unsigned channelByte = readByte (module, at++);
        if (channelByte == 0)
        {
            channelsInRow = 0;
            continue;
        }
        // Bytes 1 to 64 name channels 0 to 63, and the remainder drops the top bit: 0x81 gives 128
        // % 64 = 0, channel 0 with a new mask to read.
        unsigned channel = (channelByte - 1) % IT_CHANNELS;
        if (channelsInRow & (1ULL << channel))
            return false;
        channelsInRow |= 1ULL << channel;
        if (channelByte & IT_NEW_MASK)
        {
            if (at >= end)
                break;
            masks[channel] = (unsigned char) readByte (module, at++);
        }
        unsigned mask = masks[channel];
        // Skips the fields without looking at them. A mask of 0x0B names note, instrument and
        // command, so 1 + 1 + 2 = 4 bytes; its upper four bits take no bytes here. A step beyond
        // `end` simply ends the loop.
        at += (mask & IT_MASK_NOTE ? 1 : 0) + (mask & IT_MASK_INSTRUMENT ? 1 : 0) + (mask & IT_MASK_VOLUME ? 1 : 0) +
              (mask & IT_MASK_COMMAND ? 2 : 0);
    }
    return true;
}

const char *findItSampleFault (const ModuleBytes &module, uint64_t at)
{
    if (!fits (module, at, IT_SAMPLE_HEADER_SIZE) || memcmp (module.bytes + at, "IMPS", 4) != 0)
        return "sample header out of range";
    unsigned flags = readByte (module, at + 0x12);
    // A sample without data is accepted at this point, so its rate, length and data offset are not
    // looked at.
    if (!(flags & IT_SAMPLE_HAS_DATA))
        return nullptr;
    uint32_t rate = readLong (module, at + 0x3C);
    if (rate < IT_MIN_C5_SPEED || rate > IT_MAX_C5_SPEED)
        return "sample rate out of range";
    uint64_t samples = readLong (module, at + 0x30);
    uint64_t data = readLong (module, at + 0x48);
    bool wide = flags & IT_SAMPLE_16_BIT;
    // Compression is defined for mono samples only; DUMB ends the program on a stereo one.
    if ((flags & IT_SAMPLE_COMPRESSED) && (flags & IT_SAMPLE_STEREO))
        return "compressed stereo sample";
    // The length counts samples per channel. 1000 samples in 16-bit stereo become 2000 values and
    // need 4000 bytes below.
    if (flags & IT_SAMPLE_STEREO)
        samples *= 2;
    if (flags & IT_SAMPLE_COMPRESSED)
        return compressedSampleFits (module, data, samples, wide) ? nullptr : "sample data past the end";
    return fits (module, data, samples * (wide ? 2 : 1)) ? nullptr : "sample data past the end";
}

const char *findItFault (const ModuleBytes &module)
{
    if (!fits (module, 0, IT_HEADER_SIZE) || memcmp (module.bytes, "IMPM", 4) != 0)
        return "not an IT module";
    unsigned orders = readWord (module, 32);
    unsigned instruments = readWord (module, 34);
    unsigned samples = readWord (module, 36);
    unsigned patterns = readWord (module, 38);
    if (orders < 1 || orders > IT_MAX_ORDERS)
        return "order count out of range";
    if (instruments > IT_MAX_INSTRUMENTS)
        return "too many instruments";
    if (samples > IT_MAX_SAMPLES)
        return "too many samples";
    if (patterns > IT_MAX_PATTERNS)
        return "too many patterns";
    if (readByte (module, 50) == 0)
        return "initial speed 0";
    if (readByte (module, 51) == 0)
        return "initial tempo 0";
    // The order list, one byte an entry, follows the fixed header, then come the three tables of
    // 4-byte offsets. The limits above keep their total at 1848 bytes or less, so the unsigned sum
    // below cannot wrap.
    uint64_t instrumentTable = IT_HEADER_SIZE + orders;
    uint64_t sampleTable = instrumentTable + 4 * instruments;
    uint64_t patternTable = sampleTable + 4 * samples;
    if (!fits (module, IT_HEADER_SIZE, orders + 4 * (instruments + samples + patterns)))
        return "offset tables past the end";
    if (readWord (module, 46) & IT_SPECIAL_MIDI_CONFIGURATION)
        return "embedded MIDI configuration";
    if ((readWord (module, 46) & IT_SPECIAL_MESSAGE) && !fits (module, readLong (module, 56), readWord (module, 54)))
        return "message past the end";

    for (unsigned instrument = 0; instrument < instruments; instrument++)
    {
        uint64_t at = readLong (module, instrumentTable + 4 * instrument);
        if (!fits (module, at, IT_INSTRUMENT_SIZE) || memcmp (module.bytes + at, "IMPI", 4) != 0)
            return "instrument out of range";
        // For an older format version the signature and the size are all that is checked.
        if (readWord (module, 42) < IT_NEW_INSTRUMENTS)
            continue;
        for (size_t envelope : IT_ENVELOPES_AT)
            if (readByte (module, at + envelope + 1) > IT_MAX_ENVELOPE_NODES)
                return "envelope out of range";
    }
    for (unsigned sample = 0; sample < samples; sample++)
    {
        // The offset comes straight from the table and may be anything; findItSampleFault tests it
        // before reading there.
        const char *fault = findItSampleFault (module, readLong (module, sampleTable + 4 * sample));
        if (fault)
            return fault;
    }
    for (unsigned pattern = 0; pattern < patterns; pattern++)
    {
        uint64_t at = readLong (module, patternTable + 4 * pattern);
        if (at == 0)
            continue;   // an empty pattern of 64 rows
        if (!fits (module, at, IT_PATTERN_HEADER_SIZE))
            return "pattern header past the end";
        unsigned rows = readWord (module, at + 2);
        if (rows < 1 || rows > IT_MAX_ROWS)
            return "pattern row count out of range";
        // Must come before the row walk, which reads up to the declared length without a bounds
        // test of its own.
        if (!fits (module, at + IT_PATTERN_HEADER_SIZE, readWord (module, at)))
            return "pattern data past the end";
        if (!itPatternHasOneEventPerChannel (module, at + IT_PATTERN_HEADER_SIZE, readWord (module, at)))
            return "two events on one channel in a row";
    }
    return nullptr;
}

}

const char *findModuleFault (const unsigned char *bytes, size_t size, ModuleFormat format)
{
    // A null pointer is caught here because fits compares only numbers and would let the walkers
    // read through it.
    if (!bytes)
        return "no module";
    ModuleBytes module = {bytes, size};
    return format == MODULE_XM ? findXmFault (module) : findItFault (module);
}
