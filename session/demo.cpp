/*
 * Keeps a run as a short text header plus one byte of controls per step, and feeds those bytes
 * back on playback. openDemoRecording puts the live settings in the header and writeDemoFrame
 * appends the steps; openDemoPlayback checks the header, saves the live settings and replaces
 * them, and readDemoFrame then supplies the controls. Both directions share gDemoFile, so opening
 * either first closes the file before it. The saved settings come back at the end of the file or
 * through stopDemo. parseDemoHeader does the range checks, so later code indexes tables with the
 * header's values directly.
 */
#include "session/demo.h"

#include <cstdio>
#include <cstring>

#include "common/demo_states.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "services/demo_file.h"
#include "services/fatal_errors.h"
#include "session/game_session.h"
#include "session/logic_hash.h"

const char *const DEMO_TEXT_NO_FILE = "Can't get file info";
const char *const DEMO_TEXT_INCOMPATIBLE = "Incompatible demo version";
const char *const DEMO_TEXT_DAMAGED = "Damaged demo file";

char gDemoDescription[DEMO_DESCRIPTION_SIZE];
char gDemoFileName[DEMO_NAME_SIZE];
long gDemoStepCount;
int gDemoSerial;

namespace {

constexpr int ERROR_ACCESS_DEMO = 33;
constexpr int ERROR_DEMO_VERSION = 34;
constexpr int ERROR_CREATE_DEMO = 14;

// Stage indexes 0 to 25 are stored as the characters '!' (33) to ':' (58).
constexpr int STAGE_CHARACTER_BASE = 33;
constexpr int LAST_STAGE = 25;
constexpr int LAST_SINGLE_LEVEL = 10;
constexpr int LAST_BOSS_RUSH_POSITION = 9;
constexpr int SHORT_HEADER_SIZE = 9;

// The nine settings a playback takes from its header, in the header's order
// less the letter; they are saved on entry and put back when it ends.
int *const DEMO_SETTINGS[] = { &gStageIndex, &gSkill,    &gExplosions, &gSingleLevelRun, &gShipSpeed,
                               &gGameMode,   &gBossRush, &gCourse,     &gAutoOverdrive };
constexpr int DEMO_SETTING_COUNT = sizeof DEMO_SETTINGS / sizeof DEMO_SETTINGS[0];
int gDemoSavedSettings[DEMO_SETTING_COUNT];
// Set while gDemoSavedSettings holds values still to be put back.
bool gDemoSettingsSaved;

// The header's digits after the stage character: where the value goes and its highest value.
struct DigitField
{
    int DemoHeader::*field;
    int last;
};
// Entry i describes header byte i + 2, so this order is the file format: byte 2 is skill, byte 9
// autoOverdrive. A nine-byte header ends at byte 8 and never reaches the last entry. The limit of
// 6 for skill and gameMode also matches the seven names in SKILL_NAMES and MODE_NAMES.
const DigitField DIGIT_FIELDS[] = {
    { &DemoHeader::skill, 6 },          { &DemoHeader::explosions, 5 }, { &DemoHeader::singleLevelRun, 1 },
    { &DemoHeader::shipSpeed, 2 },      { &DemoHeader::gameMode, 6 },   { &DemoHeader::bossRush, 1 },
    { &DemoHeader::course, 1 },         { &DemoHeader::autoOverdrive, 1 },
};
constexpr int FIRST_DIGIT_OFFSET = 2;

const char *const SKILL_NAMES[] = { "...", "...", "...", "Medium", "Advanced", "Expert", "Master" };
const char *const MODE_NAMES[] = { "Original", "Sludge", "Maniac", "Massacre", "Cancel", "Rank", "Doom" };
// The level select's label of each level a single-level demo can hold.
const char *const LEVEL_LABELS[LAST_SINGLE_LEVEL + 1] = { "1",   "2",   "3",   "5",   "EX1", "EX2",
                                                          "EX3", "EX5", "EX4", "TLB", "4" };

bool holdsAutoOverdrive (int version)
{
    return version == DEMO_LETTER_H || version == DEMO_LETTER_J;
}

// Asks for ten bytes whatever the letter, so after a nine-byte header the stream may already be
// past the first step byte; openDemoPlayback seeks back to header.size. A short read is left for
// parseDemoHeader to judge by the count.
DemoHeaderCheck readHeader (FILE *file, DemoHeader *header)
{
    unsigned char bytes[DEMO_HEADER_SIZE];
    const int count = (int) fread (bytes, 1, sizeof bytes, file);
    return parseDemoHeader (bytes, count, header);
}

void restoreSettings ()
{
    // Without this test, a call with nothing saved would copy zeros or old values over the live
    // settings.
    if (!gDemoSettingsSaved)
        return;
    for (int setting = 0; setting < DEMO_SETTING_COUNT; setting++)
        *DEMO_SETTINGS[setting] = gDemoSavedSettings[setting];
    gDemoSettingsSaved = false;
}

void startDemoFile (FILE *file, const char *name)
{
    gDemoFile = file;
    snprintf (gDemoFileName, sizeof gDemoFileName, "%s", name);
    gDemoStepCount = 0;
    gDemoSerial++;
}

}

