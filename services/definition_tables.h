// Loading every definition table, with the fix-ups applied after loading.
#pragma once

void loadGameDefinitions ();
void loadPlayerDefinitions ();
void applyDefinitionTweaks ();
