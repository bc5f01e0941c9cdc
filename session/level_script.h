// The level script interpreter.
// runScriptRow is the one call from the thing engine up into the session
// (a thing's death row).
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void runScriptRow (int row);
extern void (*gRunScriptRowObserver) (int row);