// Builds the result in a local and copies it out only at the end, so a refused header leaves the
// caller's struct untouched. The letter is judged before the length: a one-byte file holding 'G'
// is damaged, one holding 'A' is incompatible.
DemoHeaderCheck parseDemoHeader (const unsigned char *bytes, int count, DemoHeader *header)
{
    if (count < 1)
        return DEMO_HEADER_DAMAGED;
    DemoHeader read = {};
    read.version = bytes[0];
    if (read.version < DEMO_LETTER_OLDEST || read.version > DEMO_LETTER_J)
        return DEMO_HEADER_INCOMPATIBLE;
    read.size = holdsAutoOverdrive (read.version) ? DEMO_HEADER_SIZE : SHORT_HEADER_SIZE;
    if (count < read.size)
        return DEMO_HEADER_DAMAGED;
    read.stageIndex = bytes[1] - STAGE_CHARACTER_BASE;
    if (read.stageIndex < 0 || read.stageIndex > LAST_STAGE)
        return DEMO_HEADER_DAMAGED;
    // Stays -1 when the loop ends at byte 8, which tells openDemoPlayback to leave the live option
    // alone.
    read.autoOverdrive = -1;
    for (int digit = FIRST_DIGIT_OFFSET; digit < read.size; digit++)
    {
        const DigitField &field = DIGIT_FIELDS[digit - FIRST_DIGIT_OFFSET];
        // Characters below '0' come out negative and are refused like those too high, such as '7'
        // for skill.
        const int value = bytes[digit] - '0';
        if (value < 0 || value > field.last)
            return DEMO_HEADER_DAMAGED;
        read.*field.field = value;
    }
    if (read.singleLevelRun && read.bossRush)
        return DEMO_HEADER_DAMAGED;
    // LEVEL_LABELS has entries 0 to 10, and describeDemoFile indexes it without a test of its own.
    if (read.singleLevelRun && read.stageIndex > LAST_SINGLE_LEVEL)
        return DEMO_HEADER_DAMAGED;
    if (read.bossRush && read.version == DEMO_LETTER_J && read.stageIndex > LAST_BOSS_RUSH_POSITION)
        return DEMO_HEADER_DAMAGED;
    *header = read;
    return DEMO_HEADER_GOOD;
}

DemoHeaderCheck checkDemoFile (const char *name, DemoHeader *header)
{
    FILE *file = fopen (name, "rb");
    if (!file)
        return DEMO_HEADER_NO_FILE;
    const DemoHeaderCheck check = readHeader (file, header);
    fclose (file);
    return check;
}

void openDemoRecording (const char *name)
{
    closeDemoFile ();
    FILE *file = fopen (name, "wb");
    if (!file)
        exitWithError (ERROR_CREATE_DEMO, 0);
    // Unbuffered: a write that fails loses only its own byte, so the file
    // keeps every step before it and nothing after.
    setvbuf (file, nullptr, _IONBF, 0);
    startDemoFile (file, name);
    char header[DEMO_HEADER_SIZE + 1];
    // Each %i must print a single digit, or the later fields leave their fixed offsets. Two
    // characters and eight digits fill the ten bytes; the array's eleventh takes the terminator,
    // which is not written to the file.
    snprintf (header, sizeof header, "%c%c%i%i%i%i%i%i%i%i", DEMO_LETTER_WRITTEN, gStageIndex + STAGE_CHARACTER_BASE,
              gSkill, gExplosions, gSingleLevelRun, gShipSpeed, gGameMode, gBossRush, gCourse, gAutoOverdrive);
    if (fwrite (header, 1, DEMO_HEADER_SIZE, file) != (size_t) DEMO_HEADER_SIZE)
        closeDemoFile ();
}

