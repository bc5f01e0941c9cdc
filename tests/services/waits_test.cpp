// The blocking waits and the calibration screen, driven turn by turn by a
// scripted turn hook that changes the devices between turns.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/settings.h"
#include "services/font.h"
#include "services/input.h"
#include "tests/services/input_devices.h"

namespace {

// A wait that never ends fails the test instead of hanging it.
constexpr int TURN_LIMIT = 500;
// Carries no data: turnsOf recognises a runaway wait by the type alone.
struct RunawayWait
{
};

// Counts the turns of the current wait. It is raised before the script runs, so scripts see the
// first turn as 1.
int gTurns;
std::function<void (int turn)> gScript;

// Stands in for the program's turn hook, which a wait calls once per turn. A script can change the
// devices here, between two looks the wait takes at them. At turn 501 the exception unwinds out of
// the wait and back to turnsOf.
void scriptedTurn ()
{
    gTurns++;
    if (gTurns > TURN_LIMIT)
        throw RunawayWait ();
    if (gScript)
        gScript (gTurns);
}

// Runs the waits without a clock or a user: the result of a test is the number of turns a wait
// took under its script.
class WaitTest : public InputDevicesTest
{
protected:
    void SetUp () override
    {
        InputDevicesTest::SetUp ();
        savedHook = gWaitTurnHook;
        gWaitTurnHook = scriptedTurn;
        gTurns = 0;
        // Without a script the devices stay as the test set them.
        gScript = nullptr;
    }

    void TearDown () override
    {
        gWaitTurnHook = savedHook;
        // Scripts may hold references to a test's local variables, so none may outlive the test.
        gScript = nullptr;
        InputDevicesTest::TearDown ();
    }

    // Runs a wait; the number of turns it took, or -1 when it ran away.
    static int turnsOf (const std::function<void ()> &wait)
    {
        // Each wait is counted from zero, but the script stays installed, so a test with several
        // waits sets a new script whenever the old one no longer fits.
        gTurns = 0;
        try
        {
            wait ();
        }
        catch (const RunawayWait &)
        {
            return -1;
        }
        return gTurns;
    }

private:
    void (*savedHook) () = nullptr;
};

}

TEST_F (WaitTest, confirmReleaseReturnsAtOnceWhenNothingIsHeld)
{
    for (int type : {CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_JOYSTICK, CONTROL_TYPE_MOUSE})
    {
        gControlType = type;
        press (KEY_UP);
        // mouse_b is a bit mask: 2 is the second button alone, which does not confirm, while bit 0
        // is button 1.
        mouse_b = 2;
        setButton (1, 1);
        EXPECT_EQ (turnsOf (waitConfirmRelease), 0) << type;
    }
}

TEST_F (WaitTest, confirmReleaseTurnsUntilEveryConfirmControlIsUp)
{
    struct Case
    {
        const char *what;
        std::function<void (int held)> set;
    };
    const Case cases[] = {
        {"ESC", [] (int held) { key[KEY_ESC] = held; }},
        {"ENTER", [] (int held) { key[KEY_ENTER] = held; }},
        {"Z", [] (int held) { key[KEY_Z] = held; }},
        {"mouse button 1", [] (int held) { mouse_b = held; }},
        {"joystick button 0", [] (int held) { joy[0].button[0].b = held; }},
        {"the key bound to fire", [] (int held) { key[KEY_A] = held; }},
    };
    for (const Case &c : cases)
    {
        // Fire is bound to A so that the last case holds a key which confirms only through its
        // binding, unlike ESC, ENTER and Z.
        gKeyBindings[CONTROL_FIRE] = KEY_A;
        c.set (1);
        // The wait looks at gInputFire before it polls for the first time, so the flag has to
        // match the held control already.
        pollInput ();
        gScript = [&c] (int turn) {
            if (turn == 3)
                c.set (0);
        };
        // The control goes up during turn 3 and the wait sees that right after the turn, so the
        // count is 3 and not 4.
        EXPECT_EQ (turnsOf (waitConfirmRelease), 3) << c.what;
        EXPECT_EQ (gInputFire, 0) << c.what;
    }
}

