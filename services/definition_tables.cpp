/*
 * Loads the act, definition and track tables from the data directory into global arrays, then
 * adjusts the loaded records in memory. loadGameDefinitions drives the whole sequence: the tables
 * first, then the shrapnel colours, the player's values and the tweaks that depend on the game
 * mode. The adjustments write straight into the loaded arrays, so each has to run after the load
 * that fills its table. The player's part and the tweaks can also be called separately.
 */
#include "services/definition_tables.h"

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/settings.h"
#include "services/text_tables.h"

// Weapon sets 0 and 1 are copied from play.def records 4 and 5.
constexpr int LOADED_WEAPON_SETS = 2;

constexpr int SHRAPNEL_FIX_RECORDS = 42;   // only records 0 to 41 are remapped
constexpr int NO_SPRITE_ANGLE = 998;       // the bullet's sprite is not turned
constexpr int TEMPO_CODE_NONE = 700;
constexpr int FORMATION_KEEPS_ANGLE = 956;

// Colours of the shrapnel records of colour class 1, moved to their close
// neighbours in the palette.
static int fixedShrapnelColour (int colour)
{
    // None of the returned replacements is itself a case here, so running the remap again over the
    // same records changes nothing.
    switch (colour)
    {
    case 4:
        return 6;
    case 12:
    case 40:
        return 42;
    case 112:
        return 114;
    case 252:
        return 244;
    default:
        return colour;
    }
}

static void fixShrapnelColours ()
{
    for (int record = 0; record < SHRAPNEL_FIX_RECORDS; record++)
    {
        ShrapDef *shrap = &gShrapDefs[record];
        if (shrap->colourFixClass != 1)
            continue;
        for (int &colour : shrap->colours)
            colour = fixedShrapnelColour (colour);
    }
}

// A play.def value given in hundredths.
static float hundredths (int32_t value)
{
    // For example, 250 in the file becomes 2.5.
    return (float) (value * 0.01);
}

static void copyWeaponSlot (WeaponSlot *slot, const PlayDef *def)
{
    slot->shotType = def->words[1];
    slot->damage = hundredths (def->words[3]);
    // Unlike the damage, the interval is taken over unscaled, as a whole number.
    slot->interval = def->words[4];
}

