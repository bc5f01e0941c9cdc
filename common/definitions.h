// Definition records read from the archive's text tables, and their tables.
//
// Floating point, everywhere in the game: fields the records hold as 32-bit
// floats are `float`; arithmetic is written as C evaluates it, so a double
// constant promotes the expression to double and the result is stored back as
// float. Builds use no fast-math and no contraction, so every build computes
// the same values and recorded demos replay the same.
#pragma once

#include <cstdint>

// Animation record of "data/main.act" and "data/play.act" (76 bytes).
struct Act
{
    int32_t frame;       // sprite slot (main.act) or picture slot (play.act)
    int32_t length;      // ticks the act lasts; 666 holds
    int32_t nextAct;
    int32_t boxX1;       // hit box, picture offset applied
    int32_t boxY1;
    int32_t boxX2;
    int32_t boxY2;
    int32_t mirrorX1;    // picture width - boxX2
    int32_t mirrorX2;    // picture width - boxX1
    int32_t boxWidth;
    int32_t boxHeight;
    int16_t command;
    int16_t param1;
    int16_t param2;
    int16_t param3;
    int16_t param4;
    int16_t param5;
    int32_t offsetX;
    int32_t offsetY;
    int32_t halfWidth;
    int32_t halfHeight;
    int32_t move;
};
static_assert (sizeof (Act) == 76);

// One music track of "data/tracks.dat" (160 bytes).
struct TrackInfo
{
    char file[32];
    char title[64];
    char composer[64];
};
static_assert (sizeof (TrackInfo) == 160);

// Per-type definition, "data/tdef.def". Words not named are not read.
struct Tdef
{
    int32_t defaultAct;         // 0
    int32_t damageLink;         // 1
    int32_t collisionClass;     // 2
    int32_t playerDamage;       // 3
    int32_t bossClass;          // 4
    int32_t birthLink;          // 5
    int32_t depth;              // 6
    int32_t flickerClass;       // 7
    int32_t castsShadow;        // 8
    int32_t renderMode;         // 9
    int32_t killScore;          // 10
    int32_t linkRole;           // 11
    int32_t keepShadowWhenDying; // 12
    int32_t hittable;           // 13
    int32_t unused14;
    int32_t inert;              // 15
    int32_t hpReduction;        // 16
    int32_t drawDepthBias;      // 17
    int32_t scrollDrift;        // 18
    int32_t fallsWhenDying;     // 19
    int32_t linkCircle;         // 20
    int32_t unused21;
    int32_t unused22;
    int32_t notCounted;         // 23
    int32_t unused24;
    int32_t unused25;
    int32_t unused26;
    int32_t proximityOnce;      // 27
    int32_t pickupEvent;        // 28
    int32_t enemyBullet;        // 29
    int32_t strictCull;         // 30
    int32_t boundsMode;         // 31
};

// Per-type reactions and deaths, "data/tact.def".
struct Tact
{
    int32_t spawnAct;           // 0
    int32_t deathExplosion2;    // 1
    int32_t damageMove;         // 2
    int32_t fireClass;          // 3
    int32_t deathExplosion;     // 4
    int32_t destroyExplosion;   // 5
    int32_t unused6;
    int32_t unused7;
    int32_t unused8;
    int32_t deathAct;           // 9
    int32_t unused10;
    int32_t deathShrapnel;      // 11
    int32_t deathSound;         // 12
    int32_t unused13;
    int32_t unused14;
    int32_t terrainExplosion;   // 15
    int32_t unused16;
    int32_t unused17;
    int32_t unused18;
    int32_t linkAnchorX;        // 19
    int32_t linkAnchorY;        // 20
    int32_t fireCeilingY;       // 21
    int32_t unused22;
    int32_t unused23;
    int32_t firingAct;          // 24
    int32_t hitAct;             // 25
    int32_t hitSound;           // 26
    int32_t unused27;
    int32_t unused28;
    int32_t hitMove;            // 29
    int32_t deathMove;          // 30
    int32_t deathCircle;        // 31
};

