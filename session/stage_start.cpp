/*
 * Brings the game from whatever ran before to the start of a level, all through startLevel. It
 * frees the old backgrounds, loads the new look, resets the tables and the stage, player and mode
 * globals, then loads the level's files and starts the logic timer. The order counts: the
 * description must be read before loadLevelFiles, which picks the music format from the kind it
 * sets, and the boss-rush values must come after the setters that would overwrite them. A level
 * number outside the range is a fatal error.
 */
#include "session/stage_start.h"

#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/file_errors.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/event_queue.h"
#include "services/archive.h"
#include "services/definition_tables.h"
#include "services/fatal_errors.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/random_table.h"
#include "services/saturate.h"
#include "services/screen_modes.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/text_tables.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "session/map_layers.h"
#include "session/player.h"

namespace {

constexpr int LEVEL_PATH_SIZE = 96;
constexpr int LEVEL_NAME_SIZE = 16;

// The menu backgrounds and the level backgrounds.
const int LEVEL_PICTURE_SLOTS[] = { 16, 19, 20, 21, 22, 26, 27, 28, 29, 30, 31 };

struct LevelPicture
{
    int slot;
    const char *path;
};

constexpr int BONUS_BG1_SLOT = 22;
constexpr int BONUS_BG2_SLOT = 26;
constexpr int EFFECT_BG1_SLOT = 27;
constexpr int EFFECT_BG2_SLOT = 28;
constexpr int EFFECT_BG3_SLOT = 29;

const char *const BONUS_BG1 = "png/tile/bonus_bg1.png";
const char *const BONUS_BG2 = "png/tile/bonus_bg2.png";

struct LevelLook
{
    const char *sidebar;
    LevelPicture pictures[2];
};

// Indexed by level number, 0 to 10; levels 11 to 25 take LATER_LEVEL_SIDEBAR and load no
// background. Picture entries left out are zeroed, and their null path tells loadLevelLook to skip
// them.
const LevelLook LEVEL_LOOKS[] = {
    { "png/system/sidebar_tech8.png", { { BONUS_BG1_SLOT, BONUS_BG1 } } },
    { "png/system/sidebar_jungle1.png", { { BONUS_BG2_SLOT, BONUS_BG2 } } },
    { "png/system/sidebar_hell2.png",
      { { BONUS_BG1_SLOT, BONUS_BG1 }, { EFFECT_BG1_SLOT, "png/tile/effect_bg1.png" } } },
    { "png/system/sidebar_void1.png", { { BONUS_BG2_SLOT, BONUS_BG2 } } },
    { "png/system/sidebar_tech2.png", { { EFFECT_BG2_SLOT, "png/tile/effect_bg2.png" } } },
    { "png/system/sidebar_tech4.png", {} },
    { "png/system/sidebar_tech7.png", {} },
    { "png/system/sidebar_core1.png", { { EFFECT_BG3_SLOT, "png/tile/effect_bg3.png" } } },
    { "png/system/sidebar_organic2.png", {} },
    { "png/system/sidebar_crystal1.png", {} },
    { "png/system/sidebar_tech5.png", {} },
};
const char *const LATER_LEVEL_SIDEBAR = "png/system/sidebar_menu1.png";
constexpr int LEVEL_LOOK_COUNT = (int) (sizeof LEVEL_LOOKS / sizeof LEVEL_LOOKS[0]);

constexpr int LOUDER_LEVEL = 10;
constexpr int QUIETER_LEVEL = 1;
constexpr int LOUDER_BY = 64;
constexpr int QUIETER_BY = 24;
constexpr int LAST_EARLY_LEVEL = 3;
constexpr int COMBO_TIMES_TEN_LEVEL = 9;
constexpr int START_ANIMATION = 1;
constexpr float BOSS_RUSH_SCROLL = 64.0f;

void freeLevelPictures ()
{
    for (int slot : LEVEL_PICTURE_SLOTS)
    {
        if (gPictures[slot])
            destroy_bitmap (gPictures[slot]);
        // The next level may load nothing into this slot, so the pointer must not be left on a
        // destroyed bitmap.
        gPictures[slot] = nullptr;
    }
}

// A picture that cannot be decoded ends in a file error, which is why the caller stores the result
// unchecked.
BITMAP *loadLevelPicture (const char *path)
{
    BITMAP *picture = loadImageObject (makeObjectName (path));
    if (!picture)
        exitWithFileError (FILE_ERROR_NOT_DECODED, makeObjectName (path));
    return picture;
}

void loadLevelLook (int level)
{
    if (level >= LEVEL_LOOK_COUNT)
    {
        loadSidebarImage (LATER_LEVEL_SIDEBAR);
        return;
    }
    const LevelLook &look = LEVEL_LOOKS[level];
    loadSidebarImage (look.sidebar);
    for (const LevelPicture &picture : look.pictures)
        if (picture.path)
            gPictures[picture.slot] = loadLevelPicture (picture.path);
}

void resetStageTables ()
{
    // Free records are cleared whole, so that a stage starts from the same
    // tables whatever game ran before it (a demo replays the same after any).
    for (Thing &thing : gThings)
    {
        memset (&thing, 0, sizeof thing);
        thing.state = -1;
        // Zero, as left by the memset, would name circle 0, one of the ship's own, so empty slots
        // are marked with -1.
        for (int32_t &circle : thing.circles)
            circle = -1;
    }
    memset (gThingBusy, 0, sizeof gThingBusy);
    releaseTileLayers ();
    clearDelayedEvents ();
    for (ShrapnelParticle &particle : gShrapnel)
    {
        memset (&particle, 0, sizeof particle);
        particle.shape = SHRAPNEL_FREE;
    }
    // The first PLAYER_CIRCLES entries belong to the ship and are carried over from level to
    // level.
    for (int circle = PLAYER_CIRCLES; circle < MAX_CIRCLES; circle++)
    {
        memset (&gCircles[circle], 0, sizeof gCircles[circle]);
        gCircles[circle].timer = CIRCLE_TIMER_FREE;
    }
    // raiseShield refuses to act until ring 0 is free, so a ring left from the last level would
    // block it.
    for (BlastRing &ring : gBlastRings)
        ring = BlastRing { BLAST_RING_FREE, 0, 0 };
    clearSoundCooldowns ();
    for (SAMPLE *sample : gSamples)
        if (sample)
            stop_sample (sample);
    memset (gCycleVars, 0, sizeof gCycleVars);
    // The latched aim point, like the other firing state, starts each stage
    // afresh: a game recorded after another must replay the same.
    gLatchedPlayerX = 0;
    gLatchedPlayerY = 0;
    loadRandomTable ();
}

void setStageValues (int level)
{
    gShake = 0;
    gThingHighWater = MAX_THINGS - 1;
    gShrapnelHighWater = MAX_SHRAPNEL - 1;
    gTransition = TRANSITION_START;
    gPaused = 0;
    gFrameCounter = 0;
    gFrameParity = 0;
    gFrameOffThird = 0;
    gFpsSpanSteps = 0;
    gTransitionType = TRANSITION_STAGE_START;
    gCameraX = 60;
    gBossThing = -1;
    gSpawnPaused = 0;
    gSpawnCounter = 1;
    gFinalEndState = 0;
    gLayerBlend = 0;
    gTileSwapFrom = -1;
    gTileSwapTo = -1;
    gLevelId = level;

    // The offset goes into the call and not into gMusicVolume, so this function never adds it on
    // top of an earlier one.
    if (level == LOUDER_LEVEL)
        setMusicVolume (gMusicVolume + LOUDER_BY);
    else if (level == QUIETER_LEVEL)
        setMusicVolume (gMusicVolume - QUIETER_BY);
    else
        setMusicVolume (gMusicVolume);
}

void setStagePlayer ()
{
    gPlayerX = 188;
    gPlayerY = 256;
    gPlayerZ = 0;
    gPlayerDepthSpeed = 0;
    gPlayerDepthTarget = 0;
    gPlayerDepthRate = 0;
    gPlayerState = 0;
    gLevelState = 0;
    // A ship destroyed as the last closing transition ran out starts whole, as
    // a respawn does: else the first step destroys it again and costs a life.
    if (gPlayerArmour <= 0)
        gPlayerArmour = PLAYER_FULL_ARMOUR;
    gPlayerBlink = 0;
    gPerfectBroken = 0;
    // The whole fire state starts afresh, so no game carries the last one's into a recorded demo.
    gFireHoldCount = gFireCountdown = gAutofireLatch = gWeaponDelay = 0;
    // Shot type and interval stay as they are; just the timing and the swing start again.
    for (WeaponSlot &slot : gWeaponSlots)
    {
        slot.cooldown = 0;
        slot.swingDirection = 0;
        slot.swingAngle = 0;
    }
    gShieldLatch = 0;
    gScrollSpeed = 0;
    gScrollTarget = 0;
    gScrollRate = 0;
    gBankCounter = 0;
    gChainTimer = 0;
    gInterlude = 0;
    gHoldFire = 0;
    gGrazeGauge = 0;
    gGrazeCount = 0;
    gOverdriveTimer = 0;
    gHitboxColourCycle = 0;
    // Wide sums: a skill from a damaged demo header overflows an int.
    gGrazeGaugeMax = clampToInt (180 * ((int64_t) gSkill + 1));
}

// The starting combo is set first, then replaced by the mode, then multiplied, so the zero of
// Massacre, Rank and Doom stays zero on level 9. At skill 2 an ordinary stage starts with 500 * 3
// = 1500, or 15000 on level 9. A boss rush sets its combo on the first stage and carries it
// through the later ones.
void setModeValues (int level)
{
    if (!gBossRush)
        gCombo = clampToInt (500 * ((int64_t) gSkill + 1));
    else if (gStageIndex == 0)
        gCombo = clampToInt (1000 * (int64_t) gSkill);
    gEarlyLevel = level <= LAST_EARLY_LEVEL;
    // Only Rank reads it; cleared so no game carries the last one's into the logic hash.
    gRankMultiplier = 0;
    if (gGameMode == GAME_MODE_MASSACRE)
        gCombo = 0;
    else if (gGameMode == GAME_MODE_RANK)
    {
        gShieldStock = 2;
        gCombo = 0;
        gRankMultiplier = 0.5f;
    }
    else if (gGameMode == GAME_MODE_DOOM)
    {
        gShieldStock = 1;
        gCombo = 0;
    }
    if (level == COMBO_TIMES_TEN_LEVEL)
        gCombo = clampToInt ((int64_t) gCombo * 10);
    gEnemiesSpawned = 0;
    gEnemiesDestroyed = 0;
    gThingsChanged = 1;
    startPlayerAnimation (START_ANIMATION);
}

void readDescription (const char *path)
{
    FILE *stream = openTextObject (makeObjectName (path));
    readStageDescriptionStream (stream);
    fclose (stream);
}

// The name fills both places in the format: "level/%s/%sspr.dat" with levelA gives
// level/levelA/levelAspr.dat. Longer results are cut to LEVEL_PATH_SIZE.
void levelPath (char *out, const char *format, const char *name)
{
    snprintf (out, LEVEL_PATH_SIZE, format, name, name);
}

// The list loaders look objects up by their bare names.
void levelObject (char *out, const char *format, const char *name)
{
    char path[LEVEL_PATH_SIZE];
    levelPath (path, format, name);
    snprintf (out, LEVEL_PATH_SIZE, "%s", makeObjectName (path));
}

void loadLevelFiles (const char *name, int level)
{
    char path[LEVEL_PATH_SIZE];

    showProgressText ("Loading sprites ... ");
    // Slots below gGlobalSpriteCount hold the sprites shared by all levels; the level's own are
    // released and loaded from there up.
    releaseSpriteSlots (gGlobalSpriteCount);
    levelObject (path, "level/%s/%sspr.dat", name);
    loadSpriteList (path, gGlobalSpriteCount);

    color_map = &gTransMap128;
    showProgressText ("Loading tiles ...   ");
    clearTileRows ();
    levelObject (path, "level/%s/%stile.dat", name);
    loadTileList (path);

    loadGameDefinitions ();

    showProgressText ("Loading level ...   ");
    // A script shorter than the last level's would otherwise leave old rows standing behind its
    // own.
    memset (gScriptEntries, 0, sizeof gScriptEntries);
    levelPath (path, "level/%s/%sscr.dat", name);
    loadDefTable (path, gScriptEntries, MAX_SCRIPT_ROWS);
    for (int layer = 0; layer < MAX_MAP_LAYER_FILES; layer++)
    {
        snprintf (path, sizeof path, "level/%s/%smap%i.dat", name, name, layer);
        // A result of 0 means the object was found. A level may have fewer than eight layers, and
        // the gaps are passed over.
        if (mainHasObject (makeObjectName (path)) == 0)
            loadMapLayer (layer, path);
    }

    showProgressText ("Loading sounds ...  ");
    loadSoundList ("sound.dat", level + 1);

    showProgressText ("Loading music ...   ");
    const char *format = "mod/%s.xm";
    if (gLevelMusicType == MUSIC_KIND_IT)
    {
        format = "mod/%s.it";
        // The kind is used up here even in a boss rush, where playMusic is not called.
        gLevelMusicType = 0;
    }
    snprintf (path, sizeof path, format, name);
    if (!gBossRush)
        playMusic (path);
}

}

