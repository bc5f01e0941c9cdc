// Removing things from the table: destruction (quiet) and death.
#pragma once

// Frees the thing without death effects; a free slot is left alone. While
// the thing's own call or its kill's last step runs, the destroy is held
// until that is done; while its kill or destroy runs it does nothing.
void destroyThing (int slot);
// Kills the thing with every death effect, whatever its state. While the
// thing's own call runs the kill is held until it returns; while its kill or
// destroy runs it does nothing.
void killThing (int slot);
// killThing unless the thing is dying or free.
void killThingIfAlive (int slot);

// Marks a slot busy while the thing's own call runs (its firing; later its
// move or collision), returning the previous mark for restoreThingBusy
// (calls nest). Releasing the outermost mark carries out the kill or destroy
// held meanwhile, once.
int markThingBusy (int slot);
void restoreThingBusy (int slot, int previousMark);

// Frees the thing's circle records and empties its six circle slots (also
// for a thing whose slot is taken over by the allocator).
void releaseThingCircles (int slot);
