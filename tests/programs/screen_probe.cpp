// A small program that opens a real window with the game's screen services
// and checks what reaches the display. Run by the end-to-end tests under a
// virtual X display:
//   screen_probe MODE compose     every effect and shake presented to the window
//                                 and, the same frames, to a memory screen:
//                                 the window must read back as the memory screen
//   screen_probe MODE screenshot  two F12 presses sent with xdotool: the files
//                                 qiv2.png and qiv3.png (0 and 1 exist already)
//                                 must hold the screen, upright, and its palette
// Exit status 0 when everything matches, 1 on a mismatch, 2 when the mode is refused.
#include <allegro.h>
#include <loadpng.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/pictures.h"
#include "common/random_table.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/colour_tables.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/screenshots.h"
#include "tests/support/x_windows.h"

namespace {

// Feeds the presenter pictures that are random but the same on every run, and works through the
// game's own globals. The compose check presents each frame twice, to the real screen and to a
// memory bitmap standing in its place, so the state saved before the first pass must be put back
// before the second. The screenshot check presents one frame, keeps a copy of it, and polls for
// F12 while a child process works the key. Both need the sources filled and the mode set first,
// which main does in that order.
const char *const WINDOW_TITLE = "qiv screen probe";

// The fixed seed repeats the palette and pictures from run to run. Adding or moving a draw changes
// everything filled after it.
std::mt19937 gRng (2024u);

// About one pixel in zeroOneIn becomes 0 and the others 1 to 255; with 5, about a fifth are 0.
// zeroOneIn must not be 0, as it is a divisor.
void fillRandom (BITMAP *bitmap, int zeroOneIn)
{
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            bitmap->line[y][x] = gRng () % zeroOneIn == 0 ? 0 : 1 + gRng () % 255;
}

// The caller owns the copy and must destroy it.
BITMAP *copyOf (BITMAP *bitmap)
{
    BITMAP *copy = create_bitmap_ex (8, bitmap->w, bitmap->h);
    blit (bitmap, copy, 0, 0, 0, 0, bitmap->w, bitmap->h);
    return copy;
}

// Must run before the first frame is filled or presented, since the later code writes into these
// bitmaps without creating them.
void setUpFrameSources ()
{
    // Allegro palette channels have 6 bits, hence values 0 to 63. Entry 0 is left out here and set
    // to black below.
    for (int k = 1; k < 256; k++)
    {
        gGamePalette[k].r = gRng () % 64;
        gGamePalette[k].g = gRng () % 64;
        gGamePalette[k].b = gRng () % 64;
    }
    gGamePalette[0].r = gGamePalette[0].g = gGamePalette[0].b = 0;
    buildStartupColourMaps ();
    // The depth is given outright because no graphics mode is set yet, and fillRandom writes one
    // byte a pixel.
    gBackBuffer = create_bitmap_ex (8, 280, 300);
    gSidebar = create_bitmap_ex (8, 60, 300);
    gPictures[25] = create_bitmap_ex (8, 60, 300);
    gPictures[15] = create_bitmap_ex (8, 60, 300);
    gFontSheet = create_bitmap_ex (8, 128, 256);
    fillRandom (gPictures[25], 5);
    fillRandom (gPictures[15], 2);
    fillRandom (gFontSheet, 3);
    gPlayfieldWidth = 280;
}

// Everything a presented frame reads and changes, so that the same frame can be presented twice.
struct FrameState
{
    // Copies owned by this struct, released by freeState. The 2x pair stays null when the mode has
    // no doubled panels.
    BITMAP *backBuffer, *sidebar, *backBuffer2x, *sidebar2x;
    float scroll, overlayScroll, border;
    int falling, frameCount, timer, cursorA, musicTimer;
};

// Bitmaps are copied by content, not by pointer, because presenting draws over the originals.
FrameState saveState ()
{
    FrameState state;
    state.backBuffer = copyOf (gBackBuffer);
    state.sidebar = copyOf (gSidebar);
    state.backBuffer2x = gBackBuffer2x ? copyOf (gBackBuffer2x) : nullptr;
    state.sidebar2x = gSidebar2x ? copyOf (gSidebar2x) : nullptr;
    state.scroll = gSidebarScroll;
    state.overlayScroll = gSidebarOverlayScroll;
    state.border = gSidebarBorderColour;
    state.falling = gSidebarBorderFalling;
    state.frameCount = gSidebarFrameCount;
    state.timer = gSidebarTimer;
    state.cursorA = gRandCursorA;
    state.musicTimer = gMusicInfoTimer;
    return state;
}

// Writes back into the existing bitmaps and leaves the saved copies whole; freeState is still
// needed afterwards.
void restoreState (const FrameState &state)
{
    blit (state.backBuffer, gBackBuffer, 0, 0, 0, 0, 280, 300);
    blit (state.sidebar, gSidebar, 0, 0, 0, 0, 60, 300);
    // One test covers both doubled bitmaps, so they must exist together or be missing together.
    // Their sizes are twice 280 x 300 and 60 x 300.
    if (state.backBuffer2x)
    {
        blit (state.backBuffer2x, gBackBuffer2x, 0, 0, 0, 0, 560, 600);
        blit (state.sidebar2x, gSidebar2x, 0, 0, 0, 0, 120, 600);
    }
    gSidebarScroll = state.scroll;
    gSidebarOverlayScroll = state.overlayScroll;
    gSidebarBorderColour = state.border;
    gSidebarBorderFalling = state.falling;
    gSidebarFrameCount = state.frameCount;
    gSidebarTimer = state.timer;
    gRandCursorA = state.cursorA;
    gMusicInfoTimer = state.musicTimer;
}

void freeState (FrameState &state)
{
    for (BITMAP *bitmap : { state.backBuffer, state.sidebar, state.backBuffer2x, state.sidebar2x })
        if (bitmap)
            destroy_bitmap (bitmap);
}

// Both passes of a comparison go through here, so each gets the shake offset worked out anew,
// before the frame that uses it.
void presentOneStep ()
{
    updateShakeOffset ();
    presentFrame ();
}

// Walks the size of the first bitmap, so the second must be at least as large. Only the first
// difference is printed, with the second bitmap's pixel as the wanted value.
int countDifferences (BITMAP *a, BITMAP *b)
{
    int count = 0;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (getpixel (a, x, y) != getpixel (b, x, y))
            {
                if (count == 0)
                    fprintf (stderr, "first difference at %d, %d: %d instead of %d\n", x, y,
                             getpixel (a, x, y), getpixel (b, x, y));
                count++;
            }
    return count;
}

// The game window as the X server holds it, compared with the palette colours
// of the memory screen.
class WindowReader
{
public:
    // Opens a connection of its own to the display named in the environment, apart from Allegro's.
    // It may be null, which find reports as false.
    WindowReader () : mDisplay (XOpenDisplay (nullptr)) {}
    ~WindowReader ()
    {
        if (mDisplay)
            XCloseDisplay (mDisplay);
    }

