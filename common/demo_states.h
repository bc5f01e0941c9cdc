// The values of gDemoRecordState, and the demo files' version letters.
#pragma once

// New recordings carry 'J'; 'G' to 'J' are read. Playbacks of 'G' and 'H'
// keep the old firing tempos.
constexpr int DEMO_LETTER_G = 'G';
constexpr int DEMO_LETTER_H = 'H';
constexpr int DEMO_LETTER_J = 'J';
constexpr int DEMO_LETTER_OLDEST = DEMO_LETTER_G;
constexpr int DEMO_LETTER_WRITTEN = DEMO_LETTER_J;

enum DemoRecordState
{
    DEMO_RECORDING_NONE = 0,    // nothing is recorded
    DEMO_RECORDING_NAMED = 1,   // a recording into the file named gDemoRecordName
    DEMO_RECORDING_TEMP = 2     // the automatic recording into "temp.dmo", ended by a pause
};