// Bullet pattern, "data/shot.def".
struct ShotDef
{
    int32_t thingType;      // 0
    int32_t fireDelay;      // 1
    int32_t nextShot;       // 2
    int32_t anchorX;        // 3
    int32_t anchorY;        // 4
    int32_t tempoCode;      // 5
    int32_t accelX;         // 6
    int32_t accelY;         // 7
    int32_t triggerGroup;   // 8
    int32_t speedCode;      // 9
    int32_t fireCondition;  // 10
    int32_t offsetX;        // 11
    int32_t offsetY;        // 12
    int32_t aimMode;        // 13
    int32_t baseAngle;      // 14
    int32_t circleCode;     // 15
    int32_t repeatCount;    // 16
    int32_t speedStep;      // 17
    int32_t angleStep;      // 18
    int32_t count;          // 19
    int32_t spriteAngle;    // 20
    int32_t offsetTurn;     // 21
    int32_t spin;           // 22
    int32_t actOverride;    // 23
    int32_t soundCode;      // 24
    int32_t moveCode;       // 25
    int32_t lifetimeCode;   // 26
    int32_t chainShot;      // 27
    int32_t angleDrift;     // 28
    int32_t speedDrift;     // 29
    int32_t shrapCode;      // 30
    int32_t formation;      // 31
};

// Move script record, "data/move.def".
struct MoveDef
{
    int32_t link;            // 0
    int32_t duration;        // 1
    int32_t nextMove;        // 2
    int32_t velX;            // 3
    int32_t velY;            // 4
    int32_t velZ;            // 5
    int32_t angle;           // 6
    int32_t spin;            // 7
    int32_t velXSpread;      // 8
    int32_t velYSpread;      // 9
    int32_t velZSpread;      // 10
    int32_t accelX;          // 11
    int32_t accelY;          // 12
    int32_t accelZ;          // 13
    int32_t spinAccel;       // 14
    int32_t fineScale;       // 15
    int32_t jumpX;           // 16
    int32_t jumpY;           // 17
    int32_t jumpZ;           // 18
    int32_t maxSpeed;        // 19
    int32_t circle;          // 20
    int32_t rotatedVelocity; // 21
    int32_t groupLink;       // 22
    int32_t shrapnel;        // 23
    int32_t explosion;       // 24
    int32_t keepTimer;       // 25
    int32_t newCycleShot;    // 26
    int32_t act;             // 27
    int32_t scrollOrNext;    // 28
    int32_t mode;            // 29
    int32_t targetCode;      // 30
    int32_t groupCommand;    // 31
};

// Circle record, "data/circle.def".
struct CircleDef
{
    int32_t x;            // 0
    int32_t y;            // 1
    int32_t haloColour;   // 2
    int32_t coreColour;   // 3
    int32_t size;         // 4
    int32_t timer;        // 5
    int32_t flicker;      // 6
    int32_t layer;        // 7
    int32_t sizeStep;     // 8
    int32_t next;         // 9
    int32_t kind;         // 10
    int32_t lineAngle;    // 11
    int32_t lineSpin;     // 12
    int32_t translucent;  // 13
    int32_t unused[18];
};

// Explosion record, "data/exp.def".
struct ExpDef
{
    int32_t offsetX;         // 0
    int32_t offsetY;         // 1
    int32_t offsetZ;         // 2
    int32_t areaWidth;       // 3
    int32_t areaHeight;      // 4
    int32_t areaDepth;       // 5
    int32_t dx;              // 6
    int32_t dy;              // 7
    int32_t dz;              // 8
    int32_t dxSpread;        // 9
    int32_t dySpread;        // 10
    int32_t dzSpread;        // 11
    int32_t angle;           // 12
    int32_t spin;            // 13
    int32_t spinSpread;      // 14
    int32_t thingType;       // 15
    int32_t count;           // 16
    int32_t delay;           // 17
    int32_t thinOrJitter;    // 18
    int32_t velocityMode;    // 19
    int32_t attach;          // 20
    int32_t next;            // 21
    int32_t shrapnel;        // 22
    int32_t alternative;     // 23
    int32_t detailScaled;    // 24
    int32_t act;             // 25
    int32_t move;            // 26
    int32_t circleOrShake;   // 27
    int32_t rotationStep;    // 28
    int32_t gravity;         // 29
    int32_t hpOrSound;       // 30
    int32_t lifetimeOrGroup; // 31
};

// Codes of ExpDef.offsetX and offsetY, then of offsetZ.
constexpr int EXP_OFFSET_CENTRED = 888;     // centred on the source
constexpr int EXP_OFFSET_IN_HIT_BOX = 999;  // anywhere in the source's hit box (a delayed record centres it)
constexpr int EXP_OFFSET_AT_DEPTH_0 = 888;  // at depth 0