void loadPlayerDefinitions ()
{
    loadActTable ("data/play.act", gPlayerActs, MAX_PLAYER_ACTS, gPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
    loadDefTable ("data/play.def", gPlayDefs, MAX_PLAY_DEFS);

    // In records 1 to 3 a word's meaning depends on its position alone: record 1 holds types,
    // record 2 acts, record 3 shot damages and an interval. The positions have gaps and jumps,
    // such as words 4, 19 and 7 for the item types, so they can't be replaced by a running index.
    const int32_t *types = gPlayDefs[1].words;
    gMainShotTypeA = types[0];
    gMainShotTypeB = types[1];
    gFanShotType = types[2];
    gPlayerShotType = types[3];
    gItemTypes[0] = types[4];
    gItemTypes[1] = types[19];
    gItemTypes[2] = types[7];

    const int32_t *acts = gPlayDefs[2].words;
    gPlayerIdleAct = acts[0];
    gPlayerBankLeftAct = acts[1];
    gPlayerBankRightAct = acts[2];
    gPlayerUnbankLeftAct = acts[3];
    gPlayerUnbankRightAct = acts[4];

    const int32_t *shots = gPlayDefs[3].words;
    gMainShotDamageA = hundredths (shots[0]);
    gMainShotInterval = shots[1];
    gFanShotDamage = hundredths (shots[2]);
    gReflectShotDamage = hundredths (shots[4]);
    gMainShotDamageB = hundredths (shots[5]);

    for (int set = 0; set < LOADED_WEAPON_SETS; set++)
        copyWeaponSlot (&gWeaponSlots[set], &gPlayDefs[4 + set]);
}

// Massacre's faster, harder-hitting weapons. Only the sets reloaded from the
// table above are changed, so the change never builds up over stage starts.
static void strengthenWeaponSet (int set)
{
    if (set < 0 || set >= LOADED_WEAPON_SETS)
        return;
    WeaponSlot *slot = &gWeaponSlots[set];
    // Multiplying before the integer division matters, since 2 / 3 alone would be 0. An interval
    // of 10 becomes 20 / 3, which is 6.
    slot->interval = slot->interval * 2 / 3;
    slot->damage = (float) (slot->damage * 1.25);
}

struct HpReduction
{
    int type;
    int32_t value;
};

// These values replace the loaded ones rather than adding to them. No type appears twice, and 42
// and 131 are absent, so the values set for Cancel and Doom are not overwritten.
static const HpReduction FIXED_HP_REDUCTIONS[] = {
    {2, -3}, {3, -3}, {41, -1}, {46, 1}, {47, 1}, {48, 1}, {103, 1},
    {105, -5}, {109, -4}, {134, -4}, {166, -4}, {114, -6}, {168, -6},
};

// Shot records whose authored values the game replaces with its own.
static void rewriteFixedShots ()
{
    // Only the fields assigned below change; the other fields of these records keep their loaded
    // values.
    static const int formation952Shots[] = {324, 326, 327, 328, 329};
    for (int record : formation952Shots)
    {
        ShotDef *shot = &gShotDefs[record];
        shot->anchorX = 0;
        shot->anchorY = 0;
        shot->speedCode = 55;
        shot->angleStep = 60;
        shot->count = 4;
        shot->soundCode = 16;
        shot->angleDrift = -1;
        shot->formation = 952;
    }

    // Record 325 lies inside the run above but is set apart by its speed code, spin, act override
    // and formation.
    ShotDef *turning = &gShotDefs[325];
    turning->anchorX = 0;
    turning->anchorY = 0;
    turning->speedCode = 60;
    turning->angleStep = 60;
    turning->count = 4;
    turning->spin = 24;
    turning->actOverride = -586;
    turning->soundCode = 16;
    turning->angleDrift = -1;
    turning->formation = 917;

    // No sound code is set for these three, so they keep the loaded one.
    static const int anchoredShots[] = {351, 352, 353};
    for (int record : anchoredShots)
    {
        ShotDef *shot = &gShotDefs[record];
        shot->anchorX = 400;
        shot->anchorY = 300;
        shot->speedCode = 45;
        shot->angleStep = 120;
        shot->count = 2;
        shot->angleDrift = 1;
        shot->formation = 952;
    }

    static const int spin48Shots[] = {1052, 1053, 1054, 1484, 1485, 1486};
    for (int record : spin48Shots)
        gShotDefs[record].spin = 48;

    gShotDefs[929].actOverride = -35;
}

// Massacre scales the weapon slots in place, so loadPlayerDefinitions has to run before each call.
// Without it an interval of 9 would drop to 6 and then to 4.
void applyDefinitionTweaks ()
{
    for (ShotDef &shot : gShotDefs)
    {
        if (shot.tempoCode == TEMPO_CODE_NONE)
            shot.tempoCode = 0;
        // Marks a shot as unturned only if it has no sprite angle, no positive lifetime or move
        // code, and a formation other than 956. This runs before rewriteFixedShots, so on a fresh
        // load it tests the formations from the file.
        if (shot.spriteAngle == 0 && shot.lifetimeCode <= 0 && shot.moveCode <= 0
            && shot.formation != FORMATION_KEEPS_ANGLE)
            shot.spriteAngle = NO_SPRITE_ANGLE;
    }

    if (gGameMode == GAME_MODE_MASSACRE)
    {
        strengthenWeaponSet (gWeaponSetA);
        // Both sets naming one slot strengthen it once.
        if (gWeaponSetB != gWeaponSetA)
            strengthenWeaponSet (gWeaponSetB);
    }
    else if (gGameMode == GAME_MODE_CANCEL || gGameMode == GAME_MODE_DOOM)
    {
        // Modes other than Cancel and Doom leave these two types untouched here.
        gTdefs[42].hpReduction = -300;
        gTdefs[131].hpReduction = -300;
    }

    for (const HpReduction &entry : FIXED_HP_REDUCTIONS)
        gTdefs[entry.type].hpReduction = entry.value;

    rewriteFixedShots ();
}

void loadGameDefinitions ()
{
    loadActTable ("data/main.act", gActs, MAX_ACTS, gThingSprites, MAX_SPRITE_SLOTS, ACT_FRAMES_ARE_SPRITE_IDS);

    // Types past the end of the tables start nothing.
    for (int type = 0; type < MAX_TDEFS; type++)
    {
        // Must come before the two loads below, or it would wipe the values they read.
        gTdefs[type].defaultAct = 0;
        gTacts[type].spawnAct = 0;
    }

    loadDefTable ("data/tdef.def", gTdefs, MAX_TDEFS);
    loadDefTable ("data/tact.def", gTacts, MAX_TDEFS);
    loadDefTable ("data/shot.def", gShotDefs, MAX_SHOT_DEFS);
    loadDefTable ("data/move.def", gMoveDefs, MAX_MOVE_DEFS);
    loadDefTable ("data/circle.def", gCircleDefs, MAX_CIRCLE_DEFS);
    loadDefTable ("data/exp.def", gExpDefs, MAX_EXP_DEFS);
    loadDefTable ("data/link.def", gLinkDefs, MAX_LINK_DEFS);
    loadDefTable ("data/shrap.def", gShrapDefs, MAX_SHRAP_DEFS);
    loadTrackTable ("data/tracks.dat", gTrackInfo, MAX_TRACKS);

    // The colour fix needs shrap.def in place, and the tweaks need both the shot records and the
    // weapon slots that loadPlayerDefinitions fills.
    fixShrapnelColours ();
    loadPlayerDefinitions ();
    applyDefinitionTweaks ();
}
