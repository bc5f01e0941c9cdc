// The sounds and font variants the front-end screens share.
#pragma once

constexpr int SOUND_MOVE = 6;        // a move or a change
constexpr int SOUND_CONFIRM = 9;     // a confirmation
constexpr int FONT_ROW_PLAIN = 0;
constexpr int FONT_ROW_BRIGHT = 64;