    // The driver may show the screen in a titled window or, full screen, in a
    // child of a root-sized window: the window shown at the screen's size.
    bool find (int width, int height)
    {
        // A true result is the precondition for sync and countColourDifferences, which use the
        // display and window without testing them.
        if (!mDisplay)
            return false;
        mWindow = findShownWindow (mDisplay, DefaultRootWindow (mDisplay), width, height);
        return mWindow != 0;
    }

    void sync ()
    {
        // This waits only for the requests of this connection. What the driver has still to send
        // on its own is not covered, so the caller polls.
        XSync (mDisplay, False);
    }

    // Pixels whose colour is not the palette colour of `expected` (a colour
    // channel of 6 bits shown as 8 may differ by the scaling's rounding).
    int countColourDifferences (BITMAP *expected, const RGB *palette)
    {
        XImage *image = XGetImage (mDisplay, mWindow, 0, 0, expected->w, expected->h, AllPlanes, ZPixmap);
        // An unreadable window gives -1, never 0, so the caller cannot take it for a match.
        if (!image)
            return -1;
        int count = 0;
        for (int y = 0; y < expected->h; y++)
            for (int x = 0; x < expected->w; x++)
            {
                const unsigned long pixel = XGetPixel (image, x, y);
                const RGB &colour = palette[expected->line[y][x]];
                if (!close (channel (pixel, image->red_mask), colour.r)
                    || !close (channel (pixel, image->green_mask), colour.g)
                    || !close (channel (pixel, image->blue_mask), colour.b))
                {
                    if (count == 0)
                        fprintf (stderr, "window pixel %d, %d is %06lx for colour %d\n", x, y, pixel,
                                 expected->line[y][x]);
                    count++;
                }
            }
        XDestroyImage (image);
        return count;
    }

private:

    // Scales one channel of a pixel to 0..255 whatever its width. With mask 0xf800 the shift is 11
    // and top is 31, so pixel 0x8000 gives 16 * 255 / 31 = 131.
    static int channel (unsigned long pixel, unsigned long mask)
    {
        // Without a set bit the search for the shift would find no end.
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            shift++;
        const unsigned long top = mask >> shift;
        return (int) (((pixel & mask) >> shift) * 255 / top);
    }

    static bool close (int shown, int stored)
    {
        // A stored 32 becomes 32 * 255 / 63 = 129, so 125 to 133 pass. A 5-bit display shows that
        // colour as 131, which is why a margin is needed.
        const int expected = stored * 255 / 63;
        return shown >= expected - 4 && shown <= expected + 4;
    }

