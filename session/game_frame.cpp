/*
 * Draws one play frame into gBackBuffer and shows it. The contents pass walks gDrawList in order
 * and sends each id by its number range to a thing, the ship, a shrapnel layer or a tile layer, so
 * later entries cover earlier ones. Overlays and the status bar follow, on top of the world. Only
 * the last stage needs a screen.
 */
#include "session/game_frame.h"

#include <allegro.h>

#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/timing.h"
#include "services/presenter.h"
#include "session/hud.h"
#include "session/layer_drawing.h"
#include "session/particle_drawing.h"
#include "session/player_drawing.h"
#include "session/thing_drawing.h"

namespace {

constexpr uint32_t PALETTE_REFRESH_STEPS = 240;

void drawLayerEntry (int layer)
{
    if (layer < 0 || layer >= gLayerOrderCount || layer >= MAX_TILE_LAYERS)
        return;
    const TileLayer &tiles = gTileLayers[layer];
    if (tiles.effect[0].type == LAYER_EFFECT_NONE && tiles.effect[1].type == LAYER_EFFECT_NONE)
        drawTileLayer (layer, gBackBuffer);
    else
        drawTileLayerFx (layer, gLayerTemp, gBackBuffer);
    // Cast after the layer's own tiles so that they fall on them, and before later list entries,
    // which cover them.
    if (tiles.shadowMode != SHADOWS_NONE)
        drawLayerShadows (layer);
}

void drawListEntry (int id)
{
    if (thingSlotInRange (id))
        drawThing (id);
    else if (id == PLAYER_DRAW_ID)
    {
        if (gPlayerState != PLAYER_DESTROYED)
            drawPlayer ();
    }
    else if (id >= SHRAPNEL_DRAW_ID && id < SHRAPNEL_DRAW_ID + SHRAPNEL_LAYERS)
        drawShrapLayer (id - SHRAPNEL_DRAW_ID);
    else if (id >= TILE_LAYER_DRAW_ID && id < TILE_LAYER_DRAW_ID + MAX_TILE_LAYERS)
        drawLayerEntry (id - TILE_LAYER_DRAW_ID);
}

}

void drawGameFrameContents ()
{
    if (!gBackBuffer)
        return;
    drawInterludeBackdrop ();
    for (int i = 0; i < gDrawCount && i < MAX_THINGS; i++)
        drawListEntry (gDrawList[i].id);
    drawBossBar ();
    drawTransitionOverlay ();
    drawStatePictures ();
    drawDemoLabels ();
    drawFrameRate ();
    drawMouseCross ();
    drawHud ();
}

void drawGameFrame ()
{
    drawGameFrameContents ();
    // With no screen the back buffer has still been filled, which is all a headless run needs.
    if (!screen)
        return;
    acquire_screen ();
    // The counter stands still during a pause, so a pause on a multiple of 240 sets the palette on
    // each drawn frame.
    if (gPaletteReady == 1 && gFrameCounter % PALETTE_REFRESH_STEPS == 0)
        set_palette (gGamePalette);
    presentFrame ();
    release_screen ();
}