// Link record, "data/link.def".
struct LinkDef
{
    int32_t offsetX;              // 0
    int32_t offsetY;              // 1
    int32_t offsetZ;              // 2
    int32_t dx;                   // 3
    int32_t dy;                   // 4
    int32_t offsetRotation;       // 5
    int32_t dxAdd;                // 6
    int32_t dyAdd;                // 7
    int32_t condition;            // 8
    int32_t angle;                // 9
    int32_t spin;                 // 10
    int32_t act;                  // 11
    int32_t thingType;            // 12
    int32_t paramOrLifetime;      // 13
    int32_t hitPoints;            // 14
    int32_t move;                 // 15
    int32_t deathEvent;           // 16
    int32_t parentDiesWithChild;  // 17
    int32_t count;                // 18
    int32_t cycleShot;            // 19
    int32_t cyclePause;           // 20
    int32_t fireDelay;            // 21
    int32_t next;                 // 22
    int32_t rotationMode;         // 23
    int32_t spreadX;              // 24
    int32_t spreadY;              // 25
    int32_t spreadZ;              // 26
    int32_t actJitter;            // 27
    int32_t linkMode;             // 28
    int32_t group;                // 29
    int32_t spacingY;             // 30
    int32_t spacingZ;             // 31
};

// Shrapnel record, "data/shrap.def".
struct ShrapDef
{
    int32_t dxRange;          // 0
    int32_t dxBase;           // 1
    int32_t dyRange;          // 2
    int32_t dyBase;           // 3
    int32_t dzRange;          // 4
    int32_t dzBase;           // 5
    int32_t gravity;          // 6
    int32_t colours[4];       // 7 to 10
    int32_t shapeRange;       // 11
    int32_t lifeRange;        // 12
    int32_t lifeBase;         // 13
    int32_t scrollY;          // 14
    int32_t inheritVelocity;  // 15
    int32_t count;            // 16
    int32_t colourPeriod;     // 17
    int32_t sparkle;          // 18
    int32_t next;             // 19
    int32_t rotate;           // 20
    int32_t layer;            // 21
    int32_t posX;             // 22
    int32_t posY;             // 23
    int32_t glowRange;        // 24
    int32_t glowColour;       // 25
    int32_t glowRadius;       // 26
    int32_t colourFixClass;   // 27: 1 remaps the colours at load
    int32_t unused[4];
};

// Player and per-level parameters, "data/play.def": read by record and word.
struct PlayDef
{
    int32_t words[32];
};

// The record of gPlayDefs that moves dropped and cancelled items, and its words.
constexpr int PLAY_DEF_ITEMS = 1;
constexpr int ITEM_ATTRACT_MOVE_WORD = 15;   // the move started near the player
constexpr int ITEM_ATTRACT_BOX_WORD = 16;
constexpr int ITEM_MAX_SPEED_WORD = 17;      // tenths
constexpr int ITEM_GRAVITY_WORD = 18;        // hundredths
constexpr int ITEM_ACT_WORD = 20;

static_assert (sizeof (Tdef) == 128 && sizeof (Tact) == 128 && sizeof (ShotDef) == 128);
static_assert (sizeof (MoveDef) == 128 && sizeof (CircleDef) == 128 && sizeof (ExpDef) == 128);
static_assert (sizeof (LinkDef) == 128 && sizeof (ShrapDef) == 128 && sizeof (PlayDef) == 128);

constexpr int MAX_ACTS = 1024;
constexpr int MAX_PLAYER_ACTS = 16;
constexpr int MAX_TDEFS = 512;
constexpr int MAX_SHOT_DEFS = 1600;
constexpr int MAX_MOVE_DEFS = 256;
constexpr int MAX_CIRCLE_DEFS = 128;
constexpr int MAX_EXP_DEFS = 256;
constexpr int MAX_LINK_DEFS = 256;
constexpr int MAX_SHRAP_DEFS = 128;
constexpr int MAX_TRACKS = 48;
// Records 6 + level are read for every level 0 to 25, so the table holds 32.
constexpr int MAX_PLAY_DEFS = 32;

extern Act gActs[MAX_ACTS];
// The acts a thing can be in; 0 names none.
inline bool actInRange (int act)
{
    return act >= 1 && act < MAX_ACTS;
}
extern Act gPlayerActs[MAX_PLAYER_ACTS];
extern Tdef gTdefs[MAX_TDEFS];
extern Tact gTacts[MAX_TDEFS];
extern ShotDef gShotDefs[MAX_SHOT_DEFS];
extern MoveDef gMoveDefs[MAX_MOVE_DEFS];
extern CircleDef gCircleDefs[MAX_CIRCLE_DEFS];
extern ExpDef gExpDefs[MAX_EXP_DEFS];
// Record 0 is never used.
inline bool expDefInRange (int record)
{
    return record >= 1 && record < MAX_EXP_DEFS;
}
extern LinkDef gLinkDefs[MAX_LINK_DEFS];
extern ShrapDef gShrapDefs[MAX_SHRAP_DEFS];
extern PlayDef gPlayDefs[MAX_PLAY_DEFS];
extern TrackInfo gTrackInfo[MAX_TRACKS];
