// The game itself, watched: the same program as qivdrosk, with the session's
// step hook writing the logic hash (hashDemoStep) of every step that moves a demo byte into
// a trace in the working folder, one file a demo: "NAME.rec.trace" while NAME
// is recorded, "NAME.play.trace" while it plays back; a line a step, each
// part's hash in hexadecimal (the format of the committed traces).
#include <cstdio>
#include <string>

#include "common/demo_states.h"
#include "common/run_state.h"
#include "frontend/program.h"
#include "session/demo.h"
#include "session/game_session.h"

namespace {

FILE *gTrace;
int gTracedSerial;
long gTracedSteps;

void openTrace ()
{
    if (gTrace)
        fclose (gTrace);
    const std::string name = std::string (gDemoFileName) + (gDemoPlayback ? ".play.trace" : ".rec.trace");
    gTrace = fopen (name.c_str (), "w");
    gTracedSerial = gDemoSerial;
    gTracedSteps = 0;
}

void traceStep ()
{
    if (gDemoSerial == 0)
        return;
    if (gDemoSerial != gTracedSerial)
        openTrace ();
    if (!gTrace || gDemoStepCount == gTracedSteps)
        return;
    gTracedSteps = gDemoStepCount;
    char line[LOGIC_TRACE_LINE];
    formatLogicHash (hashDemoStep (), line);
    fprintf (gTrace, "%s\n", line);
    fflush (gTrace);
}

}

int main (int argc, char **argv)
{
    gSessionStepHook = traceStep;
    runProgram (argc, argv);
}
