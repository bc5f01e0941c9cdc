// The values of gDemoRecordState.
#pragma once

enum DemoRecordState
{
    DEMO_RECORDING_NONE = 0,    // nothing is recorded
    DEMO_RECORDING_NAMED = 1,   // a recording into the file named gDemoRecordName
    DEMO_RECORDING_TEMP = 2     // the automatic recording into "temp.dmo", ended by a pause
};