TEST_F (WaitTest, confirmReleaseTestsTheFireFlagBeforeItsFirstPoll)
{
    // Nothing is held, but the flag still says fire: one turn and a poll clear it.
    gInputFire = 1;
    EXPECT_EQ (turnsOf (waitConfirmRelease), 1);
    EXPECT_EQ (gInputFire, 0);
}

TEST_F (WaitTest, directionReleaseTurnsWhileADirectionFlagIsHeld)
{
    EXPECT_EQ (turnsOf (waitDirectionRelease), 0);

    // Fire and the other buttons do not hold it.
    press (KEY_Z);
    press (KEY_X);
    pollInput ();
    EXPECT_EQ (turnsOf (waitDirectionRelease), 0);
    release (KEY_Z);
    release (KEY_X);

    gControlType = CONTROL_TYPE_JOYSTICK;
    for (StickWay way : {STICK_UP, STICK_DOWN, STICK_LEFT, STICK_RIGHT})
    {
        pushStick (0, way, 1);
        pollInput ();
        // The direction is captured by value, so the script stays usable after the loop moves on.
        gScript = [way] (int turn) {
            if (turn == 2)
                pushStick (0, way, 0);
        };
        EXPECT_EQ (turnsOf (waitDirectionRelease), 2) << way;
    }

    // The up key and stick 0 up together: up stays held until both are released.
    press (KEY_UP);
    pushStick (0, STICK_UP, 1);
    pollInput ();
    // The stick goes up at turn 2 and the key only at turn 4. A wait that followed just one of the
    // two devices could end at turn 2.
    gScript = [] (int turn) {
        if (turn == 2)
            pushStick (0, STICK_UP, 0);
        if (turn == 4)
            release (KEY_UP);
    };
    EXPECT_EQ (turnsOf (waitDirectionRelease), 4);
}

TEST_F (WaitTest, anyInputWithAKeyReturnsOnItsReleaseWithoutTheConfirmWait)
{
    // Z is down on entry and mouse button 1 stays down throughout.
    press (KEY_Z);
    // If the confirm wait followed the key's release, this button would hold it until the turn
    // limit and the result would be -1.
    mouse_b = 1;
    gScript = [] (int turn) {
        if (turn == 3)
            release (KEY_Z);
    };
    EXPECT_EQ (turnsOf (waitAnyInput), 3);
    EXPECT_EQ (mouse_b, 1);
}

TEST_F (WaitTest, anyInputWaitsForTheKeyItSawFirstOnly)
{
    // F1 (47) and A (1) come down together: A, the lowest, is the one waited for.
    gScript = [] (int turn) {
        if (turn == 2)
        {
            press (KEY_F1);
            press (KEY_A);
        }
        // F1 is never released, so a wait for all keys to be up would run away.
        if (turn == 5)
            release (KEY_A);
    };
    EXPECT_EQ (turnsOf (waitAnyInput), 5);
    EXPECT_TRUE (key[KEY_F1]);
}

TEST_F (WaitTest, anyInputWithAPressThenWaitsForTheConfirmControlsToBeUp)
{
    struct Case
    {
        const char *what;
        std::function<void (int held)> set;
    };
    const Case cases[] = {
        {"mouse button 1", [] (int held) { mouse_b = held; }},
        {"joystick button 0", [] (int held) { joy[0].button[0].b = held; }},
        {"joystick fire on button 2", [] (int held) { joy[0].button[2].b = held; }},
    };
    for (const Case &c : cases)
    {
        gControlType = CONTROL_TYPE_JOYSTICK;
        // Fire sits on button 2, which makes the third case a press that counts only through the
        // joystick binding.
        gJoyBindings[CONTROL_FIRE] = 2;
        // Pressed at turn 2 and released at turn 4; ENTER comes down during
        // the confirm wait (turn 3) and goes up at turn 6.
        gScript = [&c] (int turn) {
            if (turn == 2)
                c.set (1);
            if (turn == 3)
                press (KEY_ENTER);
            if (turn == 4)
                c.set (0);
            if (turn == 6)
                release (KEY_ENTER);
        };
        // The press ends the first wait at turn 2. The confirm wait then outlasts the control's
        // release at turn 4, because ENTER is down from turn 3 to turn 6.
        EXPECT_EQ (turnsOf (waitAnyInput), 6) << c.what;
    }
}

