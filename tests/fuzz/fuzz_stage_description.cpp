// Stage descriptions from arbitrary bytes: the title stays within its 47
// characters and its terminator, whatever the object holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/stage.h"
#include "session/stage_start.h"
#include "tests/fuzz/fuzz_stream.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    FILE *stream = openInputStream (data, size);
    if (!stream)
        return 0;
    memset (gStageTitle, 'x', sizeof gStageTitle);
    readStageDescriptionStream (stream);
    fclose (stream);
    if (memchr (gStageTitle, 0, sizeof gStageTitle) == nullptr)
        abort ();
    return 0;
}
