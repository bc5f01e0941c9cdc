// Demo recording and playback: the file's header, one byte of controls per
// logic step, and the live settings saved while a demo plays.
#pragma once

#include <cstdint>

#include "common/demo_states.h"
#include "session/logic_hash.h"

constexpr int DEMO_HEADER_SIZE = 10;           // 'H' and 'J'; 'G' and 'I' hold no Auto Overdrive byte
constexpr int DEMO_DESCRIPTION_SIZE = 64;

// What a header says of its file.
enum DemoHeaderCheck
{
    DEMO_HEADER_GOOD = 0,
    DEMO_HEADER_NO_FILE = 1,         // the file cannot be opened
    DEMO_HEADER_INCOMPATIBLE = 2,    // a letter outside 'G' to 'J'
    DEMO_HEADER_DAMAGED = 3          // cut short, or a field out of its range
};

// A header's settings, in the file's order.
struct DemoHeader
{
    int version;
    int stageIndex;
    int skill;
    int explosions;
    int singleLevelRun;
    int shipSpeed;
    int gameMode;
    int bossRush;
    int course;
    int autoOverdrive;      // -1 for the letters that hold none
    int size;               // where the step bytes start
};

// The texts a refused file shows, in the slot lists and before a playback.
extern const char *const DEMO_TEXT_NO_FILE;
extern const char *const DEMO_TEXT_INCOMPATIBLE;
extern const char *const DEMO_TEXT_DAMAGED;

extern char gDemoDescription[DEMO_DESCRIPTION_SIZE];
// The name of the demo file open last, recorded into or played back.
extern char gDemoFileName[];
// The demo steps moved since the demo opened: bytes written or read.
extern long gDemoStepCount;
// Raised at every opened recording or playback, so a watcher sees a new demo.
extern int gDemoSerial;

// Checks `count` header bytes field by field; fills `header` when good.
DemoHeaderCheck parseDemoHeader (const unsigned char *bytes, int count, DemoHeader *header);
// Opens the file and checks its header; the header is filled when good.
DemoHeaderCheck checkDemoFile (const char *name, DemoHeader *header);

// Creates the file and writes the header of the current settings; fatal
// error 14 when it cannot be created.
void openDemoRecording (const char *name);
// Opens a checked playback, saves the live settings and takes the header's;
// fatal error 33 (cannot open, damaged) or 34 (letter) as a last resort.
void openDemoPlayback (const char *name);
// Writes one step's byte; a failed write ends the recording for this game.
void writeDemoFrame (unsigned char byte);
// Sets the control flags from the next step byte; at the end of the file
// ends the playback and hands the game to the menu. After stopDemo it gives
// no controls and ends nothing.
void readDemoFrame ();
// Closes the demo file and, after a playback, puts the saved settings back.
void stopDemo ();
// The logic hash of a step as demo traces hold it: without the playback
// flag, the one value a recording and its playback differ in.
LogicHash hashDemoStep ();

// The one-line description of a demo file, or the text of its refusal.
const char *describeDemoFile (const char *name);