// For "Base[0,1" the title becomes "Base", the 0 and the comma are skipped, and the music kind is
// 1. Text without a '[' is all title and leaves the kind at 0, as does a stream that ends before
// the last digit.
void readStageDescriptionStream (FILE *stream)
{
    gStageTitle[0] = 0;
    gLevelMusicType = 0;
    int length = 0;
    int c;
    // Characters beyond the title's room are still read, so that the stream reaches the '['
    // however long the title is.
    while ((c = fgetc (stream)) != EOF && c != '[')
        if (length < STAGE_TITLE_SIZE - 1)
            gStageTitle[length++] = (char) c;
    gStageTitle[length] = 0;
    if (c != '[')
        return;
    fgetc (stream);
    fgetc (stream);
    c = fgetc (stream);
    if (c != EOF)
        gLevelMusicType = c - '0';
}

// Level 25 gives "levelZ", the last letter, so the level must already be in range.
void levelDirectoryName (int level, char *out, int size)
{
    snprintf (out, (size_t) size, "level%c", 'A' + level);
}

void startLevel (int level)
{
    freeLevelPictures ();
    clearPlayFrame ();
    if (gBackBuffer)
        clear_to_color (gBackBuffer, 0);

    // Checked before loadLevelLook, which tests only the upper end before it indexes LEVEL_LOOKS.
    if (level < FIRST_LEVEL || level > LAST_LEVEL)
        exitWithError (ERROR_INVALID_LEVEL, level);
    char name[LEVEL_NAME_SIZE];
    levelDirectoryName (level, name, sizeof name);
    loadLevelLook (level);

    showProgressText ("Setting up ...      ");
    resetStageTables ();
    setStageValues (level);
    setStagePlayer ();
    setModeValues (level);

    char path[LEVEL_PATH_SIZE];
    levelPath (path, "level/%s/%sdesc.dat", name);
    readDescription (path);

    loadLevelFiles (name, level);

    loadGamePalette ();

    gBossRushStart = 0;
    if (gBossRush)
    {
        gBossRushStart = 1;
        gSpawnPaused = 1;
        // Speed and target are set alike, so the scroll has no other value to move towards.
        // setStagePlayer has already zeroed both.
        gScrollSpeed = BOSS_RUSH_SCROLL;
        gScrollTarget = BOSS_RUSH_SCROLL;
    }

    // Left until the files are loaded, so that the level's timer does not start in the middle of
    // loading.
    installLogicTimer (gFps);
    gInstalledRate = gFps;
}
