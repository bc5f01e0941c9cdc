#include "session/level_script.h"

void (*gRunScriptRowObserver) (int);

void runScriptRow (int row)
{
    // To come: runs row `row` of the level script and the rows chained to it.
    if (gRunScriptRowObserver)
        gRunScriptRowObserver (row);
}
