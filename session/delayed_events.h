// Firing the delayed events: explosions, repeated spawn waves and script rows.
#pragma once

// Counts every taken entry down and fires those that run out, in index order.
// Nothing counts down while the interlude runs.
void updateEvents ();
