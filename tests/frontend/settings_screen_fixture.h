// The options and controls screens driven headless: the front-end fixture
// with the sample font sheet (so frames read back as text), the menu sounds
// recorded, and a screen-mode setter that refuses chosen widths.
#pragma once

#include <allegro.h>

#include <set>
#include <string>
#include <vector>

#include "tests/frontend/front_end_fixture.h"

class SettingsScreenTest : public FrontEndTest
{
public:
    static std::vector<int> sSounds;        // sample slots played, in order
    static std::vector<int> sModeWidths;    // widths asked of the mode setter, in order
    static std::set<int> sRefusedWidths;    // widths the setter refuses

protected:
    // Every option and binding starts at its default and is restored after.
    SettingsScreenTest ();
    ~SettingsScreenTest () override;

    using Step = int (*) ();
    // One step of `step` with the key held, then, unless it left the
    // screen, one with everything up (the latch clears); the first's result.
    static int pressIn (Step step, int code);
    // One step with button 1 down at the hot spot (hx, hy), then everything up.
    static int clickIn (Step step, int hx, int hy);

    // The text of `cells` font cells at (x, y) in colour variant `row`,
    // without its trailing spaces.
    static std::string textAt (int x, int y, int cells, int row);

private:
    BITMAP *mOldSheet;
    int (*mOldSample) (const SAMPLE *, int, int, int, int);
    int (*mOldMode) (int, int, int, int, int);
    int mOldSettings[10];
    int mOldKeys[8], mOldJoys[8];
};