void openDemoPlayback (const char *name)
{
    closeDemoFile ();
    FILE *file = fopen (name, "rb");
    if (!file)
        exitWithError (ERROR_ACCESS_DEMO, 0);
    DemoHeader header;
    const DemoHeaderCheck check = readHeader (file, &header);
    if (check != DEMO_HEADER_GOOD || fseek (file, header.size, SEEK_SET) != 0)
    {
        fclose (file);
        exitWithError (check == DEMO_HEADER_INCOMPATIBLE ? ERROR_DEMO_VERSION : ERROR_ACCESS_DEMO, 0);
    }
    startDemoFile (file, name);
    gDemoVersion = header.version;
    // Must come before the assignments below, or the header's values would be saved as the
    // player's own.
    for (int setting = 0; setting < DEMO_SETTING_COUNT; setting++)
        gDemoSavedSettings[setting] = *DEMO_SETTINGS[setting];
    gDemoSettingsSaved = true;
    // These three are in neither the header nor DEMO_SETTINGS: each playback starts from the same
    // values, and restoreSettings leaves them alone.
    gWeaponSetA = 0;
    gWeaponIndex = 0;
    gWeaponSetB = 1;
    gStageIndex = header.stageIndex;
    gSkill = header.skill;
    gExplosions = header.explosions;
    gSingleLevelRun = header.singleLevelRun;
    gShipSpeed = header.shipSpeed;
    gGameMode = header.gameMode;
    gBossRush = header.bossRush;
    gCourse = header.course;
    // The letters without the byte play with the live option.
    if (header.autoOverdrive >= 0)
        gAutoOverdrive = header.autoOverdrive;
}

void writeDemoFrame (unsigned char byte)
{
    if (!gDemoFile)
        return;
    // A full disk ends the recording for this game.
    if (fputc (byte, gDemoFile) == EOF)
    {
        closeDemoFile ();
        return;
    }
    gDemoStepCount++;
}

void readDemoFrame ()
{
    // A playback that stopDemo ended gives no controls for the rest of the game.
    if (!gDemoFile)
    {
        setControlsFromByte (0);
        return;
    }
    const int byte = fgetc (gDemoFile);
    // The byte is still an int here, so a step byte of 255 stays distinct from EOF.
    if (byte == EOF)
    {
        // The settings go back before the menu is entered, so it starts from the player's own
        // values. With the flag cleared, a later stopDemo does not restore again.
        gDemoPlayback = 0;
        closeDemoFile ();
        restoreSettings ();
        setControlsFromByte (0);
        leaveGameForMenu ();
        return;
    }
    gDemoStepCount++;
    setControlsFromByte ((unsigned char) byte);
}

void stopDemo ()
{
    closeDemoFile ();
    if (gDemoPlayback)
        restoreSettings ();
}

LogicHash hashDemoStep ()
{
    // hashLogicParts takes no argument, so the flag is cleared in place for the call and put back
    // straight after.
    const int playback = gDemoPlayback;
    gDemoPlayback = 0;
    const LogicHash hash = hashLogicParts ();
    gDemoPlayback = playback;
    return hash;
}

// The text lives in one shared buffer that the next call overwrites. A single-level header with
// stageIndex 3, skill 4 and gameMode 0 gives "Level 5, Advanced, Original".
const char *describeDemoFile (const char *name)
{
    DemoHeader header;
    const DemoHeaderCheck check = checkDemoFile (name, &header);
    const int size = sizeof gDemoDescription;
    if (check == DEMO_HEADER_NO_FILE)
        snprintf (gDemoDescription, size, "%s", DEMO_TEXT_NO_FILE);
    else if (check == DEMO_HEADER_INCOMPATIBLE)
        snprintf (gDemoDescription, size, "%s", DEMO_TEXT_INCOMPATIBLE);
    else if (check == DEMO_HEADER_DAMAGED)
        snprintf (gDemoDescription, size, "%s", DEMO_TEXT_DAMAGED);
    else
    {
        const char *skill = SKILL_NAMES[header.skill];
        const char *mode = MODE_NAMES[header.gameMode];
        if (header.bossRush)
            snprintf (gDemoDescription, size, "BOSS, %s, %s", skill, mode);
        else if (header.singleLevelRun)
            snprintf (gDemoDescription, size, "Level %s, %s, %s", LEVEL_LABELS[header.stageIndex], skill, mode);
        else
            snprintf (gDemoDescription, size, header.course ? "EX    , %s, %s" : "Arcade, %s, %s", skill, mode);
    }
    return gDemoDescription;
}
