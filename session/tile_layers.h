// Per-step motion of the tile layers: scrolling with row triggers, effect
// animation, the depth order, and the tile rows' animation chains.
#pragma once

// Moves every active layer, runs the triggers of the rows entering the view,
// ends layers past their ends, moves the effect slots and rebuilds
// gLayerOrder. While the interlude runs only the order is emptied.
void scrollTileLayers ();

// One step of every TileDef row's animation chain.
void animateTiles ();
