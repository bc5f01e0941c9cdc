// The level script interpreter.
// runScriptRow is the one call from the thing engine up into the session
// (a thing's death row).
#pragma once

// Rows one call from outside the script may run, its chains, nested rows
// and the death rows it brings about together; looping script data ends
// there.
constexpr int MAX_SCRIPT_ROWS_PER_CALL = 4096;

// Runs row 1 to 255 of gScriptEntries and the rows its w31 chain names, in
// a loop. Rows a row runs itself (commands 11, 12, 30, 38, 41, 250 to 252)
// and death rows nest, within the engine's nesting bound.
void runScriptRow (int row);

// The bullet cancel: enemy bullets turn into items or go, by game mode.
void cancelBullets ();