    Display *mDisplay;
    Window mWindow = 0;
};

int runCompose (int mode)
{
    BITMAP *memoryScreen = create_bitmap_ex (8, screen->w, screen->h);
    BITMAP *readBack = create_bitmap_ex (8, screen->w, screen->h);
    WindowReader window;
    if (!window.find (screen->w, screen->h))
    {
        fprintf (stderr, "the game window was not found\n");
        return 1;
    }
    gShowMusicInfo = 1;
    snprintf (gMusicInfoText, sizeof gMusicInfoText, "Probe-Tune");
    int failures = 0;
    const float shakes[] = { 0.0f, 0.9f, 1.0f, 5.0f };
    for (int effect = 0; effect < 4; effect++)
        for (float shake : shakes)
        {
            gEffect = effect;
            gShake = shake;
            // Set again for every frame, because presenting moves these counters on.
            gSidebarFrameCount = 3;   // this frame redraws both panels
            gSidebarTimer = 430;
            gMusicInfoTimer = 3;
            fillRandom (gBackBuffer, 6);
            fillRandom (gSidebar, 6);
            // Taken after the fills and before the first pass, so both passes start from the same
            // pictures and counters.
            FrameState state = saveState ();

            // Both targets are cleared to 0, so pixels the presenter leaves untouched also compare
            // equal.
            clear_to_color (screen, 0);
            presentOneStep ();
            blit (screen, readBack, 0, 0, 0, 0, screen->w, screen->h);

            BITMAP *realScreen = screen;
            // Drawing goes through Allegro's global screen pointer, so swapping it sends the same
            // code to memory. It must be swapped back before the next frame, or the window would
            // no longer be drawn to.
            screen = memoryScreen;
            clear_to_color (screen, 0);
            restoreState (state);
            presentOneStep ();
            screen = realScreen;
            freeState (state);

            const int differences = countDifferences (readBack, memoryScreen);
            // The window is updated by the driver's own thread: give it a moment.
            int colourDifferences = -1;
            // Up to 200 tries with 10 ms between them, about two seconds in all. Each failed try
            // prints its first wrong pixel, so such a line alone does not mean the frame failed.
            for (int attempt = 0; attempt < 200 && colourDifferences != 0; attempt++)
            {
                window.sync ();
                colourDifferences = window.countColourDifferences (memoryScreen, gGamePalette);
                if (colourDifferences != 0)
                    rest (10);
            }
            printf ("mode %d effect %d shake %.1f: %d screen differences, %d window colour differences\n",
                    mode, effect, shake, differences, colourDifferences);
            if (differences != 0 || colourDifferences != 0)
                failures++;
        }
    destroy_bitmap (memoryScreen);
    destroy_bitmap (readBack);
    return failures == 0 ? 0 : 1;
}

bool fileExists (const char *name)
{
    return access (name, F_OK) == 0;
}

// Presses and releases F12 twice through the X server, each release only once
// the picture of that press exists.
pid_t startKeyPresser ()
{
    // The parent returns at once with the child's id, which it must wait for; the child never
    // leaves this function.
    const pid_t child = fork ();
    if (child != 0)
        return child;
    // The pattern is anchored at both ends, so only a window with exactly this title is found.
    const std::string window = std::string ("xdotool search --name '^") + WINDOW_TITLE + "$'";
    system ((window + " windowfocus >/dev/null 2>&1").c_str ());
    system ((window + " mousemove --window %1 40 40 >/dev/null 2>&1").c_str ());
    for (const char *name : { "qiv2.png", "qiv3.png" })
    {
        system ("xdotool keydown F12");
        // Waits 20 seconds at most for the file.
        for (int turn = 0; turn < 2000 && !fileExists (name); turn++)
            usleep (10000);
        // The key stays down for 100 ms after the file appears while the parent goes on polling,
        // so a hold that took a second picture would leave an extra file.
        usleep (100000);
        system ("xdotool keyup F12");
        // Gives the parent time to see the release, so that the next keydown counts as a new
        // press.
        usleep (200000);
    }
    // Skips the exit handlers Allegro registered in the parent, which would otherwise run in the
    // child on the shared display connection.
    _exit (0);
}

int checkScreenshot (const char *name, BITMAP *shown, int mode)
{
    PALETTE saved;
    // Keeps the loader from converting the picture, so the depth tested below is that of the file.
    set_color_conversion (COLORCONV_NONE);
    BITMAP *shot = load_png (name, saved);
    if (!shot)
    {
        fprintf (stderr, "%s is missing or unreadable\n", name);
        return 1;
    }
    // In modes 4 and 5 the screen lies on its side, so the upright file has width and height
    // exchanged.
    const bool turned = mode == 4 || mode == 5;
    const int width = turned ? shown->h : shown->w;
    const int height = turned ? shown->w : shown->h;
    int failures = 0;
    if (bitmap_color_depth (shot) != 8 || shot->w != width || shot->h != height)
    {
        fprintf (stderr, "%s is %d x %d x %d\n", name, shot->w, shot->h, bitmap_color_depth (shot));
        failures++;
    }
    else
        for (int y = 0; y < height && failures == 0; y++)
            for (int x = 0; x < width; x++)
            {
                int expected = getpixel (shown, x, y);
                // For a 480 x 640 screen the file is 640 x 480. Its pixel 0, 0 comes from screen
                // pixel 479, 0 in mode 4 and from 0, 639 in mode 5.
                if (mode == 4)
                    expected = getpixel (shown, shown->w - 1 - y, x);
                else if (mode == 5)
                    expected = getpixel (shown, y, shown->h - 1 - x);
                if (getpixel (shot, x, y) != expected)
                {
                    fprintf (stderr, "%s pixel %d, %d differs\n", name, x, y);
                    failures++;
                    // Leaves only the row; the failures test in the outer loop then ends the rest,
                    // so one wrong pixel is reported and not thousands.
                    break;
                }
            }
    for (int k = 0; k < 256; k++)
        if (saved[k].r != gGamePalette[k].r || saved[k].g != gGamePalette[k].g || saved[k].b != gGamePalette[k].b)
        {
            fprintf (stderr, "%s palette entry %d differs\n", name, k);
            failures++;
            break;
        }
    printf ("%s: %d x %d, %s\n", name, shot->w, shot->h, failures ? "differs" : "matches the screen");
    destroy_bitmap (shot);
    return failures;
}

int runScreenshots (int mode)
{
    // Empty files are enough, as only the names have to be taken. The working folder must not
    // already hold qiv2.png to qiv4.png, or the presser would not wait and the last check would
    // fail.
    for (const char *taken : { "qiv0.png", "qiv1.png" })
    {
        FILE *file = fopen (taken, "w");
        if (file)
            fclose (file);
    }
    gEffect = 3;
    fillRandom (gBackBuffer, 6);
    gSidebarFrameCount = 3;
    presentOneStep ();
    BITMAP *shown = create_bitmap_ex (8, screen->w, screen->h);
    blit (screen, shown, 0, 0, 0, 0, screen->w, screen->h);

    const pid_t presser = startKeyPresser ();
    int status = 0;
    bool presserDone = false;
    // With WNOHANG, waitpid gives 0 while the child still runs. The 4000 turns of 5 ms allow it
    // about 20 seconds.
    for (int turn = 0; turn < 4000 && !presserDone; turn++)
    {
        // Each turn stands for one step of a front-end screen: the frame is not redrawn.
        takeScreenshot ();
        presserDone = waitpid (presser, &status, WNOHANG) == presser;
        rest (5);
    }
    for (int turn = 0; turn < 20; turn++)
        takeScreenshot ();
    if (!presserDone)
    {
        // Only for a presser that overran its time; the second waitpid collects it so no zombie is
        // left.
        kill (presser, SIGKILL);
        waitpid (presser, &status, 0);
    }
    int failures = checkScreenshot ("qiv2.png", shown, mode) + checkScreenshot ("qiv3.png", shown, mode);
    if (fileExists ("qiv4.png"))
    {
        fprintf (stderr, "a hold wrote more than one file\n");
        failures++;
    }
    printf ("next screenshot number %d\n", gScreenshotNumber);
    // Numbers 0 and 1 were taken beforehand and 2 and 3 by the two presses, so 4 comes next.
    if (gScreenshotNumber != 4)
        failures++;
    destroy_bitmap (shown);
    return failures == 0 ? 0 : 1;
}

}

int main (int argc, char **argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: screen_probe MODE compose|screenshot\n");
        return 1;
    }
    const int mode = atoi (argv[1]);
    if (install_allegro (SYSTEM_AUTODETECT, &errno, atexit) != 0)
    {
        fprintf (stderr, "no display: %s\n", allegro_error);
        return 1;
    }
    install_timer ();
    install_keyboard ();
    set_window_title (WINDOW_TITLE);
    setUpFrameSources ();
    // A return value other than the wanted mode counts as refused, so the checks never run in a
    // substitute mode.
    if (setGraphicsMode (MODE_POLICY_EXACT, mode) != mode)
    {
        fprintf (stderr, "mode %d refused: %s\n", mode, allegro_error);
        return 2;
    }
    gScreenMode = mode;
    const int result = strcmp (argv[2], "compose") == 0 ? runCompose (mode) : runScreenshots (mode);
    set_gfx_mode (GFX_TEXT, 0, 0, 0, 0);
    return result;
}
