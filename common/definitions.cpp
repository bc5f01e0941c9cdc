/*
 * Holds the definition tables as static storage, so a record that nothing has filled reads as all
 * zeros.
 */
#include "common/definitions.h"

Act gActs[MAX_ACTS];
Act gPlayerActs[MAX_PLAYER_ACTS];
Tdef gTdefs[MAX_TDEFS];
Tact gTacts[MAX_TDEFS];
ShotDef gShotDefs[MAX_SHOT_DEFS];
MoveDef gMoveDefs[MAX_MOVE_DEFS];
CircleDef gCircleDefs[MAX_CIRCLE_DEFS];
ExpDef gExpDefs[MAX_EXP_DEFS];
LinkDef gLinkDefs[MAX_LINK_DEFS];
ShrapDef gShrapDefs[MAX_SHRAP_DEFS];
PlayDef gPlayDefs[MAX_PLAY_DEFS];
TrackInfo gTrackInfo[MAX_TRACKS];