TEST_F (WaitTest, anyInputIgnoresDirectionsAndOtherButtons)
{
    gControlType = CONTROL_TYPE_JOYSTICK;
    gScript = [] (int turn) {
        // None of these inputs ends the wait. The stick and button 1 stay held to the end, so they
        // do not delay the return either.
        if (turn == 1)
        {
            pushStick (0, STICK_LEFT, 1);
            mouse_b = 2;
            setButton (1, 1);
        }
        // The value 3 adds button 1 to the second button. That press is the one that counts, and
        // clearing the mask at turn 5 ends the confirm wait.
        if (turn == 4)
            mouse_b = 3;
        if (turn == 5)
            mouse_b = 0;
    };
    EXPECT_EQ (turnsOf (waitAnyInput), 5);
}

TEST_F (WaitTest, keyScancodeReturnsTheLowestHeldKeyAfterItsRelease)
{
    gScript = [] (int turn) {
        if (turn == 2)
        {
            press (KEY_LEFT);
            press (KEY_A);
        }
        if (turn == 4)
            release (KEY_A);
    };
    int code = 0;
    // turnsOf takes a function without a result, so the lambda hands the scancode out through a
    // captured variable.
    EXPECT_EQ (turnsOf ([&code] { code = waitKeyScancode (); }), 4);
    EXPECT_EQ (code, KEY_A);
    // The left arrow is still down: only the key that was chosen has to be released.
    EXPECT_TRUE (key[KEY_LEFT]);
}

TEST_F (WaitTest, keyScancodeTakesNoMouseOrJoystickAndReachesTheLastKey)
{
    gControlType = CONTROL_TYPE_JOYSTICK;
    gScript = [] (int turn) {
        if (turn == 1)
        {
            // Three inputs that are not keys, held from turn 1; the wait must go on until a key
            // comes at turn 3.
            mouse_b = 1;
            setButton (0, 1);
            pushStick (0, STICK_UP, 1);
        }
        // KEY_MAX - 1 is the last index of the key array. A scan that stopped one short would
        // never see it and the wait would run away.
        if (turn == 3)
            key[KEY_MAX - 1] = 1;
        if (turn == 4)
            key[KEY_MAX - 1] = 0;
    };
    int code = 0;
    EXPECT_EQ (turnsOf ([&code] { code = waitKeyScancode (); }), 4);
    EXPECT_EQ (code, KEY_MAX - 1);
}

TEST_F (WaitTest, joystickControlGivesNoChangeAtOnceWithoutAJoystick)
{
    // With no joystick the call returns before its first turn.
    num_joysticks = 0;
    int control = 0;
    EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 0);
    EXPECT_EQ (control, JOY_CONTROL_UNCHANGED);
}

TEST_F (WaitTest, joystickControlGivesNoChangeOnEscape)
{
    // ESC held on entry cancels at once, without a turn.
    press (KEY_ESC);
    int control = 0;
    EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 0);
    EXPECT_EQ (control, JOY_CONTROL_UNCHANGED);

    release (KEY_ESC);
    gScript = [] (int turn) {
        if (turn == 3)
            press (KEY_ESC);
    };
    // ESC cancels on the press itself: it goes down at turn 3 and is still held when the call
    // returns.
    EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 3);
    EXPECT_EQ (control, JOY_CONTROL_UNCHANGED);
}

