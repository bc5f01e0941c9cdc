// The two dialogs that ask for a demo file: a typed name or one of eight
// numbered slots.
#pragma once

// The save flavour: the prompt on top; returns the chosen file name, or an
// empty text after ESC. The text lives in the dialog until its next call.
const char *enterDemoFileName (const char *prompt);
// The load flavour: returns the chosen file name, or an empty text.
const char *enterDemoFileNameToLoad ();
