// Feeds arbitrary bytes to the WAV decoder: it must end, give a sample whose
// buffer matches its header or none, and leave the stream usable.
#include <allegro.h>
#include <cstdint>
#include <cstdio>

#include "services/wav_decoder.h"
#include "tests/fuzz/fuzz_stream.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    installAllegroOnce ();
    FILE *stream = openInputStream (data, size);
    if (!stream)
        return 0;
    SAMPLE *sample = loadWavFromStream (stream);
    if (sample)
    {
        if (sample->len <= 0 || sample->freq <= 0 || (sample->bits != 8 && sample->bits != 16))
            __builtin_trap ();
        size_t bytes = (size_t) sample->len * (sample->stereo ? 2 : 1) * (sample->bits / 8);
        if (bytes > size)
            __builtin_trap ();
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; i++)
            sum += ((const unsigned char *) sample->data)[i];
        asm volatile ("" : : "r" (sum));
        destroy_sample (sample);
    }
    closeUsableStream (stream, data);
    return 0;
}