TEST_F (WaitTest, joystickControlReturnsTheFirstNewControlAfterItsRelease)
{
    struct Case
    {
        const char *what;
        std::function<void (int on)> use;
        int expected;
    };
    // A button gives its index and a stick gives minus its index minus one, whatever the
    // direction: stick 0 gives -1 and stick 1 gives -2. When two controls start in the same turn,
    // a stick comes before a button and a lower button before a higher one.
    const Case cases[] = {
        {"button 0", [] (int on) { setButton (0, on); }, 0},
        {"button 3", [] (int on) { setButton (3, on); }, 3},
        {"stick 0 left", [] (int on) { pushStick (0, STICK_LEFT, on); }, -1},
        {"stick 1 down", [] (int on) { pushStick (1, STICK_DOWN, on); }, -2},
        {"stick 1 before button 0", [] (int on) { pushStick (1, STICK_UP, on); setButton (0, on); }, -2},
        {"button 1 before button 2", [] (int on) { setButton (2, on); setButton (1, on); }, 1},
    };
    for (const Case &c : cases)
    {
        gScript = [&c] (int turn) {
            if (turn == 2)
                c.use (1);
            if (turn == 5)
                c.use (0);
        };
        int control = 0;
        // The control is used at turn 2, but the call returns only after its release at turn 5.
        EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 5) << c.what;
        EXPECT_EQ (control, c.expected) << c.what;
    }
}

TEST_F (WaitTest, joystickControlIgnoresWhatWasActiveAtEntryForTheWholeCall)
{
    // Button 0 and stick 0 are held on entry; button 0 is let go and pressed
    // again, then button 2 is used.
    setButton (0, 1);
    pushStick (0, STICK_RIGHT, 1);
    // Button 0 counts as old for the whole call, even after a release and a new press at turn 3.
    // Only button 2 is new; its release at turn 7 ends the wait while button 0 and the stick are
    // still held.
    gScript = [] (int turn) {
        if (turn == 2)
            setButton (0, 0);
        if (turn == 3)
            setButton (0, 1);
        if (turn == 6)
            setButton (2, 1);
        if (turn == 7)
            setButton (2, 0);
    };
    int control = 0;
    EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 7);
    EXPECT_EQ (control, 2);
}

TEST_F (WaitTest, joystickControlReadsNothingPastTheJoysticksCounts)
{
    // A stick and a button past the pad's counts are never taken; ESC ends the call.
    gScript = [] (int turn) {
        if (turn == 2)
        {
            // An index equal to the count is the first one past the end of what the pad reports.
            // Both stay on for four turns, which gives the wait time to take them wrongly.
            pushStick (PAD_STICKS, STICK_UP, 1);
            setButton (PAD_BUTTONS, 1);
        }
        if (turn == 6)
            press (KEY_ESC);
    };
    int control = 0;
    EXPECT_EQ (turnsOf ([&control] { control = waitJoystickControl (); }), 6);
    EXPECT_EQ (control, JOY_CONTROL_UNCHANGED);
}

namespace {

// The calibration screen: a font sheet whose glyph cells all differ, a back
// buffer, and key A tapped on every other turn (down on odd turns, up on
// even ones), so that each waitAnyInput takes two turns.
class CalibrationTest : public WaitTest
{
protected:
    void SetUp () override
    {
        WaitTest::SetUp ();
        savedScreenMode = gScreenMode;
        gScreenMode = 1;
        // The bitmaps are 8 bits deep, one byte per pixel, which recordScreen relies on when it
        // copies rows as bytes.
        gFontSheet = create_bitmap_ex (8, 128, 256);
        // Pixel values run from 1 to 255 and are never 0: x 1, y 2 gives (7 + 26) % 255 + 1 = 34.
        // Different glyphs therefore leave different pixels, and a wrong letter changes the
        // recorded screen.
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 128; x++)
                putpixel (gFontSheet, x, y, (x * 7 + y * 13) % 255 + 1);
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        // Colour 9 differs from the 0 that expectedScreen starts from, so a calibration screen
        // that failed to clear the buffer would not match.
        clear_to_color (gBackBuffer, 9);
        // The list is static and still holds the screens of the test before.
        gScreens.clear ();
        gScript = [] (int turn) {
            key[KEY_A] = turn % 2;
            recordScreen ();
        };
    }

