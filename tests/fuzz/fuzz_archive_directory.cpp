// Archive headers from arbitrary bytes: the directory reader, the lookups,
// the offset checks and the copy loop must stay inside their buffers.
#include <cstdint>
#include <cstdio>

#include "services/archive.h"

static DataFile sFile;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FILE *stream = fmemopen ((void *) data, size, "rb");
    if (!stream)
        return 0;
    static FILE *sink = fopen ("/dev/null", "wb");
    char badName[256];
    // The first byte picks the table size, so the patch limit is reached too.
    int capacity = (data[0] & 1) ? MAX_PATCH_ENTRIES : MAX_MAIN_ENTRIES;
    if (readDataFileDirectory (stream, &sFile, capacity, badName, sizeof badName) == 0)
    {
        for (int index = 0; index < sFile.count; index++)
        {
            int found = findDataFileEntry (&sFile, sFile.names[index]);
            if (found < 0 || found > index)
                __builtin_trap ();
            if (dataFileOffsetIsValid (&sFile, found) && sink)
                copyObjectToStream (stream, sFile.offsets[found], sink);
        }
        findDataFileEntry (&sFile, "pause.png");
        dataFileOffsetIsValid (&sFile, sFile.count);
    }
    fclose (stream);
    sFile.stream = nullptr;
    return 0;
}
