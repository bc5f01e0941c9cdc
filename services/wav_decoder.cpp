#include "services/wav_decoder.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <allegro.h>

#include "services/stream_size.h"

namespace {

constexpr int DEFAULT_CHANNELS = 1;
constexpr int DEFAULT_BITS = 8;
constexpr int DEFAULT_FREQUENCY = 22050;

constexpr unsigned PCM_FORMAT = 1;
// Format, channels, frequency, byte rate and block align, bit depth.
constexpr uint32_t FORMAT_FIELDS_SIZE = 16;
constexpr int BYTE_RATE_AND_BLOCK_ALIGN_SIZE = 6;

constexpr int SILENCE_8_BIT = 0x80;
constexpr unsigned SIGN_FLIP_16_BIT = 0x8000;

struct WaveFormat
{
    int channels;
    int bits;
    int frequency;
};

bool readBytes (FILE *stream, void *into, size_t count)
{
    return fread (into, 1, count, stream) == count;
}

bool readWord (FILE *stream, unsigned *value)
{
    unsigned char b[2];
    if (!readBytes (stream, b, sizeof b))
        return false;
    *value = b[0] | (unsigned) b[1] << 8;
    return true;
}

bool readLong (FILE *stream, uint32_t *value)
{
    unsigned char b[4];
    if (!readBytes (stream, b, sizeof b))
        return false;
    *value = b[0] | (uint32_t) b[1] << 8 | (uint32_t) b[2] << 16 | (uint32_t) b[3] << 24;
    return true;
}


// Chunk lengths are unsigned and a skip never goes past the end of the
// stream: a length that read as negative would seek back to the same chunk
// header for ever.
void skipForward (FILE *stream, uint32_t count, long long end)
{
    long long left = bytesLeft (stream, end);
    if (left >= 0)
    {
        long long step = count < left ? (long long) count : left;
        fseeko (stream, (off_t) step, SEEK_CUR);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        if (fgetc (stream) == EOF)
            return;
}

// The 16 bytes of fields at the start of a "fmt " chunk; false for a format
// the game does not play.
bool readFormat (FILE *stream, WaveFormat *format)
{
    unsigned formatTag;
    unsigned channels;
    uint32_t frequency;
    unsigned char skipped[BYTE_RATE_AND_BLOCK_ALIGN_SIZE];
    unsigned bits;
    if (!readWord (stream, &formatTag) || formatTag != PCM_FORMAT)
        return false;
    if (!readWord (stream, &channels) || (channels != 1 && channels != 2))
        return false;
    // A rate of 0 or past the int range makes no playable sample.
    if (!readLong (stream, &frequency) || frequency == 0 || frequency > (uint32_t) INT_MAX)
        return false;
    if (!readBytes (stream, skipped, sizeof skipped))
        return false;
    if (!readWord (stream, &bits) || (bits != 8 && bits != 16))
        return false;
    format->channels = (int) channels;
    format->bits = (int) bits;
    format->frequency = (int) frequency;
    return true;
}

SAMPLE *readSampleData (FILE *stream, uint32_t length, const WaveFormat &format, long long end)
{
    // A declared length past the end of the stream is data cut short; found
    // before a buffer of that size is made.
    long long left = bytesLeft (stream, end);
    if (left >= 0 && (long long) length > left)
        return nullptr;

    uint64_t frames = length;
    if (format.channels == 2)
        frames = (frames + 1) / 2;
    if (format.bits == 16)
        frames /= 2;
    // create_sample wants at least one frame and sizes its buffer in an int.
    uint64_t bufferBytes = frames * format.channels * (format.bits / 8);
    if (frames == 0 || bufferBytes > (uint64_t) INT_MAX)
        return nullptr;

    SAMPLE *sample = create_sample (format.bits, format.channels == 2 ? TRUE : FALSE, format.frequency, (int) frames);
    if (!sample)
        return nullptr;
    unsigned char *data = (unsigned char *) sample->data;
    if (format.bits == 8)
    {
        if (!readBytes (stream, data, length))
        {
            destroy_sample (sample);
            return nullptr;
        }
        // An odd stereo length leaves the last right byte unread: silence.
        memset (data + length, SILENCE_8_BIT, (size_t) (bufferBytes - length));
        return sample;
    }

    if (!readBytes (stream, data, (size_t) bufferBytes))
    {
        destroy_sample (sample);
        return nullptr;
    }
    unsigned short *words = (unsigned short *) sample->data;
    for (uint64_t i = 0; i < bufferBytes / 2; i++)
        words[i] = (unsigned short) ((data[2 * i] | (unsigned) data[2 * i + 1] << 8) ^ SIGN_FLIP_16_BIT);
    return sample;
}

}

SAMPLE *loadWavFromStream (FILE *stream)
{
    if (!stream)
        return nullptr;
    char header[12];
    if (!readBytes (stream, header, sizeof header))
        return nullptr;
    if (memcmp (header, "RIFF", 4) != 0 || memcmp (header + 8, "WAVE", 4) != 0)
        return nullptr;

    WaveFormat format = { DEFAULT_CHANNELS, DEFAULT_BITS, DEFAULT_FREQUENCY };
    long long end = streamEnd (stream);
    char id[4];
    while (readBytes (stream, id, sizeof id))
    {
        uint32_t length;
        if (!readLong (stream, &length))
            return nullptr;
        if (memcmp (id, "fmt ", 4) == 0)
        {
            // A shorter chunk would take its fields from the next chunk.
            if (length < FORMAT_FIELDS_SIZE || !readFormat (stream, &format))
                return nullptr;
            length -= FORMAT_FIELDS_SIZE;
        }
        else if (memcmp (id, "data", 4) == 0)
            return readSampleData (stream, length, format, end);
        skipForward (stream, length, end);
    }
    return nullptr;
}