    void TearDown () override
    {
        destroy_bitmap (gBackBuffer);
        gBackBuffer = nullptr;
        destroy_bitmap (gFontSheet);
        gFontSheet = nullptr;
        gScreenMode = savedScreenMode;
        WaitTest::TearDown ();
    }

    // Each different back buffer seen at a turn, in order.
    static void recordScreen ()
    {
        // A string serves as a byte buffer here: append gets a length, so zero pixels do not end
        // it.
        std::string pixels;
        for (int y = 0; y < gBackBuffer->h; y++)
            pixels.append ((const char *) gBackBuffer->line[y], gBackBuffer->w);
        // Only the latest screen is compared. Turns without a change add nothing, while a screen
        // that comes back after another one is recorded again.
        if (gScreens.empty () || gScreens.back () != pixels)
            gScreens.push_back (pixels);
    }

    // What the screen shows for a message of one or two lines.
    static std::string expectedScreen (const char *first, const char *second = nullptr)
    {
        // Draws the message on a buffer of its own. gBackBuffer has to point at it for a moment,
        // because recordScreen reads that global.
        BITMAP *saved = gBackBuffer;
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        clear_to_color (gBackBuffer, 0);
        drawText (gBackBuffer, first, 2, 2, 0);
        if (second)
            drawText (gBackBuffer, second, 2, 10, 0);
        std::vector<std::string> kept;
        // The recorded screens are set aside so that recordScreen adds to an empty list. Swapping
        // leaves the strings where they are, so a reference such as gScreens[0], taken by the
        // caller before this call, stays valid.
        kept.swap (gScreens);
        recordScreen ();
        std::string pixels = gScreens.back ();
        gScreens.swap (kept);
        destroy_bitmap (gBackBuffer);
        gBackBuffer = saved;
        return pixels;
    }

    // Static because the turn script calls recordScreen without a fixture object.
    static std::vector<std::string> gScreens;
    int savedScreenMode = 0;
};

std::vector<std::string> CalibrationTest::gScreens;

// A driver with two calibration steps; the step counter says where it is.
int gStepsDone;
// Compared with the number of steps already done: 1 makes the second step fail, and -1 matches
// nothing, so no step fails.
int gFailAtStep;

// Names the step about to run, so the text changes only after fakeCalibrate has counted a step.
const char *fakeStepName (int)
{
    return gStepsDone == 0 ? "Centre the joystick" : "Move to the top left";
}

// Zero means success. A failing step is not counted, and after the second good one the stick loses
// its calibration flag, which ends the sequence.
int fakeCalibrate (int)
{
    if (gStepsDone == gFailAtStep)
        return -1;
    gStepsDone++;
    // The library sets the joystick's flag again from its sticks' flags.
    if (gStepsDone == 2)
        joy[0].stick[0].flags &= ~JOYFLAG_CALIB_ANALOGUE;
    return 0;
}

JOYSTICK_DRIVER makeCalibratingDriver ()
{
    JOYSTICK_DRIVER driver = {};
    driver.name = "fake";
    driver.calibrate_name = fakeStepName;
    driver.calibrate = fakeCalibrate;
    return driver;
}

}

TEST_F (CalibrationTest, aJoystickThatNeedsNoCalibrationSaysSo)
{
    // One message means one waitAnyInput, which takes two turns: A down, then A up.
    EXPECT_EQ (turnsOf ([] { EXPECT_EQ (runJoystickCalibration (), 0); }), 2);
    ASSERT_EQ (gScreens.size (), 1u);
    EXPECT_EQ (gScreens[0], expectedScreen ("Joystick does not need", "to be calibrated."));
}

