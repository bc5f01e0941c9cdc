// Drawing one thing of the draw list: its sprite by render mode, glow, hit
// flash, circles and score tag.
#pragma once

// Angle codes of Thing.angle that flip the sprite instead of turning it.
constexpr int ANGLE_FLIP_H = 900;
constexpr int ANGLE_FLIP_V = 901;
constexpr int ANGLE_FLIP_VH = 902;

enum RenderMode
{
    RENDER_PLAIN = 0,            // rotation frames, flips or turned sprites
    RENDER_TRANSLUCENT = 1,
    RENDER_PERSPECTIVE = 2,
    RENDER_TURNED_BLENDED = 3,
    RENDER_SCALED_BLENDED = 4,
    RENDER_LIT = 5,
};

// Things are drawn into gBackBuffer; slots outside the table draw nothing.
void drawThing (int slot);
void drawThingOutline (int slot);
void drawCircleOrb (int slot, int circleSlot);
void drawCircleLine (int slot, int circleSlot);

// True for an angle that turns the thing (not 0 and no flip code).
bool angleTurns (float angle);
