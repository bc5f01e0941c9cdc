// Feeds arbitrary bytes to the demo header's parser, the slot description
// and the playback's step reader: a header is taken only when every field is
// in range, a playback ends at its file's end, and the live settings come back.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/controls.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "session/demo.h"
#include "session/game_session.h"

namespace {

const char *const DEMO_NAME = "fuzz_demo.dmo";

void check (bool holds)
{
    if (!holds)
        __builtin_trap ();
}

bool within (int value, int low, int high)
{
    return value >= low && value <= high;
}

// Each pointer pairs by position with the number in LIVE_VALUES, so both lists must change
// together: gSkill, second here, is set to 4 before playback and must be 4 again after it.
int *const LIVE[] = { &gStageIndex, &gSkill,    &gExplosions, &gSingleLevelRun, &gShipSpeed,
                      &gGameMode,   &gBossRush, &gCourse,     &gAutoOverdrive };
constexpr int LIVE_COUNT = sizeof LIVE / sizeof LIVE[0];
const int LIVE_VALUES[LIVE_COUNT] = { 7, 4, 5, 0, 2, 2, 0, 1, 1 };

void checkHeader (const DemoHeader &header)
{
    check (within (header.version, 'G', 'J'));
    check (within (header.stageIndex, 0, 25));
    check (within (header.skill, 0, 6));
    check (within (header.explosions, 0, 5));
    check (within (header.singleLevelRun, 0, 1));
    check (within (header.shipSpeed, 0, 2));
    check (within (header.gameMode, 0, 6));
    check (within (header.bossRush, 0, 1));
    check (within (header.course, 0, 1));
    // The one field that may be negative: -1 passes as well as 0 and 1.
    check (within (header.autoOverdrive, -1, 1));
    check (!(header.singleLevelRun && header.bossRush));
    check (header.size == 9 || header.size == 10);
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    DemoHeader header;
    // The cap at 16 leaves room for the longest header checkHeader accepts, 10 bytes, and keeps a
    // huge size from overflowing the int.
    const DemoHeaderCheck parsed = parseDemoHeader (data, (int) (size < 16 ? size : 16), &header);
    check (parsed == DEMO_HEADER_GOOD || parsed == DEMO_HEADER_INCOMPATIBLE || parsed == DEMO_HEADER_DAMAGED);
    if (parsed == DEMO_HEADER_GOOD)
        checkHeader (header);

    FILE *file = fopen (DEMO_NAME, "wb");
    if (!file)
        return 0;
    fwrite (data, 1, size, file);
    fclose (file);
    const char *text = describeDemoFile (DEMO_NAME);
    // The terminator is looked for first, within the buffer's size, so an unterminated text fails
    // here.
    check (memchr (text, 0, DEMO_DESCRIPTION_SIZE) != nullptr && text[0] != 0);
    if (parsed != DEMO_HEADER_GOOD)
        return 0;

    // These must be set before openDemoPlayback, which puts the header's settings in their place;
    // the last loop compares against them.
    for (int n = 0; n < LIVE_COUNT; n++)
        *LIVE[n] = LIVE_VALUES[n];
    gScreenRequest = SCREEN_NONE;
    gDemoPlayback = 1;
    openDemoPlayback (DEMO_NAME);
    checkHeader (header);
    check (gSkill == header.skill && gGameMode == header.gameMode && gBossRush == header.bossRush);
    // Each step is one byte after the header: 25 bytes with a 9-byte header make 16 steps.
    const long steps = (long) size - header.size;
    long read = 0;
    while (gScreenRequest == SCREEN_NONE)
    {
        // Equality is allowed because one more call has to find the end of the file: 16 steps take
        // 17 calls, and the last raises a screen request and is not counted.
        check (read <= steps);
        readDemoFrame ();
        if (gScreenRequest == SCREEN_NONE)
        {
            check (controlByte () == data[header.size + read]);
            read++;
        }
    }
    // Stopping early, with steps still unread, fails here.
    check (read == steps);
    check (gDemoPlayback == 0);
    for (int n = 0; n < LIVE_COUNT; n++)
        check (*LIVE[n] == LIVE_VALUES[n]);
    gScreenRequest = SCREEN_NONE;
    return 0;
}
