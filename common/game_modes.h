// The game modes: the values of gGameMode, stored with the options and in
// demo headers, and the middle digit of a high-score file's name.
#pragma once

enum GameMode
{
    GAME_MODE_ORIGINAL = 0,   // the only mode with the overdrive gauge
    GAME_MODE_SLUDGE = 1,     // named, but the mode chooser never offers it
    GAME_MODE_MANIAC = 2,     // faster bullets and tempo, a quarter less score
    GAME_MODE_MASSACRE = 3,   // chain gauge and combo, doubled waves, half the bonus score
    GAME_MODE_CANCEL = 4,     // a dead shooter's bullets become items, with a revenge ring
    GAME_MODE_RANK = 5,       // the combo drives a rank multiplier on the firing tempo
    GAME_MODE_DOOM = 6,       // the fastest tempo, one shield
    GAME_MODE_LAST = GAME_MODE_DOOM
};
