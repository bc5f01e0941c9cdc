// The two dialogs that ask for a demo file: a typed name or one of eight
// numbered slots.
#pragma once

constexpr int DEMO_SLOTS = 8;                 // "demo1.dmo" to "demo8.dmo"
constexpr int DEMO_TYPED_MAX = 31;            // characters typed; ".dmo" then still fits
constexpr int DEMO_ANSWER_SIZE = 36;
constexpr const char *DEMO_EXTENSION = ".dmo";

// The save flavour: the prompt on top; returns the chosen file name, or an
// empty text after ESC. The text lives in the dialog until its next call.
const char *enterDemoFileName (const char *prompt);
// The load flavour: returns the chosen file name, or an empty text.
const char *enterDemoFileNameToLoad ();

// 1 for a character a typed demo name may hold: letters, digits, '-', '_'
// and '.', so that no answer names a path.
int demoNameCharacter (int c);
