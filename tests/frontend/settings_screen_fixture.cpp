/*
 * Lets tests step the settings screens against known defaults while sounds and mode changes are
 * caught by recording hooks. The constructor saves the global settings and bindings before
 * resetting them, then swaps in the sample font and the hooks; the destructor puts everything
 * back. The hooks are plain functions without an object, so they write to static lists that are
 * emptied for each test.
 */
#include "tests/frontend/settings_screen_fixture.h"

#include <cstring>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "tests/support/memory_screen.h"
#include "tests/support/picture_text.h"

std::vector<int> SettingsScreenTest::sSounds;
std::vector<int> SettingsScreenTest::sModeWidths;
std::set<int> SettingsScreenTest::sRefusedWidths;

namespace {

constexpr int MENU_SOUNDS[] = {6, 9};

// An entry's place here is also its index in mOldSettings, for saving and restoring alike; the
// static_assert in the constructor stops the build when the two sizes differ.
int *const SETTINGS[] = {&gExplosions, &gControlType, &gSkill,    &gSoundVolume, &gMusicVolume,
                         &gScreenMode, &gShipSpeed,   &gEffect,   &gGameMode,    &gAutoOverdrive};

int recordSound (const SAMPLE *sample, int, int, int, int)
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot] == sample)
            SettingsScreenTest::sSounds.push_back (slot);
    return 0;
}

int refuseOrMemoryScreen (int card, int w, int h, int vw, int vh)
{
    // Recorded before the refusal check, so a test also sees the widths that were asked for and
    // turned down.
    SettingsScreenTest::sModeWidths.push_back (w);
    if (SettingsScreenTest::sRefusedWidths.count (w))
        return -1;
    return setMemoryScreen (card, w, h, vw, vh);
}

}

SettingsScreenTest::SettingsScreenTest ()
{
    static_assert (sizeof mOldSettings / sizeof mOldSettings[0] == sizeof SETTINGS / sizeof SETTINGS[0]);
    for (size_t i = 0; i < sizeof SETTINGS / sizeof SETTINGS[0]; i++)
        mOldSettings[i] = *SETTINGS[i];
    // Both binding tables have to be copied before setDefaultOptions runs, or the destructor would
    // restore defaults instead of the earlier bindings.
    std::memcpy (mOldKeys, gKeyBindings, sizeof mOldKeys);
    std::memcpy (mOldJoys, gJoyBindings, sizeof mOldJoys);
    setDefaultOptions ();

    mOldSheet = gFontSheet;
    gFontSheet = sampleFontSheet ();
    mOldSample = gPlaySampleHook;
    gPlaySampleHook = recordSound;
    for (int slot : MENU_SOUNDS)
        gSamples[slot] = create_sample (8, 0, 11025, 16);
    mOldMode = gSetGfxModeHook;
    gSetGfxModeHook = refuseOrMemoryScreen;
    sSounds.clear ();
    sModeWidths.clear ();
    sRefusedWidths.clear ();
}

SettingsScreenTest::~SettingsScreenTest ()
{
    for (int slot : MENU_SOUNDS)
    {
        destroy_sample (gSamples[slot]);
        gSamples[slot] = nullptr;
    }
    gPlaySampleHook = mOldSample;
    gSetGfxModeHook = mOldMode;
    gFontSheet = mOldSheet;
    gPaletteReady = 0;
    // A test that never changed mode may leave these null, hence the check; clearing each pointer
    // keeps a later user from reaching a freed bitmap.
    for (BITMAP **bitmap : {&gBackBuffer2x, &gSidebar2x, &screen})
        if (*bitmap)
        {
            destroy_bitmap (*bitmap);
            *bitmap = nullptr;
        }
    for (size_t i = 0; i < sizeof SETTINGS / sizeof SETTINGS[0]; i++)
        *SETTINGS[i] = mOldSettings[i];
    std::memcpy (gKeyBindings, mOldKeys, sizeof mOldKeys);
    std::memcpy (gJoyBindings, mOldJoys, sizeof mOldJoys);
}

std::string SettingsScreenTest::textAt (int x, int y, int cells, int row)
{
    return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, x, y, cells, row));
}

int SettingsScreenTest::pressIn (Step step, int code)
{
    key[code] = 1;
    const int request = step ();
    releaseEverything ();
    // A nonzero request means the screen has been left, so it gets no further step.
    if (request == 0)
        EXPECT_EQ (step (), 0);
    return request;
}

int SettingsScreenTest::clickIn (Step step, int hx, int hy)
{
    pointHotSpotAt (hx, hy);
    mouse_b = 1;
    const int request = step ();
    releaseEverything ();
    return request;
}
