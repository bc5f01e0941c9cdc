// What the decoder fuzzers share: the library started once, and the input
// bytes as a stream that the decoder must leave open and usable.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void installAllegroOnce ()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    install_allegro (SYSTEM_NONE, &errno, atexit);
}

// The bytes as a read stream; none for no bytes, which fmemopen refuses.
inline FILE *openInputStream (const uint8_t *data, size_t size)
{
    if (size == 0)
        return nullptr;
    return fmemopen ((void *) data, size, "rb");
}

// Traps unless the stream still reads from its start, then closes it.
inline void closeUsableStream (FILE *stream, const uint8_t *data)
{
    if (fseek (stream, 0, SEEK_SET) != 0 || fgetc (stream) != data[0])
        __builtin_trap ();
    fclose (stream);
}
