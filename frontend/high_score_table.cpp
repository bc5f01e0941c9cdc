#include "frontend/high_score_table.h"

#include "frontend/return_router.h"

ScreenRequest showHighScores (int)
{
    // To come: the table and the initials entry; for now the main menu.
    return returnToMenu ();
}