TEST_F (CalibrationTest, eachStepIsNamedAndTheEndIsReported)
{
    JOYSTICK_DRIVER driver = makeCalibratingDriver ();
    joystick_driver = &driver;
    gStepsDone = 0;
    gFailAtStep = -1;
    joy[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_CALIBRATE;
    // The stick needs its own flags, because the library works out the joystick's flag from them
    // after each step; without them calibration would end after the first.
    joy[0].stick[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_CALIB_ANALOGUE | JOYFLAG_CALIBRATE;
    // Two steps and the closing message are three waits of two turns each.
    EXPECT_EQ (turnsOf ([] { EXPECT_EQ (runJoystickCalibration (), 0); }), 6);
    EXPECT_EQ (gStepsDone, 2);
    ASSERT_EQ (gScreens.size (), 3u);
    // The driver supplies only "Centre the joystick"; the comma and the second line come from the
    // calibration screen.
    EXPECT_EQ (gScreens[0], expectedScreen ("Centre the joystick,", "and press fire."));
    EXPECT_EQ (gScreens[1], expectedScreen ("Move to the top left,", "and press fire."));
    EXPECT_EQ (gScreens[2], expectedScreen ("Joystick calibrated!"));
}

TEST_F (CalibrationTest, aFailedStepReportsTheErrorAndGivesOne)
{
    JOYSTICK_DRIVER driver = makeCalibratingDriver ();
    joystick_driver = &driver;
    gStepsDone = 0;
    // The first step succeeds and the second fails, so both names are shown before the error:
    // three screens and six turns.
    gFailAtStep = 1;
    joy[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_CALIBRATE;
    joy[0].stick[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_CALIB_ANALOGUE | JOYFLAG_CALIBRATE;
    EXPECT_EQ (turnsOf ([] { EXPECT_EQ (runJoystickCalibration (), 1); }), 6);
    ASSERT_EQ (gScreens.size (), 3u);
    EXPECT_EQ (gScreens[1], expectedScreen ("Move to the top left,", "and press fire."));
    EXPECT_EQ (gScreens[2], expectedScreen ("Error calibrating!"));
}

TEST_F (CalibrationTest, aStepWithoutANameTakesTheErrorPath)
{
    // No driver names the step: the library gives no text for it.
    joystick_driver = nullptr;
    joy[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_CALIBRATE;
    ASSERT_EQ (calibrate_joystick_name (0), nullptr);
    EXPECT_EQ (turnsOf ([] { EXPECT_EQ (runJoystickCalibration (), 1); }), 2);
    // The error is the only screen, since there was no step text to show.
    ASSERT_EQ (gScreens.size (), 1u);
    EXPECT_EQ (gScreens[0], expectedScreen ("Error calibrating!"));
}

TEST_F (CalibrationTest, itStartsOnlyOnceTheConfirmControlsAreUp)
{
    // Mouse button 1 is still down from the choice that opened the screen.
    mouse_b = 1;
    gScript = [] (int turn) {
        if (turn == 3)
            mouse_b = 0;
        // Turns 1 to 3 go to the release of the mouse button. From turn 4 the key is down on even
        // turns and up on odd ones, so the message is closed at turn 5.
        if (turn > 3)
            key[KEY_A] = turn % 2 == 0;
        recordScreen ();
    };
    EXPECT_EQ (turnsOf ([] { EXPECT_EQ (runJoystickCalibration (), 0); }), 5);
    ASSERT_EQ (gScreens.size (), 2u);
    // While the button is still down the screen is already cleared but carries no text.
    EXPECT_EQ (gScreens[0], expectedScreen (""));
    EXPECT_EQ (gScreens[1], expectedScreen ("Joystick does not need", "to be calibrated."));
}
