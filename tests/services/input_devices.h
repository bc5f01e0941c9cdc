// The device state the input code reads (key[], mouse_b, joy[0]), set by
// hand for a test: saved on entry, a plain two-stick four-button pad with
// the default bindings, everything up, restored on exit.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/controls.h"
#include "common/settings.h"

// Up and down act on axis 1 of a stick, left and right on axis 0, as pushStick maps them.
enum StickWay
{
    STICK_UP,
    STICK_DOWN,
    STICK_LEFT,
    STICK_RIGHT
};

class InputDevicesTest : public ::testing::Test
{
protected:
    // These counts are smaller than Allegro's joy[] tables, so a test can set a stick or button
    // that exists in memory but lies past what the pad reports.
    static constexpr int PAD_STICKS = 2;
    static constexpr int PAD_BUTTONS = 4;

    void SetUp () override
    {
        // Saving comes before the first write below, since TearDown puts back whatever is copied
        // here. key[] is volatile, hence the element by element copy.
        for (int code = 0; code < KEY_MAX; code++)
            savedKeys[code] = key[code];
        savedMouse = mouse_b;
        memcpy (savedJoy, (const void *) joy, sizeof savedJoy);
        savedJoysticks = num_joysticks;
        savedDriver = joystick_driver;
        memcpy (savedKeyBindings, gKeyBindings, sizeof savedKeyBindings);
        memcpy (savedJoyBindings, gJoyBindings, sizeof savedJoyBindings);
        savedControlType = gControlType;

        for (int code = 0; code < KEY_MAX; code++)
            key[code] = 0;
        mouse_b = 0;
        // This also zeroes the stick, button and axis counts, so they have to be filled in after
        // it.
        memset ((void *) joy, 0, sizeof savedJoy);
        // With no driver there is nothing for a joystick poll to call, so the values set by hand
        // in joy[0] stay as they are.
        joystick_driver = nullptr;
        num_joysticks = 1;
        joy[0].num_sticks = PAD_STICKS;
        joy[0].num_buttons = PAD_BUTTONS;
        for (int stick = 0; stick < PAD_STICKS; stick++)
            joy[0].stick[stick].num_axis = 2;
        memcpy (gKeyBindings, DEFAULT_KEY_BINDINGS, sizeof gKeyBindings);
        memcpy (gJoyBindings, DEFAULT_JOY_BINDINGS, sizeof gJoyBindings);
        gControlType = CONTROL_TYPE_KEYBOARD;
        setFlags ("00000000");
    }

    void TearDown () override
    {
        for (int code = 0; code < KEY_MAX; code++)
            key[code] = savedKeys[code];
        mouse_b = savedMouse;
        memcpy ((void *) joy, savedJoy, sizeof savedJoy);
        num_joysticks = savedJoysticks;
        joystick_driver = savedDriver;
        memcpy (gKeyBindings, savedKeyBindings, sizeof gKeyBindings);
        memcpy (gJoyBindings, savedJoyBindings, sizeof gJoyBindings);
        gControlType = savedControlType;
    }

    static void press (int code) { key[code] = 1; }
    static void release (int code) { key[code] = 0; }
    static void setButton (int button, int held) { joy[0].button[button].b = held; }

    static void pushStick (int stick, StickWay way, int pushed)
    {
        // For example STICK_LEFT on stick 1 sets stick[1].axis[0].d1, and STICK_DOWN on stick 0
        // sets stick[0].axis[1].d2.
        JOYSTICK_AXIS_INFO *axis = &joy[0].stick[stick].axis[way == STICK_UP || way == STICK_DOWN ? 1 : 0];
        // Only the digital halves d1 and d2 are set; the analogue position stays 0. Passing 0 for
        // pushed lets that direction go again.
        if (way == STICK_UP || way == STICK_LEFT)
            axis->d1 = pushed;
        else
            axis->d2 = pushed;
    }

    // The eight flags in order (up, down, left, right, fire, shield, autofire,
    // boost) as '0' for up and '1' for held.
    static std::string flags ()
    {
        const int values[CONTROL_COUNT] = { gInputUp, gInputDown, gInputLeft, gInputRight,
                                            gInputFire, gInputShield, gInputAutofire, gInputBoost };
        std::string text;
        // Any non-zero flag reads as '1', so a comparison does not depend on the exact value
        // stored.
        for (int value : values)
            text += value ? '1' : '0';
        return text;
    }

    static void setFlags (const char *text)
    {
        // The order must match the one in flags (). The text needs a character for each control,
        // and anything but '1' clears the flag.
        int *const targets[CONTROL_COUNT] = { &gInputUp, &gInputDown, &gInputLeft, &gInputRight,
                                              &gInputFire, &gInputShield, &gInputAutofire, &gInputBoost };
        for (int control = 0; control < CONTROL_COUNT; control++)
            *targets[control] = text[control] == '1' ? 1 : 0;
    }

private:
    char savedKeys[KEY_MAX] = {};
    int savedMouse = 0;
    // It has no initialiser because SetUp fills it before TearDown reads it.
    JOYSTICK_INFO savedJoy[MAX_JOYSTICKS];
    int savedJoysticks = 0;
    JOYSTICK_DRIVER *savedDriver = nullptr;
    int savedKeyBindings[CONTROL_COUNT] = {};
    int savedJoyBindings[CONTROL_COUNT] = {};
    int savedControlType = 0;
};
