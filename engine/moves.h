// Move scripts.
#pragma once

void startMove (int slot, int moveRecord);
extern void (*gStartMoveObserver) (int slot, int moveRecord);
