#include "engine/scoring.h"

#include "common/player.h"

void (*gApplyCancelModeKillObserver) (int);

void addToScore (int64_t points)
{
    int64_t sum = static_cast<int64_t> (gScore) + points;
    if (sum < 0)
        sum = 0;
    if (sum > SCORE_CAP)
        sum = SCORE_CAP;
    gScore = static_cast<uint32_t> (sum);
}

void setRankMultiplierFromCombo ()
{
    // To come.
}

void applyScoreEvent (int, int)
{
    // To come: the pickup events.
}

void turnThingIntoItem (int, int)
{
    // To come: the falling item.
}

void reflectBullet (int)
{
    // To come: the bullet turned into a player shot.
}

void neutralizeBullet (int)
{
    // To come: the bullet stopped as a harmless spark.
}

void applyCancelModeKill (int slot)
{
    // To come: Cancel mode's part of a kill.
    if (gApplyCancelModeKillObserver)
        gApplyCancelModeKillObserver (slot);
}

void spawnScoreTag (int, int)
{
    // To come: the score tag.
}
