// make_sprites STAGING_DIR
//
// Draws the pictures of the global sprite list (content/data/sprite.dat) and
// writes them as 8-bit palette PNGs into STAGING_DIR/png/sprites/; then the
// level pictures: the tiles of the level lists and the interlude and effect
// backdrops (png/tile/) and the level sprites (png/sprites/). They carry
// the game palette read back from STAGING_DIR/png/system/pal01.png, so run this
// after the system pictures are staged. Colours are picked by their nearest
// palette entry, except where a sprite's preparation type recolours fixed
// entries: those pictures hold exactly the entries their type changes. The
// output depends on this file and the palette alone (fixed-seed noise).
#include "palette_png.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Draws the game's pictures as palette bitmaps and saves them as PNGs. main loads the palette
// first, because nearly all colours pass through nearest, which searches gPalette; then it draws
// the global sprites, the explosion frames and the level pictures. Tables pair file names with
// drawing functions, and those functions return a bitmap that the save helpers write with the same
// palette. Tiles and relay parts also take a TileTheme, so one function serves several stages. The
// noise state is shared: some drawers advance it, others save and restore it, so the order of
// drawing can change pictures.
struct Rgb
{
    int r, g, b;   // 0-255
};

// Filled by readPalette before anything is drawn. nearest picks from it and the save helpers write
// it into the files, so the indices in a bitmap and the colours in its file agree.
png_color gPalette[PAL_SIZE];
fs::path gStagingDir;
// Shared by all callers of noiseBelow. A new picture that draws from it without restoring it
// shifts the noise of those made later.
unsigned gNoiseState = 4242u;

// Returns 0 to n - 1, so n must be above zero. The upper half of the state is used because the low
// bits of such a generator repeat in short cycles.
int noiseBelow (int n)
{
    gNoiseState = gNoiseState * 1103515245u + 12345u;
    return (int) ((gNoiseState >> 16) % (unsigned) n);
}

// The game palette, from the staged palette picture. No C++ object lives
// across the setjmp.
int readPalette (const char *path)
{
    FILE *in = fopen (path, "rb");
    if (!in)
        return -1;
    // With no handlers given, libpng reports a fatal error by jumping back to the setjmp below.
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    // setjmp returns 0 when called directly and non-zero when libpng jumps back here, so this one
    // branch covers failed allocations as well as errors raised by the reads further down.
    if (!png || !info || setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        fclose (in);
        return -1;
    }
    png_init_io (png, in);
    // Reads up to the image data, which is enough to have the palette; the pixels are never
    // decoded.
    png_read_info (png, info);
    png_colorp entries = nullptr;
    int count = 0;
    // Stays at failure unless a palette chunk is found, so a picture without one is reported as an
    // error.
    int result = -1;
    if (png_get_PLTE (png, info, &entries, &count) == PNG_INFO_PLTE)
    {
        // The entries belong to info and are gone once it is destroyed, so they are copied here. A
        // palette with fewer colours than PAL_SIZE is filled up with black.
        for (int i = 0; i < PAL_SIZE; i++)
            gPalette[i] = i < count ? entries[i] : png_color {0, 0, 0};
        result = 0;
    }
    png_destroy_read_struct (&png, &info, nullptr);
    fclose (in);
    return result;
}

// The palette entry nearest to a colour; entry 0 is transparent and never picked.
int nearest (int r, int g, int b)
{
    // Starting at 1 leaves a valid result from the first comparison on and keeps entry 0 for
    // transparency.
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < PAL_SIZE; i++)
    {
        long dr = gPalette[i].red - r;
        long dg = gPalette[i].green - g;
        long db = gPalette[i].blue - b;
        // A weighted distance in which green counts most and blue least, roughly as the eye judges
        // brightness. Being off by 10 costs 400 in green, 300 in red and 200 in blue.
        long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The negative start marks that nothing has been compared yet. The strict comparison keeps
        // the lower index when two entries are equally near, so duplicate colours resolve the same
        // way each time.
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A colour between two, f from 0 to 1.
int blend (Rgb a, Rgb b, double f)
{
    // Mixes each channel separately and then looks the result up, so a gradient has no more steps
    // than the palette offers between its two ends.
    return nearest ((int) lround (a.r + (b.r - a.r) * f), (int) lround (a.g + (b.g - a.g) * f),
                    (int) lround (a.b + (b.b - a.b) * f));
}

// Shading and plating, shared by the craft and the tiles (defined with the tiles).
int shadeOf (Rgb c, double f);
void drawPlate (BITMAP *picture, int x0, int y0, int x1, int y1, Rgb metal, unsigned salt);
void drawRivet (BITMAP *picture, int x, int y, Rgb metal);

// For the global sprites; saveLevelPicture does the same with a folder of the caller's choice.
void savePicture (BITMAP *picture, const char *name)
{
    savePngFile (gStagingDir / "png" / "sprites" / name, picture, gPalette);
}

// Concentric discs from the outside in: colours[0] is the rim.
void drawOrb (BITMAP *picture, int cx, int cy, int radius, const int *colours, int count)
{
    for (int ring = 0; ring < count; ring++)
    {
        // Integer division sets the radii: radius 7 with six colours gives 7, 6, 5, 4, 3 and 2.
        // Larger discs go first so that smaller ones stay visible. With more colours than the
        // radius has pixels, neighbours can share a radius and the later colour covers the
        // earlier.
        int r = radius - ring * radius / count;
        circlefill (picture, cx, cy, r, colours[ring]);
    }
}

// A bolt: a rounded bar with its rim, body and core colours, brightest at the tip.
BITMAP *drawBolt (int w, int h, int rim, int body, int core)
{
    BITMAP *picture = newPicture (w, h);
    int cx = w / 2;
    // An even width has no middle column, so each ellipse is drawn twice, one pixel apart, to stay
    // symmetric. For 8 x 16 the centres are columns 3 and 4 with radius 3, which fills columns 0
    // to 7.
    ellipsefill (picture, cx - 1, h / 2, w / 2 - 1, h / 2 - 1, rim);
    ellipsefill (picture, cx, h / 2, w / 2 - 1, h / 2 - 1, rim);
    ellipsefill (picture, cx - 1, h / 2, w / 4, h / 2 - 2, body);
    ellipsefill (picture, cx, h / 2, w / 4, h / 2 - 2, body);
    // Stops four rows short of the bottom but starts two rows from the top, which moves the bright
    // core towards the tip.
    rectfill (picture, cx - 1, 2, cx, h - 5, core);
    return picture;
}

// The shadow goes first, one pixel down and right, so that the text covers it where they overlap.
// The -1 leaves the background untouched.
void textShadowed (BITMAP *picture, const char *text, int x, int y, int colour, int shadow)
{
    textout_ex (picture, font, text, x + 1, y + 1, shadow, -1);
    textout_ex (picture, font, text, x, y, colour, -1);
}

// ---- Shots ----

BITMAP *makeShotA ()
{
    return drawBolt (8, 16, nearest (40, 110, 210), nearest (120, 220, 255), 15);
}

// Type 6 turns 15 and 102 into 56.
BITMAP *makeShotB ()
{
    // 102 and 15 are given as entry numbers rather than colours, since nearest might choose
    // another entry of similar colour and the recolouring would then miss it.
    return drawBolt (8, 16, nearest (150, 90, 20), 102, 15);
}

// Type 7 changes 15, 5, 13, 35 and 60.
BITMAP *makeWeaponShot0 ()
{
    BITMAP *picture = drawBolt (10, 14, 35, 13, 15);
    // The bolt holds three of the five entries that this type changes; these pixels at both ends
    // add the other two, 5 and 60. Draw them after the bolt, or it would cover them.
    putpixel (picture, 4, 1, 5);
    putpixel (picture, 5, 1, 5);
    putpixel (picture, 4, 12, 60);
    putpixel (picture, 5, 12, 60);
    return picture;
}

// Type 8 changes 55, 1, 9, 56 and 102.
BITMAP *makeWeaponShot1 ()
{
    BITMAP *picture = drawBolt (10, 14, 1, 9, 102);
    // As in the other weapon shot, the end pixels bring in the two entries the bolt itself lacks,
    // here 55 and 56.
    putpixel (picture, 4, 1, 55);
    putpixel (picture, 5, 1, 55);
    putpixel (picture, 4, 12, 56);
    putpixel (picture, 5, 12, 56);
    return picture;
}

BITMAP *makeFanShot ()
{
    BITMAP *picture = newPicture (8, 12);
    // Allegro's polygon takes the number of corners and a flat list of x, y pairs, so four corners
    // need eight numbers. The same layout is used for the polygons below.
    int tip[] = {4, 0, 7, 9, 4, 7, 0, 9};
    polygon (picture, 4, tip, nearest (230, 120, 20));
    int core[] = {4, 2, 5, 7, 4, 6, 3, 7};
    polygon (picture, 4, core, nearest (255, 230, 120));
    putpixel (picture, 4, 11, nearest (200, 60, 0));
    putpixel (picture, 3, 10, nearest (200, 60, 0));
    return picture;
}

// ---- Bullets ----

// The five entries that the substitutions A, B and C replace.
const int SUBSTITUTED[5] = {252, 112, 40, 12, 4};

BITMAP *makeReflectedBullet ()
{
    BITMAP *picture = newPicture (10, 10);
    drawOrb (picture, 4, 4, 4, SUBSTITUTED, 5);
    putpixel (picture, 4, 4, 15);
    return picture;
}

BITMAP *makeSmallBullet ()
{
    BITMAP *picture = newPicture (8, 8);
    // Three colours on radius 3 give discs of 3, 2 and 1, and the single pixel that follows
    // becomes the bright centre.
    const int colours[] = {nearest (150, 0, 40), nearest (240, 60, 110), nearest (255, 180, 210)};
    drawOrb (picture, 3, 3, 3, colours, 3);
    putpixel (picture, 3, 3, 15);
    return picture;
}

BITMAP *makeBigBullet ()
{
    BITMAP *picture = newPicture (16, 16);
    // The outer rim is a looked-up colour and stays as it is under a substitution; the five discs
    // inside it use the entries that are replaced, so the bullet's body changes colour and its
    // outline does not.
    const int colours[] = {nearest (110, 10, 0), SUBSTITUTED[0], SUBSTITUTED[1], SUBSTITUTED[2], SUBSTITUTED[3],
                           SUBSTITUTED[4]};
    drawOrb (picture, 7, 7, 7, colours, 6);
    circlefill (picture, 7, 7, 1, 15);
    return picture;
}

BITMAP *makeDebris ()
{
    BITMAP *picture = newPicture (7, 7);
    int shard[] = {1, 0, 6, 2, 5, 6, 0, 4};
    // The shard, the line across it and the three loose pixels use one substituted entry each, so
    // all five occur even in a picture this small.
    polygon (picture, 4, shard, SUBSTITUTED[2]);
    line (picture, 1, 1, 5, 5, SUBSTITUTED[3]);
    putpixel (picture, 2, 3, SUBSTITUTED[4]);
    putpixel (picture, 5, 2, SUBSTITUTED[1]);
    putpixel (picture, 1, 4, SUBSTITUTED[0]);
    return picture;
}

// Type 9 changes 54, 1, 9, 56 and 100.
BITMAP *makeNeutralisedBullet ()
{
    BITMAP *picture = newPicture (8, 8);
    const int colours[] = {100, 56, 54, 9};
    drawOrb (picture, 3, 3, 3, colours, 4);
    putpixel (picture, 3, 3, 1);
    return picture;
}

BITMAP *makeScoreTag ()
{
    BITMAP *picture = newPicture (24, 8);
    // Allegro's built-in font is 8 x 8, so three digits exactly fill the 24 x 8 picture.
    textout_ex (picture, font, "100", 0, 0, nearest (255, 220, 60), -1);
    // Gives the digits a darker lower part. Only pixels already set are changed, which works
    // because nearest never returns 0, so a drawn pixel always differs from the empty background.
    for (int x = 0; x < 24; x++)
        for (int y = 5; y < 8; y++)
            if (getpixel (picture, x, y))
                putpixel (picture, x, y, nearest (230, 140, 20));
    return picture;
}

// A seed: a knobbly green pod with a glowing heart; it later bursts.
BITMAP *makeSeedBullet ()
{
    BITMAP *picture = newPicture (12, 12);
    const int colours[] = {nearest (30, 70, 10), nearest (90, 170, 30), nearest (180, 230, 70)};
    drawOrb (picture, 5, 5, 5, colours, 3);
    for (int k = 0; k < 6; k++)
    {
        // The constant is a sixth of a full turn in radians. Knob 0 lands at (9, 5) and knob 1 at
        // (7, 8).
        double a = k * 1.0471976;
        putpixel (picture, 5 + (int) lround (4 * cos (a)), 5 + (int) lround (4 * sin (a)), nearest (20, 40, 0));
    }
    circlefill (picture, 5, 5, 1, nearest (255, 240, 120));
    return picture;
}

// A needle pointing down the screen (angle 0), rotated by its frames.
BITMAP *makeNeedleBullet ()
{
    BITMAP *picture = newPicture (8, 12);
    int body[] = {3, 0, 4, 0, 6, 5, 4, 11, 3, 11, 1, 5};
    polygon (picture, 6, body, nearest (160, 30, 150));
    int core[] = {3, 2, 4, 2, 5, 5, 4, 9, 3, 9, 2, 5};
    polygon (picture, 6, core, nearest (250, 120, 240));
    // Allegro's vline takes x, then the first and last y; hline takes the first x, y, then the
    // last x. Both include their end points.
    vline (picture, 3, 4, 8, nearest (255, 230, 255));
    return picture;
}

// ---- Items ----

BITMAP *makeCapsule (int size, const char *letter, int rim, int body, int shine)
{
    BITMAP *picture = newPicture (size, size);
    // The disc covers 0 to 2c, leaving the last row and column empty. Size 12 gives c = 5, size 16
    // gives c = 7.
    int c = size / 2 - 1;
    circlefill (picture, c, c, c, rim);
    circlefill (picture, c, c, c - 1, body);
    // A small highlight up and left of the centre: for size 16 a disc of radius 1 at (5, 5). It is
    // drawn before the letter so that the letter stays readable.
    circlefill (picture, c - c / 3, c - c / 3, c / 4, shine);
    textShadowed (picture, letter, c - 3, c - 3, 15, nearest (30, 20, 10));
    return picture;
}

// Substitution A changes the rim and body entries.
BITMAP *makeSmallItem ()
{
    return makeCapsule (12, "P", SUBSTITUTED[3], SUBSTITUTED[2], SUBSTITUTED[4]);
}

BITMAP *makeBigItem ()
{
    BITMAP *picture = makeCapsule (16, "P", nearest (120, 40, 0), nearest (230, 110, 10), nearest (255, 230, 150));
    // Same centre and radius as the capsule's own rim at this size, so it recolours the outline in
    // gold. If the capsule's size changes, these numbers must follow.
    circle (picture, 7, 7, 7, nearest (255, 200, 60));
    return picture;
}

BITMAP *makeScoreItem ()
{
    // Three nested shapes from dark to pale, each inside the one before, give the gem its facets;
    // the order is what keeps the smaller ones visible.
    BITMAP *picture = newPicture (14, 14);
    int gem[] = {6, 0, 13, 6, 6, 13, 0, 6};
    polygon (picture, 4, gem, nearest (20, 60, 160));
    int face[] = {6, 2, 10, 6, 6, 10, 2, 6};
    polygon (picture, 4, face, nearest (60, 140, 240));
    int shine[] = {6, 3, 8, 5, 6, 6, 4, 5};
    polygon (picture, 4, shine, nearest (190, 230, 255));
    putpixel (picture, 5, 4, 15);
    return picture;
}

// The score item's second frame: the same gem with a sparkle.
BITMAP *makeScoreItemGlint ()
{
    BITMAP *picture = makeScoreItem ();
    int sparkle = nearest (255, 255, 220);
    hline (picture, 2, 4, 8, sparkle);
    vline (picture, 5, 1, 7, sparkle);
    putpixel (picture, 9, 9, 15);
    // The two sparkle lines cross at (5, 4) and have just painted over the gem's highlight, so it
    // is set again.
    putpixel (picture, 5, 4, 15);
    return picture;
}

BITMAP *makeShieldItem ()
{
    BITMAP *picture = newPicture (14, 14);
    // The outer hexagon remains visible as a border around the inner one, which is inset by about
    // two pixels.
    int hexagon[] = {3, 0, 10, 0, 13, 6, 10, 13, 3, 13, 0, 6};
    polygon (picture, 6, hexagon, nearest (0, 90, 80));
    int inner[] = {4, 2, 9, 2, 11, 6, 9, 11, 4, 11, 2, 6};
    polygon (picture, 6, inner, nearest (40, 190, 170));
    textShadowed (picture, "S", 3, 3, 15, nearest (0, 50, 40));
    return picture;
}

// The stage capsule: a gold ring around a teal core with a star; the second
// frame pulses brighter.
BITMAP *drawStageCapsule (bool bright)
{
    BITMAP *picture = newPicture (16, 16);
    // The flag changes colours only. The shapes are the same in both frames, so the item does not
    // appear to move when they alternate.
    circlefill (picture, 7, 7, 7, bright ? nearest (255, 230, 90) : nearest (200, 150, 20));
    circlefill (picture, 7, 7, 5, bright ? nearest (80, 240, 220) : nearest (20, 150, 140));
    int star[] = {7, 3, 8, 6, 11, 7, 8, 8, 7, 11, 6, 8, 3, 7, 6, 6};
    polygon (picture, 8, star, bright ? 15 : nearest (230, 255, 240));
    circle (picture, 7, 7, 7, nearest (120, 70, 0));
    return picture;
}

BITMAP *makeStageCapsule ()
{
    return drawStageCapsule (false);
}

BITMAP *makeStageCapsuleGlint ()
{
    return drawStageCapsule (true);
}

// ---- Explosion frames ----

// A fireball of `size` pixels: white-hot at first, breaking into smoke.
BITMAP *makeExplosion (int size, int frame)
{
    BITMAP *picture = newPicture (size, size);
    const Rgb white = {255, 255, 240}, yellow = {255, 220, 80}, orange = {240, 110, 10}, red = {150, 20, 0},
              smoke = {70, 60, 60};
    // For an even size the centre lies between pixels, at 7.5 for 16, which keeps the ball
    // symmetric.
    double centre = (size - 1) / 2.0;
    // The ball grows by 9 percent of the size per frame: at 16 pixels the radius runs 3.52, 4.96,
    // 6.4 and 7.84. Frame 3 reaches 0.49 of the size, so a further frame would outgrow the
    // picture.
    double outer = size * (0.22 + 0.09 * frame);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            // Shifts the distance by up to 5 percent of the size either way, which roughens the
            // edge and the colour bands. The draw comes before the cut-off test, so pixels outside
            // the ball use up a noise value too.
            double d = hypot (x - centre, y - centre) + (noiseBelow (100) - 50) * size / 1000.0;
            if (d > outer)
                continue;
            double f = d / outer;
            int colour;
            // The last frame keeps about one pixel in three: noiseBelow (3) is non-zero two times
            // out of three, and those pixels become transparent.
            if (frame == 3)
                colour = noiseBelow (3) ? 0 : blend (smoke, red, f * 0.5);
            else if (f < 0.45 - 0.15 * frame)
                colour = blend (white, yellow, f * 2.0);
            else if (f < 0.75)
                colour = blend (yellow, orange, (f - 0.3) * 2.2);
            else
                colour = blend (orange, red, (f - 0.75) * 4.0);
            // Older frames break up into holes.
            if (frame == 2 && noiseBelow (6) == 0)
                colour = 0;
            putpixel (picture, x, y, colour);
        }
    return picture;
}

// ---- Craft, all nose down ----

// Engine glows at the top: dim, or lit for the second idle frame.
void drawEngines (BITMAP *picture, const int *xs, int count, int y, bool lit)
{
    // Both frames have the glow in the same columns. Lit, it is three rows tall with its bright
    // spot one row lower; dim, it is two rows tall. Each x in xs is the left of two columns.
    int outer = lit ? nearest (255, 150, 40) : nearest (150, 60, 10);
    int inner = lit ? nearest (255, 240, 170) : nearest (230, 120, 20);
    for (int e = 0; e < count; e++)
    {
        rectfill (picture, xs[e], y, xs[e] + 1, y + (lit ? 2 : 1), outer);
        putpixel (picture, xs[e], y + (lit ? 1 : 0), inner);
        putpixel (picture, xs[e] + 1, y + (lit ? 1 : 0), inner);
    }
}

BITMAP *drawPopcorn (bool lit)
{
    BITMAP *picture = newPicture (16, 16);
    int dark = nearest (60, 10, 20), hull = nearest (170, 30, 50), light = nearest (240, 110, 110);
    // The right wing mirrors the left through x = 15 - x, so corner (6, 11) answers to (9, 11).
    // Move both when changing either.
    int leftWing[] = {0, 4, 6, 5, 6, 11, 1, 13};
    int rightWing[] = {15, 4, 9, 5, 9, 11, 14, 13};
    polygon (picture, 4, leftWing, dark);
    polygon (picture, 4, rightWing, dark);
    line (picture, 1, 5, 5, 6, hull);
    line (picture, 14, 5, 10, 6, hull);
    // Two ellipses one column apart keep the hull centred on columns 7 and 8, where the engine's
    // two columns also sit.
    ellipsefill (picture, 7, 8, 3, 6, hull);
    ellipsefill (picture, 8, 8, 3, 6, hull);
    ellipsefill (picture, 7, 7, 1, 3, light);
    ellipsefill (picture, 8, 7, 1, 3, light);
    rectfill (picture, 7, 11, 8, 12, nearest (120, 220, 255));
    const int engines[] = {7};
    drawEngines (picture, engines, 1, 0, lit);
    return picture;
}

BITMAP *makePopcorn ()
{
    return drawPopcorn (false);
}

BITMAP *makePopcornLit ()
{
    return drawPopcorn (true);
}

BITMAP *drawDart (bool lit)
{
    BITMAP *picture = newPicture (16, 24);
    int dark = nearest (20, 50, 40), hull = nearest (40, 150, 110), light = nearest (150, 240, 190);
    // The wings form one outline across the craft and go first, so that the body drawn next covers
    // their middle.
    int wings[] = {0, 6, 7, 12, 8, 12, 15, 6, 15, 11, 8, 20, 7, 20, 0, 11};
    polygon (picture, 8, wings, dark);
    int body[] = {6, 2, 9, 2, 10, 14, 7, 23, 8, 23, 5, 14};
    polygon (picture, 6, body, hull);
    line (picture, 7, 4, 7, 18, light);
    line (picture, 1, 7, 6, 12, hull);
    line (picture, 14, 7, 9, 12, hull);
    putpixel (picture, 7, 15, nearest (255, 240, 120));
    putpixel (picture, 8, 15, nearest (255, 240, 120));
    // Two glows of two columns each fill columns 6 to 9 at the top edge, matching the body's width
    // there. They are drawn last and so lie over the hull.
    const int engines[] = {6, 8};
    drawEngines (picture, engines, 2, 0, lit);
    return picture;
}

BITMAP *makeDart ()
{
    return drawDart (false);
}

BITMAP *makeDartLit ()
{
    return drawDart (true);
}

// The gunship keeps a round mount in its middle, where its turret rides.
BITMAP *makeGunship ()
{
    BITMAP *picture = newPicture (48, 32);
    int deep = nearest (30, 34, 48), hull = nearest (80, 88, 110), plate = nearest (120, 128, 150),
        edge = nearest (170, 178, 196);
    const int engines[] = {8, 18, 28, 38};
    // The engines come before the hull, which starts at row 3; the lit glow takes rows 0 to 2 and
    // so stays visible.
    drawEngines (picture, engines, 4, 0, true);
    int outline[] = {4, 3, 43, 3, 47, 12, 42, 24, 30, 27, 24, 31, 17, 27, 5, 24, 0, 12};
    polygon (picture, 9, outline, deep);
    int deck[] = {6, 5, 41, 5, 45, 12, 40, 22, 29, 25, 24, 28, 18, 25, 7, 22, 2, 12};
    polygon (picture, 9, deck, hull);
    // x takes 6, 14, 22, 30 and 38, and the test drops 22 and 30 to leave the middle free. The
    // mount is drawn afterwards and covers the part of the plate at 14 that reaches under it.
    for (int x = 6; x < 42; x += 8)
        if (x < 16 || x > 30)
        {
            rectfill (picture, x, 8, x + 5, 18, plate);
            hline (picture, x, 8, x + 5, edge);
        }
    circlefill (picture, 23, 14, 7, deep);
    circle (picture, 23, 14, 7, edge);
    for (int x = 4; x < 46; x += 10)
        putpixel (picture, x, 12, nearest (255, 40, 40));
    return picture;
}

BITMAP *makeTurret ()
{
    BITMAP *picture = newPicture (24, 24);
    int base[] = {7, 1, 16, 1, 22, 7, 22, 16, 16, 22, 7, 22, 1, 16, 1, 7};
    polygon (picture, 8, base, nearest (40, 46, 60));
    int plate[] = {8, 3, 15, 3, 20, 8, 20, 15, 15, 20, 8, 20, 3, 15, 3, 8};
    polygon (picture, 8, plate, nearest (90, 100, 120));
    // Walks the four corners: bit 0 of k picks the column, 18 or 5, and bit 1 the row, 5 or 18.
    for (int k = 0; k < 4; k++)
        putpixel (picture, k % 2 ? 5 : 18, k / 2 ? 18 : 5, nearest (255, 60, 40));
    circlefill (picture, 11, 11, 5, nearest (60, 70, 90));
    circlefill (picture, 11, 10, 3, nearest (150, 160, 180));
    // A dark barrel four columns wide with a lighter one of two columns on top of it, which leaves
    // a dark line down each side. It ends at the bottom row, the picture's edge.
    rectfill (picture, 10, 14, 13, 23, nearest (50, 56, 70));
    rectfill (picture, 11, 14, 12, 22, nearest (130, 140, 160));
    putpixel (picture, 10, 9, 15);
    return picture;
}

// The hornet: a striped wasp of a craft with swept wings, nose down.
BITMAP *makeHornet ()
{
    BITMAP *picture = newPicture (16, 16);
    int wings[] = {0, 2, 7, 7, 8, 7, 15, 2, 13, 9, 8, 10, 7, 10, 2, 9};
    polygon (picture, 8, wings, nearest (120, 90, 20));
    line (picture, 1, 3, 6, 7, nearest (230, 200, 80));
    line (picture, 14, 3, 9, 7, nearest (230, 200, 80));
    ellipsefill (picture, 7, 7, 2, 7, nearest (40, 30, 10));
    ellipsefill (picture, 8, 7, 2, 7, nearest (40, 30, 10));
    // Four stripes, at rows 2, 5, 8 and 11, laid over the dark body.
    for (int y = 2; y < 12; y += 3)
        hline (picture, 6, y, 9, nearest (250, 200, 30));
    putpixel (picture, 7, 14, nearest (255, 60, 40));
    putpixel (picture, 8, 14, nearest (255, 60, 40));
    const int engines[] = {7};
    drawEngines (picture, engines, 1, 0, true);
    return picture;
}

// A burning wreck: a broken hull with torn plates and flames.
BITMAP *makeWreck ()
{
    BITMAP *picture = newPicture (20, 20);
    int hull[] = {3, 2, 12, 0, 18, 6, 17, 14, 10, 19, 2, 15, 0, 8};
    polygon (picture, 7, hull, nearest (50, 50, 60));
    int plate[] = {5, 4, 11, 3, 15, 7, 14, 12, 9, 16, 4, 13};
    polygon (picture, 6, plate, nearest (100, 100, 115));
    line (picture, 6, 5, 13, 13, nearest (25, 25, 30));
    line (picture, 12, 4, 7, 14, nearest (25, 25, 30));
    const int flames[] = {nearest (200, 40, 0), nearest (255, 140, 20), nearest (255, 240, 140)};
    // The same three flame colours serve both fires; the smaller radius makes the second one a
    // weaker flame.
    drawOrb (picture, 13, 10, 3, flames, 3);
    drawOrb (picture, 6, 8, 2, flames, 3);
    putpixel (picture, 16, 4, nearest (255, 200, 60));
    return picture;
}

// The cargo pod: a banded container with a window onto the capsule inside.
BITMAP *makePod ()
{
    BITMAP *picture = newPicture (24, 24);
    // All the shell's tones are shades of this one colour, so changing it recolours the whole
    // container except for the window and the lamps.
    Rgb shell = {150, 120, 70};
    circlefill (picture, 11, 11, 11, shadeOf (shell, 0.35));
    circlefill (picture, 11, 11, 10, shadeOf (shell, 0.8));
    circlefill (picture, 10, 10, 7, shadeOf (shell, 1.1));
    // Each band is a dark row with a light one below it, which reads as a groove. The window is
    // drawn later so that nothing crosses it.
    for (int y : {4, 18})
    {
        hline (picture, 3, y, 19, shadeOf (shell, 0.4));
        hline (picture, 3, y + 1, 19, shadeOf (shell, 1.4));
    }
    circlefill (picture, 11, 11, 4, nearest (20, 40, 50));
    circlefill (picture, 11, 11, 3, nearest (40, 200, 190));
    putpixel (picture, 10, 10, 15);
    for (int k = 0; k < 4; k++)
        putpixel (picture, k % 2 ? 3 : 19, k / 2 ? 15 : 7, nearest (255, 60, 40));
    return picture;
}

// The heavy gunship, nose down: a broad armoured hull with a gun pod on each
// flank (their muzzles at (12, 36) and (52, 36)), a bridge and four engines.
// A 64 x 40 hull with four engines at the top: its dark outline and its deck
// inside, nine points each.
BITMAP *drawWideHull (const int *hull, const int *deck, Rgb armour, Rgb dark, bool lit)
{
    BITMAP *picture = newPicture (64, 40);
    const int engines[] = {18, 26, 36, 44};
    // Drawn before the hull so that the hull covers the lower part of any overlap. The hulls
    // passed in start at row 3, just below the lit glow.
    drawEngines (picture, engines, 4, 0, lit);
    // Both lists must hold nine corners, eighteen numbers, as the count is fixed here and not
    // passed in.
    polygon (picture, 9, hull, shadeOf (dark, 1.0));
    polygon (picture, 9, deck, shadeOf (armour, 0.8));
    return picture;
}

BITMAP *drawHeavy (bool lit)
{
    Rgb armour = {120, 100, 90}, dark = {44, 36, 34};
    const int hull[] = {6, 3, 57, 3, 63, 14, 56, 30, 40, 34, 32, 39, 23, 34, 7, 30, 0, 14};
    const int deck[] = {9, 5, 54, 5, 59, 14, 53, 27, 39, 31, 32, 35, 24, 31, 10, 27, 4, 14};
    BITMAP *picture = drawWideHull (hull, deck, armour, dark, lit);
    // Four plates, at x = 10, 21, 32 and 43, each nine pixels wide with two between them. Passing
    // x as the salt gives each plate its own grain.
    for (int x = 10; x < 54; x += 11)
    {
        drawPlate (picture, x, 8, x + 8, 16, armour, (unsigned) x);
        drawRivet (picture, x + 2, 10, armour);
    }
    for (int x : {8, 48})
    {
        rectfill (picture, x, 18, x + 7, 30, shadeOf (dark, 1.3));
        drawPlate (picture, x + 1, 19, x + 6, 27, armour, 80u + x);
        // For x = 8 the barrel takes columns 11 and 12, for x = 48 columns 51 and 52, down to row
        // 37. The muzzle positions noted above depend on these numbers.
        rectfill (picture, x + 3, 28, x + 4, 37, shadeOf (armour, 1.3));
    }
    int bridge[] = {26, 18, 37, 18, 40, 25, 32, 31, 23, 25};
    polygon (picture, 5, bridge, shadeOf (armour, 1.1));
    // Besides the engines, this window stripe is what tells the lit frame from the dim one.
    hline (picture, 28, 21, 35, lit ? nearest (255, 200, 80) : nearest (120, 220, 255));
    hline (picture, 29, 22, 34, nearest (60, 150, 220));
    for (int x = 6; x < 60; x += 9)
        putpixel (picture, x, 14, nearest (255, 40, 40));
    return picture;
}

BITMAP *makeHeavy ()
{
    return drawHeavy (false);
}

BITMAP *makeHeavyLit ()
{
    return drawHeavy (true);
}

// A carrier seen from above, nose down, engines at the top: big enough to be
// held only in run-length form.
BITMAP *makeCarrier ()
{
    const int w = 320, h = 96;
    BITMAP *picture = newPicture (w, h);
    int deepHull = nearest (24, 28, 40), hull = nearest (60, 68, 86), plating = nearest (96, 104, 122),
        edge = nearest (150, 158, 176), glow = nearest (255, 150, 40), hot = nearest (255, 230, 140);
    // Each of the four engines is three boxes from dark to bright, painted before the hull so that
    // the hull closes over their lower ends.
    for (int e = 0; e < 4; e++)
    {
        int x = 64 + e * 64;
        rectfill (picture, x - 10, 8, x + 10, 34, deepHull);
        rectfill (picture, x - 7, 2, x + 7, 10, glow);
        rectfill (picture, x - 4, 0, x + 4, 5, hot);
    }
    int outline[] = {24, 28, 296, 28, 316, 46, 300, 68, 200, 78, 160, 95, 120, 78, 20, 68, 4, 46};
    polygon (picture, 9, outline, deepHull);
    int deck[] = {30, 33, 290, 33, 306, 46, 294, 62, 196, 72, 160, 87, 124, 72, 26, 62, 14, 46};
    polygon (picture, 9, deck, hull);
    for (int x = 36; x < 286; x += 18)
    {
        // Uneven plate edges from the shared noise, two draws for each plate. No other picture in
        // PICTURES draws from that noise, so the number of plates here affects the explosions made
        // after it.
        int top = 36 + noiseBelow (3), bottom = 58 - noiseBelow (4);
        rectfill (picture, x, top, x + 14, bottom, plating);
        hline (picture, x, top, x + 14, edge);
    }
    int bridge[] = {140, 40, 180, 40, 186, 62, 160, 80, 134, 62};
    polygon (picture, 5, bridge, plating);
    hline (picture, 146, 48, 174, nearest (120, 220, 255));
    hline (picture, 148, 50, 172, nearest (60, 150, 220));
    for (int t = 0; t < 3; t++)
    {
        // Turret 1 sits on the centre line at (160, 66); 0 and 2 sit at x = 82 and 238, each 78
        // pixels from it.
        int x = t == 1 ? 160 : t == 0 ? 82 : 238, y = t == 1 ? 66 : 52;
        circlefill (picture, x, y, 8, deepHull);
        circlefill (picture, x, y, 6, edge);
        circlefill (picture, x - 1, y - 1, 3, plating);
        rectfill (picture, x - 1, y + 4, x + 1, y + 12, deepHull);
    }
    for (int x = 30; x < 292; x += 26)
    {
        // The remainder staggers the lower lights by up to two rows: x = 30, 56 and 82 give rows
        // 64, 66 and 65.
        putpixel (picture, x, 64 + (x % 3), nearest (255, 40, 40));
        putpixel (picture, x, 31, 15);
    }
    return picture;
}

// Pairs an output name, extension included, with a function that takes nothing and returns a new
// bitmap. Variants of a picture therefore need a small wrapper that fixes the flag.
struct SpritePicture
{
    const char *name;
    BITMAP *(*draw) ();
};

// To add a global sprite, write its function and give it a row here. A function that uses
// noiseBelow changes what later users of the noise receive, unless it restores gNoiseState.
const SpritePicture PICTURES[] = {
    {"spr_shot_a.png", makeShotA},
    {"spr_shot_b.png", makeShotB},
    {"spr_shot_fan.png", makeFanShot},
    {"spr_shot_w0.png", makeWeaponShot0},
    {"spr_shot_w1.png", makeWeaponShot1},
    {"spr_bullet_refl.png", makeReflectedBullet},
    {"spr_bullet_s.png", makeSmallBullet},
    {"spr_bullet_b.png", makeBigBullet},
    {"spr_debris.png", makeDebris},
    {"spr_bullet_n.png", makeNeutralisedBullet},
    {"spr_score_tag.png", makeScoreTag},
    {"spr_item_s.png", makeSmallItem},
    {"spr_item_b.png", makeBigItem},
    {"spr_item_score.png", makeScoreItem},
    {"spr_item_glint.png", makeScoreItemGlint},
    {"spr_item_shield.png", makeShieldItem},
    {"spr_popcorn.png", makePopcorn},
    {"spr_popcorn_lit.png", makePopcornLit},
    {"spr_dart.png", makeDart},
    {"spr_dart_lit.png", makeDartLit},
    {"spr_gunship.png", makeGunship},
    {"spr_turret.png", makeTurret},
    {"spr_carrier.png", makeCarrier},
    {"spr_bullet_seed.png", makeSeedBullet},
    {"spr_bullet_needle.png", makeNeedleBullet},
    {"spr_item_stage.png", makeStageCapsule},
    {"spr_item_stage_glint.png", makeStageCapsuleGlint},
    {"spr_hornet.png", makeHornet},
    {"spr_wreck.png", makeWreck},
    {"spr_pod.png", makePod},
    {"spr_heavy.png", makeHeavy},
    {"spr_heavy_lit.png", makeHeavyLit},
};

// ---- Level pictures: tiles, level sprites, interlude and effect backdrops ----

// A stage's colours: the metal of its plates and the accent of its lights.
struct TileTheme
{
    // Goes in front of the tile names. Its second character also names the theme's relay core
    // files in makeLevelPictures, so it must be a letter no other theme uses.
    const char *prefix;
    Rgb metal, accent;
};

// Level A's and those of the short stages C to K, each after its side panel.
const TileTheme TILE_THEMES[] = {
    {"tA_", {96, 108, 132}, {80, 170, 255}},
    {"tC_", {120, 80, 70}, {255, 120, 40}},   {"tD_", {80, 70, 110}, {190, 120, 255}},
    {"tE_", {92, 116, 118}, {60, 230, 190}},  {"tF_", {100, 110, 100}, {90, 230, 90}},
    {"tG_", {100, 100, 130}, {200, 110, 255}}, {"tH_", {110, 90, 110}, {255, 120, 230}},
    {"tI_", {130, 90, 80}, {255, 160, 140}},  {"tJ_", {100, 130, 150}, {160, 240, 255}},
    {"tK_", {120, 110, 100}, {255, 170, 60}},
};

// The side of a square tile in pixels. Several drawers also use fixed coordinates such as 15 or 10
// that assume 20, so this cannot be changed by itself.
constexpr int TILE = 20;

// Multiplies each channel, rounds it and holds it within 0 to 255. {96, 108, 132} at 1.3 becomes
// {125, 140, 172}. A strong factor can cap one channel before the others and so shift the hue.
Rgb scaled (Rgb c, double f)
{
    auto part = [f] (int v) { return std::max (0, std::min (255, (int) lround (v * f))); };
    return {part (c.r), part (c.g), part (c.b)};
}

// The usual way to a colour here: a factor below 1 darkens, above 1 lightens, and the result is
// the nearest palette entry. Close factors may give the same entry, so a slight change need not
// show.
int shadeOf (Rgb c, double f)
{
    Rgb s = scaled (c, f);
    return nearest (s.r, s.g, s.b);
}

// A bevelled plate: lit top and left edges, shadowed bottom and right, a soft
// gradient and a faint brushed grain.
void drawPlate (BITMAP *picture, int x0, int y0, int x1, int y1, Rgb metal, unsigned salt)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            // Falls from 0.95 in the top row to 0.70 in the bottom one. The max keeps the division
            // valid for a plate one row high.
            double f = 0.95 - 0.25 * (y - y0) / std::max (1, y1 - y0);
            // The grain is a hash of position and salt rather than a call to noiseBelow, so plates
            // can be added or removed without touching the shared noise. Equal position and salt
            // always give equal grain.
            unsigned h = (unsigned) (x * 7 + y * 131 + salt * 977) * 2654435761u;
            // The top four bits give 0 to 15, of which six values divide by 3, so about three
            // pixels in eight are slightly darker.
            f += ((h >> 28) % 3 == 0) ? -0.05 : 0.0;
            // The lit edges are tested first, so the top right and bottom left corners are light.
            // The corner coordinates are inclusive.
            if (y == y0 || x == x0)
                f = 1.3;
            else if (y == y1 || x == x1)
                f = 0.45;
            putpixel (picture, x, y, shadeOf (metal, f));
        }
}

// Two pixels on a diagonal: light above left and dark below right, in keeping with the plates'
// light.
void drawRivet (BITMAP *picture, int x, int y, Rgb metal)
{
    putpixel (picture, x, y, shadeOf (metal, 1.5));
    putpixel (picture, x + 1, y + 1, shadeOf (metal, 0.35));
}

// The base for many other tiles, which draw over it. The rivets start at 2 and 16 and are two
// pixels across, so they stand two pixels in from each edge.
BITMAP *deckTile (const TileTheme &theme, unsigned salt)
{
    BITMAP *picture = newPicture (TILE, TILE);
    drawPlate (picture, 0, 0, TILE - 1, TILE - 1, theme.metal, salt);
    for (int cx : {2, TILE - 4})
        for (int cy : {2, TILE - 4})
            drawRivet (picture, cx, cy, theme.metal);
    return picture;
}

// A hatch in the plate: a recessed square with a handle bar.
BITMAP *hatchTile (const TileTheme &theme)
{
    BITMAP *picture = deckTile (theme, 2);
    // The square is outlined dark, then its bottom and right sides are redrawn light. That is the
    // reverse of a raised plate's edges and makes the hatch look sunk.
    rect (picture, 4, 4, 15, 15, shadeOf (theme.metal, 0.4));
    rectfill (picture, 5, 5, 14, 14, shadeOf (theme.metal, 0.7));
    hline (picture, 5, 15, 15, shadeOf (theme.metal, 1.2));
    vline (picture, 15, 5, 15, shadeOf (theme.metal, 1.2));
    rectfill (picture, 7, 9, 12, 10, shadeOf (theme.metal, 1.25));
    hline (picture, 7, 11, 12, shadeOf (theme.metal, 0.35));
    return picture;
}

BITMAP *grateTile (const TileTheme &theme)
{
    BITMAP *picture = newPicture (TILE, TILE);
    rectfill (picture, 0, 0, TILE - 1, TILE - 1, shadeOf (theme.metal, 0.22));
    // Bars start at 1, 5, 9, 13 and 17, the same for both directions. They are painted in one
    // pass, so a later horizontal bar crosses over the uprights already there, and the grid looks
    // woven.
    for (int k = 1; k < TILE; k += 4)
    {
        rectfill (picture, 0, k, TILE - 1, k + 1, shadeOf (theme.metal, 0.75));
        hline (picture, 0, k, TILE - 1, shadeOf (theme.metal, 1.05));
        vline (picture, k, 0, TILE - 1, shadeOf (theme.metal, 0.6));
    }
    rect (picture, 0, 0, TILE - 1, TILE - 1, shadeOf (theme.metal, 0.45));
    return picture;
}

// A pipe over the plating, round by its shading across the pipe.
BITMAP *pipeTile (const TileTheme &theme, bool across)
{
    BITMAP *picture = deckTile (theme, 3);
    // Brightness across the pipe's nine pixels, strongest a little past the middle, which makes it
    // look round. The loop below counts on nine values.
    const double shading[] = {0.35, 0.7, 1.0, 1.3, 1.45, 1.2, 0.9, 0.6, 0.35};
    Rgb pipe = {150, 140, 120};
    for (int k = 0; k < 9; k++)
        for (int t = 0; t < TILE; t++)
        {
            // Columns 8 to 11 along the pipe are darkened by a fifth and look like a clamp around
            // it.
            int bracket = t >= 8 && t <= 11;
            int colour = shadeOf (pipe, shading[k] * (bracket ? 0.8 : 1.0));
            // The same shading is laid along rows 6 to 14 or columns 6 to 14, so the two
            // directions match in width and position.
            if (across)
                putpixel (picture, t, 6 + k, colour);
            else
                putpixel (picture, 6 + k, t, colour);
        }
    return picture;
}

// A lamp set in the plate: lit, with a glow ring, or dark.
BITMAP *lampTile (const TileTheme &theme, Rgb light, bool lit)
{
    BITMAP *picture = deckTile (theme, 4);
    // A dark socket goes under the lamp and the light ring is drawn last. Both are the same in the
    // lit and dark tiles, so switching between them changes just the glass.
    circlefill (picture, 10, 10, 5, shadeOf (theme.metal, 0.3));
    if (lit)
    {
        circlefill (picture, 10, 10, 4, shadeOf (light, 0.8));
        circlefill (picture, 10, 10, 3, shadeOf (light, 1.0));
        circlefill (picture, 10, 10, 1, nearest (255, 255, 240));
    }
    else
    {
        circlefill (picture, 10, 10, 4, shadeOf (light, 0.3));
        putpixel (picture, 9, 9, shadeOf (light, 0.55));
    }
    circle (picture, 10, 10, 5, shadeOf (theme.metal, 1.2));
    return picture;
}

BITMAP *hazardTile (const TileTheme &theme)
{
    BITMAP *picture = newPicture (TILE, TILE);
    int yellow = nearest (230, 190, 30), black = nearest (30, 28, 24);
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++)
            putpixel (picture, x, y, ((x + y) / 5) % 2 ? black : yellow);
    rect (picture, 0, 0, TILE - 1, TILE - 1, shadeOf (theme.metal, 0.5));
    hline (picture, 0, 0, TILE - 1, shadeOf (theme.metal, 1.2));
    return picture;
}

BITMAP *ventTile (const TileTheme &theme)
{
    BITMAP *picture = deckTile (theme, 5);
    // Four slots, at rows 5, 8, 11 and 14, each with a light lip below that makes it look cut into
    // the plate.
    for (int y = 5; y < 16; y += 3)
    {
        hline (picture, 4, y, 15, shadeOf (theme.metal, 0.2));
        hline (picture, 4, y + 1, 15, shadeOf (theme.metal, 1.15));
    }
    return picture;
}

// The deck's edge over the trench: the plate ends in a lit rim and a wall
// falling into shadow on the trench side.
BITMAP *edgeTile (const TileTheme &theme, bool trenchOnRight)
{
    BITMAP *picture = deckTile (theme, 6);
    for (int k = 0; k < 6; k++)
    {
        // Steps from the rim outwards: columns 14 to 19 with the trench on the right, 5 down to 0
        // with it on the left.
        int x = trenchOnRight ? TILE - 6 + k : 5 - k;
        // Step 0 is the lit rim at 1.5; the wall then darkens from 0.6 to 0.2 as it nears the
        // tile's edge.
        int colour = k == 0 ? shadeOf (theme.metal, 1.5) : shadeOf (theme.metal, 0.7 - k * 0.1);
        vline (picture, x, 0, TILE - 1, colour);
    }
    for (int y = 2; y < TILE; y += 6)
        putpixel (picture, trenchOnRight ? TILE - 4 : 3, y, shadeOf (theme.accent, 1.0));
    return picture;
}

// Glass of a bridge, drawn translucent: a pale pane with a glint.
BITMAP *glassTile (const TileTheme &theme, bool rail)
{
    BITMAP *picture = newPicture (TILE, TILE);
    rectfill (picture, 0, 0, TILE - 1, TILE - 1, shadeOf (theme.accent, 0.55));
    for (int k = 0; k < TILE; k++)
        putpixel (picture, k, TILE - 1 - k, shadeOf (theme.accent, 1.0));
    line (picture, 4, TILE - 1, TILE - 1, 4, shadeOf (theme.accent, 0.8));
    // A metal strip down the left side; in a row of panes it separates one from the next.
    vline (picture, 0, 0, TILE - 1, shadeOf (theme.metal, 0.8));
    if (rail)
    {
        rectfill (picture, 0, 0, TILE - 1, 3, shadeOf (theme.metal, 0.9));
        hline (picture, 0, 0, TILE - 1, shadeOf (theme.metal, 1.4));
        hline (picture, 0, 3, TILE - 1, shadeOf (theme.metal, 0.4));
    }
    return picture;
}

BITMAP *beaconTile (const TileTheme &theme, int phase)
{
    const double glow[] = {1.0, 0.65, 0.35};
    // Three stages of fading, so phase must be 0, 1 or 2. The first two use the lit form of the
    // lamp and the last the dark one.
    return lampTile (theme, scaled ({255, 50, 30}, glow[phase] + 0.001), phase < 2);
}

// A readout screen with a trace, at one of two phases.
BITMAP *screenTile (const TileTheme &theme, int phase)
{
    BITMAP *picture = deckTile (theme, 7);
    rectfill (picture, 3, 4, 16, 15, shadeOf (theme.metal, 0.3));
    rectfill (picture, 4, 5, 15, 14, nearest (10, 40, 20));
    // The sine is scaled to three rows either way, so the trace stays in rows 7 to 13, inside the
    // screen's 5 to 14. The phase moves it sideways by three columns.
    for (int x = 4; x <= 15; x++)
        putpixel (picture, x, 10 + (int) lround (3 * sin ((x + phase * 3) * 0.9)), nearest (90, 255, 120));
    hline (picture, 4, 5, 15, nearest (40, 90, 50));
    return picture;
}

BITMAP *farPlateTile (const TileTheme &theme)
{
    BITMAP *picture = newPicture (TILE, TILE);
    // Less than half the stage's brightness, so that the layer looks distant. The other far tiles
    // start from this one and keep its darkness.
    drawPlate (picture, 0, 0, TILE - 1, TILE - 1, scaled (theme.metal, 0.45), 8);
    return picture;
}

BITMAP *farGirderTile (const TileTheme &theme)
{
    BITMAP *picture = farPlateTile (theme);
    Rgb steel = scaled (theme.metal, 0.8);
    // The dark column goes down first and the rails and braces over it. The braces meet the top
    // and bottom near the rails, so girders stacked vertically look connected.
    rectfill (picture, 3, 0, 16, TILE - 1, shadeOf (steel, 0.35));
    vline (picture, 3, 0, TILE - 1, shadeOf (steel, 1.0));
    vline (picture, 16, 0, TILE - 1, shadeOf (steel, 0.7));
    line (picture, 4, 0, 15, 9, shadeOf (steel, 0.8));
    line (picture, 15, 10, 4, 19, shadeOf (steel, 0.8));
    line (picture, 4, 19, 15, 10, shadeOf (steel, 0.6));
    return picture;
}

BITMAP *farLightTile (const TileTheme &theme)
{
    BITMAP *picture = farPlateTile (theme);
    circlefill (picture, 10, 10, 2, shadeOf (theme.accent, 0.6));
    putpixel (picture, 10, 10, shadeOf (theme.accent, 1.1));
    return picture;
}

BITMAP *farMachineTile (const TileTheme &theme)
{
    BITMAP *picture = farPlateTile (theme);
    // A smaller, slightly brighter plate on the far plate makes the machine stand out; its own
    // salt keeps its grain different.
    drawPlate (picture, 2, 3, 17, 16, scaled (theme.metal, 0.6), 9);
    for (int x = 5; x < 16; x += 4)
        vline (picture, x, 6, 13, shadeOf (theme.metal, 0.2));
    putpixel (picture, 15, 5, shadeOf (theme.accent, 0.8));
    return picture;
}

// Overhead I-beams, transparent around them.
BITMAP *beamTile (const TileTheme &theme, bool across, bool along)
{
    BITMAP *picture = newPicture (TILE, TILE);
    Rgb steel = {170, 120, 60};
    const double shading[] = {0.5, 1.2, 0.9, 0.9, 0.9, 0.9, 0.6, 0.35};
    // The beam is eight pixels wide, on rows or columns 6 to 13. Whatever it does not cover keeps
    // the empty background of newPicture.
    for (int k = 0; k < 8; k++)
        for (int t = 0; t < TILE; t++)
        {
            if (across)
                putpixel (picture, t, 6 + k, shadeOf (steel, shading[k]));
            if (along)
                putpixel (picture, 6 + k, t, shadeOf (steel, shading[k]));
        }
    // Where both directions cross, their shading would clash, so a plate from 5 to 14 covers the
    // crossing with one pixel to spare all round.
    if (across && along)
    {
        rectfill (picture, 5, 5, 14, 14, shadeOf (steel, 0.8));
        rect (picture, 5, 5, 14, 14, shadeOf (steel, 1.3));
        drawRivet (picture, 7, 7, theme.metal);
        drawRivet (picture, 11, 11, theme.metal);
    }
    return picture;
}

// A reactor shaft glowing in energy colours; the two phases pulse.
BITMAP *coreTile (int phase)
{
    BITMAP *picture = newPicture (TILE, TILE);
    const Rgb hot = {255, 220, 255}, energy = {220, 60, 200}, dark = {60, 0, 70};
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++)
        {
            // The wave repeats about every 10 rows, so two waves fit the tile and it joins itself
            // above and below. The phase shifts it by 5 rows, half a wave, which makes bright and
            // dim swap places.
            double wave = 0.5 + 0.5 * sin ((y + phase * 5) * 0.63);
            double f = std::fabs (x - 9.5) / 10.0;
            // f is the distance from the middle, 0.05 to 0.95 across the columns. The hot strip is
            // four columns wide at the wave's crest and vanishes at its trough.
            putpixel (picture, x, y, f < 0.25 * wave ? blend (hot, energy, f * 3) : blend (energy, dark, f));
        }
    return picture;
}

struct TilePicture
{
    const char *stem;
    BITMAP *(*draw) (const TileTheme &);
};

// A function pointer cannot carry extra arguments, so the lambdas without captures fix the flag,
// phase or salt of a shared drawer. The last two ignore the theme, so every theme gets the same
// core tiles.
const TilePicture TILE_PICTURES[] = {
    {"deck1", [] (const TileTheme &t) { return deckTile (t, 1); }},
    {"deck2", hatchTile},
    {"grate", grateTile},
    {"pipe_h", [] (const TileTheme &t) { return pipeTile (t, true); }},
    {"pipe_v", [] (const TileTheme &t) { return pipeTile (t, false); }},
    {"light_on", [] (const TileTheme &t) { return lampTile (t, t.accent, true); }},
    {"light_off", [] (const TileTheme &t) { return lampTile (t, t.accent, false); }},
    {"alarm_on", [] (const TileTheme &t) { return lampTile (t, {255, 40, 20}, true); }},
    {"alarm_off", [] (const TileTheme &t) { return lampTile (t, {255, 40, 20}, false); }},
    {"hazard", hazardTile},
    {"vent", ventTile},
    {"edge_l", [] (const TileTheme &t) { return edgeTile (t, true); }},
    {"edge_r", [] (const TileTheme &t) { return edgeTile (t, false); }},
    {"glass", [] (const TileTheme &t) { return glassTile (t, false); }},
    {"glass_rail", [] (const TileTheme &t) { return glassTile (t, true); }},
    {"beacon1", [] (const TileTheme &t) { return beaconTile (t, 0); }},
    {"beacon2", [] (const TileTheme &t) { return beaconTile (t, 1); }},
    {"beacon3", [] (const TileTheme &t) { return beaconTile (t, 2); }},
    {"screen1", [] (const TileTheme &t) { return screenTile (t, 0); }},
    {"screen2", [] (const TileTheme &t) { return screenTile (t, 1); }},
    {"far_plate", farPlateTile},
    {"far_girder", farGirderTile},
    {"far_light", farLightTile},
    {"far_machine", farMachineTile},
    {"beam_h", [] (const TileTheme &t) { return beamTile (t, true, false); }},
    {"beam_v", [] (const TileTheme &t) { return beamTile (t, false, true); }},
    {"beam_x", [] (const TileTheme &t) { return beamTile (t, true, true); }},
    {"core1", [] (const TileTheme &) { return coreTile (0); }},
    {"core2", [] (const TileTheme &) { return coreTile (1); }},
};

// ---- Level B's jungle tiles ----

const Rgb LEAF = {70, 130, 40}, SOIL = {90, 70, 40}, MOSS_STONE = {120, 120, 100}, RIVER = {30, 90, 120};

// Grass over soil: blades in three greens, seeded per tile.
BITMAP *grassTile (unsigned salt, int blades)
{
    BITMAP *picture = newPicture (TILE, TILE);
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++)
        {
            // The ground is hashed from position and salt, apart from the noise used for the
            // blades.
            unsigned h = (unsigned) (x * 31 + y * 517 + salt * 7919) * 2654435761u;
            putpixel (picture, x, y, shadeOf (LEAF, 0.55 + 0.1 * ((h >> 27) % 3)));
        }
    unsigned saved = gNoiseState;
    // Reseeds from the salt, so the blades depend on the salt and their count alone. The earlier
    // state is put back at the end, and making or removing a grass tile leaves later noise
    // unchanged.
    gNoiseState = 77u + salt;
    for (int k = 0; k < blades; k++)
    {
        // Roots lie in rows 3 to 19 and blades are 2 to 4 pixels long, so hardly any are cut off
        // by the top edge. Each leans by one column at most.
        int x = noiseBelow (TILE), y = noiseBelow (TILE - 3) + 3, length = 2 + noiseBelow (3);
        line (picture, x, y, x + noiseBelow (3) - 1, y - length, shadeOf (LEAF, 1.0 + 0.1 * noiseBelow (4)));
    }
    gNoiseState = saved;
    return picture;
}

BITMAP *bushTile ()
{
    BITMAP *picture = grassTile (3, 10);
    // The dark disc is the clump's shadow; lighter and smaller ones over it build up the leaves
    // towards the top.
    circlefill (picture, 10, 11, 8, shadeOf (LEAF, 0.35));
    circlefill (picture, 7, 9, 5, shadeOf (LEAF, 0.8));
    circlefill (picture, 13, 10, 5, shadeOf (LEAF, 0.7));
    circlefill (picture, 10, 6, 4, shadeOf (LEAF, 1.05));
    putpixel (picture, 8, 5, shadeOf (LEAF, 1.5));
    putpixel (picture, 12, 8, shadeOf (LEAF, 1.5));
    return picture;
}

BITMAP *flowersTile ()
{
    BITMAP *picture = grassTile (4, 12);
    const int petals[] = {nearest (250, 90, 160), nearest (255, 220, 60), nearest (240, 240, 255)};
    // The centres stay at least one pixel inside the tile, so the four petals around each always
    // fit. The colours repeat after three flowers.
    const int spots[][2] = {{4, 5}, {14, 3}, {9, 12}, {16, 15}, {3, 16}};
    for (int k = 0; k < 5; k++)
    {
        int x = spots[k][0], y = spots[k][1];
        int colour = petals[k % 3];
        putpixel (picture, x - 1, y, colour);
        putpixel (picture, x + 1, y, colour);
        putpixel (picture, x, y - 1, colour);
        putpixel (picture, x, y + 1, colour);
        putpixel (picture, x, y, nearest (255, 200, 40));
    }
    return picture;
}

// A slab of the ruin: cut stone with joints, or overgrown with moss.
BITMAP *stoneTile (bool moss)
{
    BITMAP *picture = newPicture (TILE, TILE);
    // One slab across the top half and two below it, set like brickwork. A salt for each keeps
    // their grain different.
    drawPlate (picture, 0, 0, TILE - 1, 9, MOSS_STONE, 11);
    drawPlate (picture, 0, 10, 9, TILE - 1, MOSS_STONE, 12);
    drawPlate (picture, 10, 10, TILE - 1, TILE - 1, MOSS_STONE, 13);
    line (picture, 3, 3, 7, 6, shadeOf (MOSS_STONE, 0.5));
    if (moss)
    {
        circlefill (picture, 4, 14, 4, shadeOf (LEAF, 0.6));
        circlefill (picture, 15, 3, 3, shadeOf (LEAF, 0.7));
        circlefill (picture, 16, 16, 2, shadeOf (LEAF, 0.9));
    }
    return picture;
}

// The gorge's rim: grass to the edge, then roots and earth falling into shadow.
BITMAP *bankTile (bool gorgeOnRight)
{
    BITMAP *picture = grassTile (6, 10);
    for (int k = 0; k < 7; k++)
    {
        // Seven columns counted from the rim outwards: 13 to 19 with the gorge on the right, 6
        // down to 0 with it on the left.
        int x = gorgeOnRight ? TILE - 7 + k : 6 - k;
        // The first column is bright grass, then soil darkens from 0.83 to 0.23 of its colour
        // towards the gorge.
        vline (picture, x, 0, TILE - 1, k == 0 ? shadeOf (LEAF, 1.3) : shadeOf (SOIL, 0.95 - k * 0.12));
    }
    for (int y = 3; y < TILE; y += 7)
        line (picture, gorgeOnRight ? TILE - 6 : 5, y, gorgeOnRight ? TILE - 2 : 1, y + 3, shadeOf (SOIL, 1.3));
    return picture;
}

// River water: ripples that move by half a wave between the two frames.
BITMAP *waterTile (int phase)
{
    BITMAP *picture = newPicture (TILE, TILE);
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++)
        {
            // Phase 1 adds half a turn, so crests and troughs change places. Across 20 columns the
            // wave goes through two cycles and down 20 rows through one, almost exactly, so the
            // tile joins itself on all sides.
            double wave = sin ((x + y * 0.5) * 0.63 + phase * 3.14159) * 0.5 + 0.5;
            // Squaring narrows the crests and widens the troughs; brightness runs from 0.75 to
            // 1.15.
            putpixel (picture, x, y, shadeOf (RIVER, 0.75 + 0.4 * wave * wave));
        }
    for (int x = 2; x < TILE; x += 7)
        hline (picture, x, (x * 3 + phase * 5) % TILE, x + 2, shadeOf (RIVER, 1.9));
    return picture;
}

BITMAP *riverRockTile ()
{
    // Built on the first water frame, with no second version, so the water around the rock stands
    // still.
    BITMAP *picture = waterTile (0);
    ellipsefill (picture, 10, 11, 7, 5, shadeOf (MOSS_STONE, 0.45));
    ellipsefill (picture, 9, 9, 5, 4, shadeOf (MOSS_STONE, 0.9));
    ellipsefill (picture, 8, 8, 2, 1, shadeOf (MOSS_STONE, 1.3));
    // Allegro counts 256 units to a full circle, so the ripple runs from about 14 to 166 degrees.
    arc (picture, 10, 12, itofix (10), itofix (118), 8, shadeOf (RIVER, 2.0));
    return picture;
}

// Tree tops, drawn translucent: clusters of leaves, denser in the second.
BITMAP *canopyTile (bool dense)
{
    BITMAP *picture = newPicture (TILE, TILE);
    unsigned saved = gNoiseState;
    // A seed for each density, with the shared state restored afterwards as in grassTile. Reusing
    // one seed would make the sparse tile's clusters reappear in the dense one.
    gNoiseState = dense ? 515u : 313u;
    int clusters = dense ? 9 : 5;
    for (int k = 0; k < clusters; k++)
    {
        int x = noiseBelow (TILE), y = noiseBelow (TILE), r = 3 + noiseBelow (4);
        circlefill (picture, x, y, r, shadeOf (LEAF, 0.5 + 0.1 * noiseBelow (4)));
        // A lighter disc of half the radius, one pixel up and left, gives each clump a lit side.
        circlefill (picture, x - 1, y - 1, r / 2, shadeOf (LEAF, 1.1));
    }
    gNoiseState = saved;
    return picture;
}

// Unlike TilePicture, this takes no theme and holds the complete file name, because these tiles
// exist in one set of colours.
struct JungleTile
{
    const char *name;
    BITMAP *(*draw) ();
};

// The lambdas supply the salt, phase or side. bank_l passes true because the bank on the left has
// the gorge on its right, and the edge tiles of the themes follow the same rule.
const JungleTile JUNGLE_TILES[] = {
    {"tB_grass1.png", [] { return grassTile (1, 14); }},
    {"tB_grass2.png", [] { return grassTile (2, 26); }},
    {"tB_bush.png", bushTile},
    {"tB_flowers.png", flowersTile},
    {"tB_stone.png", [] { return stoneTile (false); }},
    {"tB_stone_moss.png", [] { return stoneTile (true); }},
    {"tB_bank_l.png", [] { return bankTile (true); }},
    {"tB_bank_r.png", [] { return bankTile (false); }},
    {"tB_water1.png", [] { return waterTile (0); }},
    {"tB_water2.png", [] { return waterTile (1); }},
    {"tB_rock.png", riverRockTile},
    {"tB_canopy1.png", [] { return canopyTile (false); }},
    {"tB_canopy2.png", [] { return canopyTile (true); }},
};

// The warden, level A's boss, nose down: an armoured wedge with gun pods on
// its flanks, a reactor eye in the middle and engines at the top.
BITMAP *drawWarden (bool lit)
{
    BITMAP *picture = newPicture (96, 64);
    Rgb armour = {110, 118, 140}, dark = {40, 44, 60};
    int engines[] = {30, 40, 54, 64};
    // Lit or dim engines and the eye's colour are the whole difference between the two frames;
    // hull, plates and pods are identical.
    drawEngines (picture, engines, 4, 0, lit);
    int hull[] = {6, 6, 89, 6, 95, 24, 78, 44, 58, 52, 48, 63, 37, 52, 17, 44, 0, 24};
    polygon (picture, 9, hull, shadeOf (dark, 1.0));
    int deck[] = {10, 9, 85, 9, 90, 24, 75, 40, 56, 48, 48, 57, 39, 48, 20, 40, 5, 24};
    polygon (picture, 9, deck, shadeOf (armour, 0.8));
    // Six plates, at x = 12 to 72 in steps of 12, each ten wide with a gap of two.
    for (int x = 12; x < 84; x += 12)
    {
        drawPlate (picture, x, 12, x + 9, 22, armour, (unsigned) x);
        drawRivet (picture, x + 2, 14, armour);
    }
    for (int side : {0, 1})
    {
        // The pods are twelve wide, at columns 8 to 19 and 76 to 87, mirror images in the 96-pixel
        // picture.
        int x = side ? 76 : 8;
        rectfill (picture, x, 24, x + 11, 42, shadeOf (dark, 1.2));
        drawPlate (picture, x + 1, 25, x + 10, 36, armour, 40u + side);
        rectfill (picture, x + 4, 36, x + 7, 47, shadeOf (armour, 0.5));
        rectfill (picture, x + 5, 36, x + 6, 46, shadeOf (armour, 1.3));
    }
    circlefill (picture, 47, 30, 11, shadeOf (dark, 0.8));
    circle (picture, 47, 30, 11, shadeOf (armour, 1.4));
    Rgb eye = lit ? Rgb {255, 120, 60} : Rgb {200, 40, 30};
    circlefill (picture, 47, 30, 7, shadeOf (eye, 0.6));
    circlefill (picture, 47, 30, 4, shadeOf (eye, 1.0));
    circlefill (picture, 46, 29, 1, nearest (255, 250, 220));
    for (int x = 20; x < 80; x += 14)
        putpixel (picture, x, 41, nearest (255, 60, 40));
    return picture;
}

// The warden's flank gun (24 x 24): a round mount with a twin barrel pointing
// down, its muzzles glowing.
BITMAP *drawWardenGun ()
{
    BITMAP *picture = newPicture (24, 24);
    Rgb armour = {110, 118, 140}, dark = {40, 44, 60};
    circlefill (picture, 11, 10, 9, shadeOf (dark, 1.0));
    circlefill (picture, 11, 9, 8, shadeOf (armour, 0.8));
    drawRivet (picture, 7, 6, armour);
    drawRivet (picture, 15, 6, armour);
    // Both barrels are three wide, with a light middle line and a glowing pixel at the muzzle.
    for (int x : {8, 13})
    {
        rectfill (picture, x, 12, x + 2, 22, shadeOf (dark, 1.2));
        vline (picture, x + 1, 12, 21, shadeOf (armour, 1.3));
        putpixel (picture, x + 1, 22, nearest (255, 120, 60));
    }
    circlefill (picture, 11, 9, 3, nearest (200, 40, 30));
    putpixel (picture, 10, 8, nearest (255, 250, 220));
    return picture;
}

// A segment of the warden's tail (16 x 16): an armoured ring around a hot
// core; `tip` draws the tail's end, a spiked emitter.
BITMAP *drawWardenTail (bool tip)
{
    BITMAP *picture = newPicture (16, 16);
    Rgb armour = {110, 118, 140}, dark = {40, 44, 60};
    if (tip)
        for (int k = 0; k < 4; k++)
        {
            // Quarter turns starting at 45 degrees point the spikes at the corners. With a length
            // of 7 the first ends at (13, 13).
            double a = k * 1.5707963 + 0.785398;
            line (picture, 8, 8, 8 + (int) lround (7 * cos (a)), 8 + (int) lround (7 * sin (a)), shadeOf (armour, 1.2));
        }
    // Drawn over the spikes, so only their outer ends show. The tip's ring has radius 5 instead of
    // 7 to leave room for them.
    circlefill (picture, 8, 8, tip ? 5 : 7, shadeOf (dark, 1.0));
    circle (picture, 8, 8, tip ? 5 : 7, shadeOf (armour, 1.3));
    circlefill (picture, 8, 8, 3, tip ? nearest (120, 240, 255) : nearest (240, 110, 10));
    putpixel (picture, 7, 7, nearest (255, 250, 220));
    return picture;
}

// The relay drone of the short stages: a ring hull around a lens, with four
// antennae.
BITMAP *drawDrone ()
{
    BITMAP *picture = newPicture (32, 32);
    Rgb hull = {90, 150, 140};
    // The antennae start from the centre and the hull is drawn over them. At a length of 15 the
    // first ends at (27, 27), well outside the hull's radius of 11.
    for (int k = 0; k < 4; k++)
    {
        double a = k * 1.5707963 + 0.785398;
        line (picture, 16, 16, 16 + (int) lround (15 * cos (a)), 16 + (int) lround (15 * sin (a)), shadeOf (hull, 0.7));
    }
    circlefill (picture, 16, 16, 11, shadeOf (hull, 0.45));
    circlefill (picture, 16, 15, 10, shadeOf (hull, 0.9));
    circlefill (picture, 16, 16, 6, shadeOf (hull, 0.3));
    circlefill (picture, 16, 16, 4, nearest (120, 240, 255));
    circlefill (picture, 15, 15, 1, nearest (255, 255, 255));
    arc (picture, 16, 16, itofix (150), itofix (230), 9, shadeOf (hull, 1.4));
    return picture;
}

// The relay serpent's colours: bright teal plates over a dark teal hull, so
// that it stands out on the grey deck.
const Rgb SERPENT_PLATE = {100, 190, 195}, SERPENT_DARK = {24, 70, 80};

// The relay serpent, level E's boss, head down: a plated skull round a teal
// relay lens, two mandibles at the bottom and an antenna crest at the top;
// `lit` brightens the lens and the crest.
BITMAP *drawSerpentHead (bool lit)
{
    BITMAP *picture = newPicture (40, 40);
    Rgb plate = SERPENT_PLATE, dark = SERPENT_DARK;
    for (int side : {-1, 1})
    {
        // The side, -1 or 1, mirrors the mandible about column 20. Both go before the skull, which
        // hides where they join.
        int jaw[] = {20 + side * 6, 28, 20 + side * 15, 30, 20 + side * 9, 39, 20 + side * 4, 33};
        polygon (picture, 4, jaw, shadeOf (plate, 1.1));
    }
    int skull[] = {8, 6, 32, 6, 38, 18, 32, 32, 8, 32, 2, 18};
    polygon (picture, 6, skull, shadeOf (dark, 1.0));
    int crown[] = {10, 8, 30, 8, 35, 18, 30, 29, 10, 29, 5, 18};
    polygon (picture, 6, crown, shadeOf (plate, 0.75));
    drawPlate (picture, 11, 9, 18, 15, plate, 90u);
    drawPlate (picture, 22, 9, 29, 15, plate, 91u);
    // Three crest spines in rows 0 to 7, which end where the crown begins at row 8.
    for (int x : {14, 20, 26})
        vline (picture, x, 0, 7, shadeOf (plate, lit ? 1.6 : 1.0));
    for (int x : {14, 26})
        putpixel (picture, x, 0, lit ? nearest (200, 255, 240) : nearest (60, 160, 150));
    circlefill (picture, 20, 21, 7, shadeOf (dark, 0.7));
    circle (picture, 20, 21, 7, shadeOf (plate, 1.5));
    // The lens has the same size in both frames and changes in brightness only, so the head keeps
    // its outline when it lights up.
    Rgb lens = lit ? Rgb {120, 255, 230} : Rgb {40, 190, 170};
    circlefill (picture, 20, 21, 5, shadeOf (lens, 0.6));
    circlefill (picture, 20, 21, 3, shadeOf (lens, 1.0));
    circlefill (picture, 19, 20, 1, nearest (240, 255, 250));
    for (int x : {8, 32})
        putpixel (picture, x, 20, nearest (255, 90, 60));
    return picture;
}

// One of its arms (20 x 20): a claw mount with a single barrel pointing down.
BITMAP *drawSerpentArm ()
{
    BITMAP *picture = newPicture (20, 20);
    Rgb plate = SERPENT_PLATE, dark = SERPENT_DARK;
    circlefill (picture, 10, 8, 8, shadeOf (dark, 1.0));
    circlefill (picture, 10, 7, 7, shadeOf (plate, 0.8));
    drawRivet (picture, 6, 5, plate);
    drawRivet (picture, 14, 5, plate);
    // The housing runs to the picture's last row, and the bright pixel at (10, 19) marks the
    // muzzle on its centre line.
    rectfill (picture, 8, 11, 12, 19, shadeOf (dark, 1.2));
    vline (picture, 10, 11, 18, shadeOf (plate, 1.4));
    putpixel (picture, 10, 19, nearest (120, 255, 230));
    circlefill (picture, 10, 7, 2, nearest (40, 190, 170));
    return picture;
}

// A segment of its body (16 x 16): a ribbed ring round a teal core; `sting`
// draws the tail's end, a barbed cone pointing up.
BITMAP *drawSerpentSegment (bool sting)
{
    BITMAP *picture = newPicture (16, 16);
    Rgb plate = SERPENT_PLATE, dark = SERPENT_DARK;
    // The two forms share nothing but the plates' colours and the core, which sits one row lower
    // in the sting, where the cone is wider.
    if (sting)
    {
        int barb[] = {8, 0, 14, 12, 8, 15, 2, 12};
        polygon (picture, 4, barb, shadeOf (dark, 1.0));
        int inner[] = {8, 2, 12, 11, 8, 13, 4, 11};
        polygon (picture, 4, inner, shadeOf (plate, 0.9));
        line (picture, 8, 2, 8, 12, shadeOf (plate, 1.5));
    }
    else
    {
        circlefill (picture, 8, 8, 7, shadeOf (dark, 1.0));
        circle (picture, 8, 8, 7, shadeOf (plate, 1.2));
        for (int y : {4, 8, 12})
            hline (picture, 3, y, 12, shadeOf (plate, 0.8));
    }
    circlefill (picture, 8, sting ? 9 : 8, 2, nearest (40, 190, 170));
    return picture;
}

// A drone it launches (16 x 16): a small delta with a teal eye, nose down.
BITMAP *drawSerpentDrone ()
{
    BITMAP *picture = newPicture (16, 16);
    Rgb plate = SERPENT_PLATE, dark = SERPENT_DARK;
    // The fourth corner of the arrow is pulled in to (8, 5), which notches the tail between the
    // wing tips. The deck repeats the shape one step smaller.
    int hull[] = {8, 15, 15, 2, 8, 5, 1, 2};
    polygon (picture, 4, hull, shadeOf (dark, 1.0));
    int deck[] = {8, 13, 13, 3, 8, 6, 3, 3};
    polygon (picture, 4, deck, shadeOf (plate, 0.9));
    circlefill (picture, 8, 8, 2, nearest (120, 255, 230));
    putpixel (picture, 8, 8, nearest (240, 255, 250));
    return picture;
}

// A node of its tether: a small glowing teal bead in the middle of a picture
// as large as the head, so that the tether hangs between the parts' centres.
BITMAP *drawSerpentNode ()
{
    BITMAP *picture = newPicture (40, 40);
    int colours[] = {nearest (20, 90, 90), nearest (40, 190, 170), nearest (200, 255, 240)};
    // Three colours on radius 3 give discs of 3, 2 and 1; the rest of the picture stays empty.
    drawOrb (picture, 20, 20, 3, colours, 3);
    return picture;
}

// The strangler bloom's colours: crimson petals, gold heart, jungle leaves.
const Rgb PETAL = {180, 36, 70}, PETAL_LIGHT = {235, 110, 130}, POLLEN = {230, 180, 50}, VINE = {60, 110, 36};

// A leaf or petal from its base to its tip, `width` across at its widest,
// with a lighter midrib.
void drawLeaf (BITMAP *picture, int x0, int y0, int x1, int y1, int width, Rgb colour, double rib)
{
    // The length is kept at 1 or more, so a base and tip in the same place do not divide by zero.
    double dx = x1 - x0, dy = y1 - y0, length = std::max (1.0, sqrt (dx * dx + dy * dy));
    // A vector at right angles to the leaf, half the width long, added on one side and subtracted
    // on the other.
    double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    // The widest point lies 45 percent of the way along. A petal from (40, 30) to (40, 3) with
    // width 18 gets its side corners at (49, 18) and (31, 18).
    int mx = (int) lround (x0 + dx * 0.45), my = (int) lround (y0 + dy * 0.45);
    int outline[] = {x0, y0, (int) lround (mx + nx), (int) lround (my + ny), x1, y1,
                     (int) lround (mx - nx), (int) lround (my - ny)};
    polygon (picture, 4, outline, shadeOf (colour, 1.0));
    // rib is a shade factor for the midrib, not a width, and 0 leaves the midrib out. The line
    // stops at 85 percent so that it does not reach the tip.
    if (rib > 0)
        line (picture, x0, y0, (int) lround (x0 + dx * 0.85), (int) lround (y0 + dy * 0.85), shadeOf (colour, rib));
}

// The strangler bloom, level B's boss, seen from above: five spotted crimson
// petals round a gold heart whose toothed maw glows when `lit`, over four
// broad leaves; the knot at its base (40, 58) is where its tendrils hang.
BITMAP *drawBloom (bool lit)
{
    BITMAP *picture = newPicture (80, 64);
    const int cx = 40, cy = 30;
    const int leafTips[][2] = {{2, 4}, {77, 4}, {3, 58}, {76, 58}};
    for (const auto &tip : leafTips)
    {
        // The wider dark leaf goes first and shows as an outline around the narrower one. The
        // petals below use the same method.
        drawLeaf (picture, cx, cy, tip[0], tip[1], 16, scaled (VINE, 0.6), 0);
        drawLeaf (picture, cx, cy, tip[0], tip[1], 11, VINE, 1.6);
    }
    rectfill (picture, cx - 2, cy + 10, cx + 2, 56, shadeOf (VINE, 0.5));
    vline (picture, cx, cy + 10, 56, shadeOf (VINE, 1.1));
    for (int k = 0; k < 5; k++)
    {
        // Begins straight up and steps by a fifth of a turn. Petals all start at the centre, which
        // the heart covers later.
        double a = -1.5707963 + k * 1.2566371;
        int tx = cx + (int) lround (27 * cos (a)), ty = cy + (int) lround (27 * sin (a));
        drawLeaf (picture, cx, cy, tx, ty, 18, scaled (PETAL, 0.55), 0);
        drawLeaf (picture, cx, cy, tx, ty, 14, PETAL, 0);
        // Ends three quarters of the way to the petal's tip: for the upright petal that is (40,
        // 9), where the tip is (40, 3).
        drawLeaf (picture, cx, cy, (cx + tx * 3) / 4, (cy + ty * 3) / 4, 7, PETAL_LIGHT, 1.2);
        for (int spot = 0; spot < 3; spot++)
        {
            // Three spots, at 15, 18.5 and 22 pixels from the centre, the first and last turned
            // slightly to either side of the petal's middle line.
            double r = 15 + spot * 3.5, side = (spot - 1) * 0.18;
            putpixel (picture, cx + (int) lround (r * cos (a + side)), cy + (int) lround (r * sin (a + side)),
                      nearest (250, 215, 220));
        }
    }
    circlefill (picture, cx, 58, 5, shadeOf (VINE, 0.45));
    circlefill (picture, cx, 57, 3, shadeOf (VINE, 1.0));
    putpixel (picture, cx - 1, 56, shadeOf (VINE, 1.8));
    circlefill (picture, cx, cy, 11, shadeOf (POLLEN, 0.45));
    circlefill (picture, cx, cy, 10, shadeOf (POLLEN, 0.9));
    for (int k = 0; k < 12; k++)
    {
        double a = k * 0.5235988;
        putpixel (picture, cx + (int) lround (8 * cos (a)), cy + (int) lround (8 * sin (a)), shadeOf (POLLEN, 1.3));
    }
    // The lit frame differs in the maw's colour and one bright centre pixel; petals and leaves
    // stay put.
    Rgb maw = lit ? Rgb {255, 140, 40} : Rgb {110, 20, 30};
    circlefill (picture, cx, cy, 6, nearest (40, 8, 16));
    circlefill (picture, cx, cy, 3, shadeOf (maw, 1.0));
    if (lit)
        putpixel (picture, cx, cy, nearest (255, 240, 190));
    for (int k = 0; k < 8; k++)
    {
        // Half a step of offset places the eight teeth between the main directions. Each runs from
        // radius 6 inwards to 4 and is drawn last, over the edge of the maw.
        double a = k * 0.7853982 + 0.3926991;
        int bx = cx + (int) lround (6 * cos (a)), by = cy + (int) lround (6 * sin (a));
        line (picture, bx, by, cx + (int) lround (4 * cos (a)), cy + (int) lround (4 * sin (a)),
              nearest (245, 240, 220));
    }
    return picture;
}

// One of its petal pods (24 x 24): a green bulb under three sepals whose
// crimson lips part into a spout pointing down, glowing at the mouth.
BITMAP *drawBloomPod ()
{
    BITMAP *picture = newPicture (24, 24);
    // The three sepals go before the bulb, which covers their shared base and leaves the tips
    // showing above it.
    for (int x : {5, 12, 19})
        drawLeaf (picture, 12, 8, x, 0, 6, scaled (VINE, 0.8), 0);
    circlefill (picture, 12, 10, 9, shadeOf (VINE, 0.45));
    circlefill (picture, 12, 9, 8, shadeOf (VINE, 0.95));
    arc (picture, 12, 9, itofix (150), itofix (230), 6, shadeOf (VINE, 1.7));
    for (int side : {-1, 1})
        drawLeaf (picture, 12 + side * 4, 13, 12 + side, 23, 6, PETAL, 1.4);
    circlefill (picture, 12, 21, 2, shadeOf (POLLEN, 1.0));
    putpixel (picture, 12, 22, nearest (255, 245, 200));
    return picture;
}

// A knot of a tendril (16 x 16): a twisted green vine ring with two thorns.
BITMAP *drawBloomKnot ()
{
    BITMAP *picture = newPicture (16, 16);
    // The right thorn sits two rows lower than the left, so the pair is not a mirror image and the
    // knot looks twisted.
    int leftThorn[] = {0, 7, 4, 5, 4, 9};
    int rightThorn[] = {15, 9, 11, 7, 11, 11};
    polygon (picture, 3, leftThorn, nearest (200, 190, 140));
    polygon (picture, 3, rightThorn, nearest (200, 190, 140));
    circlefill (picture, 8, 8, 5, shadeOf (VINE, 0.5));
    circlefill (picture, 8, 7, 4, shadeOf (VINE, 1.0));
    // Slanted lines, two columns apart, suggest strands wound around the knot.
    for (int k = 0; k < 3; k++)
        line (picture, 5 + k * 2, 4, 7 + k * 2, 11, shadeOf (VINE, 0.6));
    putpixel (picture, 6, 5, shadeOf (VINE, 1.8));
    return picture;
}

// A tendril's bud (16 x 16): a closed crimson bud in green sepals, its tip
// down and glowing gold.
BITMAP *drawBloomBud ()
{
    BITMAP *picture = newPicture (16, 16);
    int bud[] = {8, 15, 13, 8, 8, 2, 3, 8};
    polygon (picture, 4, bud, shadeOf (PETAL, 0.55));
    int inner[] = {8, 13, 11, 8, 8, 4, 5, 8};
    polygon (picture, 4, inner, shadeOf (PETAL, 1.0));
    line (picture, 8, 4, 8, 12, shadeOf (PETAL_LIGHT, 1.0));
    // The sepals are drawn after the bud and so close over its upper end.
    for (int x : {3, 8, 13})
        drawLeaf (picture, 8, 5, x, 0, 4, VINE, 0);
    circlefill (picture, 8, 13, 1, shadeOf (POLLEN, 1.1));
    return picture;
}

// A spore pod it throws (16 x 16): a puffy yellow-green ball with spines.
BITMAP *drawBloomSpore ()
{
    BITMAP *picture = newPicture (16, 16);
    Rgb spore = {170, 190, 60};
    for (int k = 0; k < 8; k++)
    {
        // Eight spines, an eighth of a turn apart. The ball covers their inner part and leaves
        // about two pixels showing.
        double a = k * 0.7853982;
        line (picture, 8, 8, 8 + (int) lround (7 * cos (a)), 8 + (int) lround (7 * sin (a)), shadeOf (spore, 0.6));
    }
    circlefill (picture, 8, 8, 5, shadeOf (spore, 0.5));
    circlefill (picture, 8, 8, 4, shadeOf (spore, 1.0));
    circlefill (picture, 7, 7, 1, shadeOf (spore, 1.5));
    for (int k = 0; k < 3; k++)
        putpixel (picture, 6 + k * 2, 10 - (k % 2), shadeOf (spore, 0.55));
    return picture;
}

// The relay core of a generated stage (64 x 40) in its theme, nose down: a
// plated hull round a reactor in the stage's accent colour, brighter when
// `lit`, with the mounts its turrets sit on at (16, 20) and (48, 20).
BITMAP *drawRelayCore (const TileTheme &theme, bool lit)
{
    // The dark tone comes from the metal, so a theme needs just its two colours. Factors applied
    // to it multiply: 1.3 of dark is about 0.52 of the metal.
    Rgb metal = theme.metal, dark = scaled (theme.metal, 0.4);
    const int hull[] = {6, 3, 57, 3, 63, 16, 56, 32, 38, 36, 32, 39, 25, 36, 7, 32, 0, 16};
    const int deck[] = {9, 5, 54, 5, 60, 16, 53, 29, 37, 33, 32, 36, 26, 33, 10, 29, 3, 16};
    BITMAP *picture = drawWideHull (hull, deck, metal, dark, lit);
    // Plates at x = 8, 20, 32 and 44. The salt starts at 300, giving each a grain of its own.
    for (int x = 8; x < 54; x += 12)
    {
        drawPlate (picture, x, 6, x + 9, 11, metal, 300u + (unsigned) x);
        drawRivet (picture, x + 2, 8, metal);
    }
    // The mount centres must stay at the turret positions noted above; the turret's own picture is
    // drawn separately.
    for (int x : {16, 48})
    {
        circlefill (picture, x, 20, 9, shadeOf (dark, 1.3));
        circle (picture, x, 20, 9, shadeOf (metal, 1.4));
        circle (picture, x, 20, 6, shadeOf (metal, 0.7));
    }
    for (int side : {-1, 1})
    {
        line (picture, 32 + side * 7, 27, 32 + side * 13, 30, shadeOf (theme.accent, lit ? 1.0 : 0.6));
        line (picture, 32 + side * 4, 33, 32 + side * 20, 29, shadeOf (metal, 1.2));
    }
    circlefill (picture, 32, 24, 8, shadeOf (dark, 0.8));
    circle (picture, 32, 24, 8, shadeOf (metal, 1.5));
    circlefill (picture, 32, 24, 6, shadeOf (theme.accent, lit ? 0.8 : 0.45));
    circlefill (picture, 32, 24, 3, shadeOf (theme.accent, lit ? 1.2 : 0.8));
    putpixel (picture, 31, 23, lit ? nearest (255, 255, 255) : shadeOf (theme.accent, 1.3));
    for (int x = 10; x < 56; x += 9)
        putpixel (picture, x, 30 - std::abs (x - 32) / 8, shadeOf (theme.accent, lit ? 1.2 : 0.7));
    return picture;
}

// A turret of that relay core (24 x 24): an octagonal mount in the stage's
// metal with accent lights and a barrel pointing down.
BITMAP *drawRelayTurret (const TileTheme &theme)
{
    BITMAP *picture = newPicture (24, 24);
    Rgb metal = theme.metal;
    // The same octagon and lamp positions as makeTurret, coloured from the theme instead of fixed
    // greys.
    int base[] = {7, 1, 16, 1, 22, 7, 22, 16, 16, 22, 7, 22, 1, 16, 1, 7};
    polygon (picture, 8, base, shadeOf (metal, 0.4));
    int plate[] = {8, 3, 15, 3, 20, 8, 20, 15, 15, 20, 8, 20, 3, 15, 3, 8};
    polygon (picture, 8, plate, shadeOf (metal, 0.9));
    for (int k = 0; k < 4; k++)
        putpixel (picture, k % 2 ? 5 : 18, k / 2 ? 18 : 5, shadeOf (theme.accent, 1.1));
    circlefill (picture, 11, 11, 5, shadeOf (metal, 0.55));
    circlefill (picture, 11, 10, 3, shadeOf (theme.accent, 0.9));
    rectfill (picture, 10, 14, 13, 23, shadeOf (metal, 0.45));
    rectfill (picture, 11, 14, 12, 22, shadeOf (metal, 1.3));
    putpixel (picture, 10, 9, 15);
    return picture;
}

// A ramp of `count` palette entries between two colours.
std::vector<int> rampOf (Rgb from, Rgb to, int count)
{
    std::vector<int> ramp;
    for (int k = 0; k < count; k++)
        ramp.push_back (blend (from, to, k / (double) (count - 1)));
    return ramp;
}

// Interlude backdrop: a receding grid over a nebula (seen through the
// playfield's fades).
BITMAP *drawInterludeBackdrop (Rgb deep, Rgb glow, Rgb grid)
{
    BITMAP *picture = newPicture (400, 300);
    // Looking up twelve colours once is far cheaper than searching the palette for each of the
    // 120,000 pixels.
    std::vector<int> ramp = rampOf (deep, glow, 12);
    // The state is saved but not reseeded, so the stars follow from whatever noise was drawn
    // before. As it is restored at the end, both backdrops start from the same state.
    unsigned saved = gNoiseState;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 400; x++)
        {
            // The two sines weigh a quarter each around a half, so n stays within 0 to 1 and
            // selects step 0 to 11.
            double n = 0.5 + 0.25 * sin (x * 0.021 + sin (y * 0.017) * 2.0) + 0.25 * sin (y * 0.031 - x * 0.008);
            putpixel (picture, x, y, ramp[std::min (11, std::max (0, (int) (n * 11)))]);
        }
    // This variable hides Allegro's function of the same name, which is why the call below is
    // written with a leading ::.
    int line = blend (grid, glow, 0.3);
    for (int k = 0; k < 20; k++)
    {
        // Squaring k crowds the rows near the horizon and spreads them towards the viewer: k = 0
        // gives row 150, k = 10 row 191. k = 19 gives 300, just below the picture, and is clipped.
        int y = 150 + (int) (150.0 * (k * k) / 361.0);
        hline (picture, 0, y, 399, line);
    }
    for (int k = -10; k <= 10; k++)
        ::line (picture, 200 + k * 8, 150, 200 + k * 60, 299, line);
    for (int k = 0; k < 120; k++)
        putpixel (picture, noiseBelow (400), noiseBelow (150), nearest (255, 255, 255));
    gNoiseState = saved;
    return picture;
}

// A vortex of spiral arms for the rotating effect layers; it stays opaque
// so that the blend covers the playfield at every angle.
BITMAP *drawVortex (Rgb dark, Rgb bright, int arms, double twist)
{
    const int w = 640, h = 480;
    BITMAP *picture = newPicture (w, h);
    // The entries come from nearest, which never returns 0, and that is what keeps every pixel
    // opaque.
    std::vector<int> ramp = rampOf (dark, bright, 16);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            double dx = x - w / 2.0, dy = y - h / 2.0;
            double r = sqrt (dx * dx + dy * dy);
            double a = atan2 (dy, dx);
            // arms is an integer, so the pattern joins up where atan2 jumps by a full turn. twist
            // bends the arms with distance, and its sign sets which way they wind.
            double v = 0.5 + 0.5 * sin (arms * a + r * twist);
            // Full brightness up to about 89 pixels from the centre, then a slow fall to 0.59 in
            // the corners, 400 pixels out.
            v *= std::min (1.0, 60.0 / (r + 20.0) + 0.45);
            // The 15.99 makes a v of 1.0 land on the last step, 15, and not beyond it.
            putpixel (picture, x, y, ramp[std::min (15, std::max (0, (int) (v * 15.99)))]);
        }
    return picture;
}

void saveLevelPicture (BITMAP *picture, const fs::path &folder, const std::string &name)
{
    savePngFile (gStagingDir / "png" / folder / name, picture, gPalette);
}

void makeLevelPictures ()
{
    // Produces the full set of tile pictures for each theme, with names such as tA_deck1.png put
    // together from prefix and stem.
    for (const TileTheme &theme : TILE_THEMES)
        for (const TilePicture &tile : TILE_PICTURES)
            saveLevelPicture (tile.draw (theme), "tile", std::string (theme.prefix) + tile.stem + ".png");
    for (const JungleTile &tile : JUNGLE_TILES)
        saveLevelPicture (tile.draw (), "tile", tile.name);
    saveLevelPicture (drawWarden (false), "sprites", "spr_a_warden.png");
    saveLevelPicture (drawWarden (true), "sprites", "spr_a_warden_lit.png");
    saveLevelPicture (drawWardenGun (), "sprites", "spr_a_gun.png");
    saveLevelPicture (drawWardenTail (false), "sprites", "spr_a_tail.png");
    saveLevelPicture (drawWardenTail (true), "sprites", "spr_a_tip.png");
    saveLevelPicture (drawDrone (), "sprites", "spr_e_drone.png");
    saveLevelPicture (drawSerpentHead (false), "sprites", "spr_e_serpent.png");
    saveLevelPicture (drawSerpentHead (true), "sprites", "spr_e_serpent_lit.png");
    saveLevelPicture (drawSerpentArm (), "sprites", "spr_e_arm.png");
    saveLevelPicture (drawSerpentSegment (false), "sprites", "spr_e_segment.png");
    saveLevelPicture (drawSerpentSegment (true), "sprites", "spr_e_sting.png");
    saveLevelPicture (drawSerpentDrone (), "sprites", "spr_e_dart.png");
    saveLevelPicture (drawSerpentNode (), "sprites", "spr_e_node.png");
    // Nothing is drawn on this one, so it is saved just as newPicture returns it.
    saveLevelPicture (newPicture (16, 16), "sprites", "spr_e_blank.png");
    saveLevelPicture (drawBloom (false), "sprites", "spr_b_bloom.png");
    saveLevelPicture (drawBloom (true), "sprites", "spr_b_bloom_lit.png");
    saveLevelPicture (drawBloomPod (), "sprites", "spr_b_pod.png");
    saveLevelPicture (drawBloomKnot (), "sprites", "spr_b_knot.png");
    saveLevelPicture (drawBloomBud (), "sprites", "spr_b_bud.png");
    saveLevelPicture (drawBloomSpore (), "sprites", "spr_b_spore.png");
    // The relay core in every tile theme: a generated stage shows the one of its tile pictures.
    for (const TileTheme &theme : TILE_THEMES)
    {
        // Takes the stage letter from the prefix in lower case: tA_ gives spr_a_, and so
        // spr_a_core.png, spr_a_core_lit.png and spr_a_turret.png.
        std::string stem = std::string ("spr_") + (char) tolower (theme.prefix[1]) + "_";
        saveLevelPicture (drawRelayCore (theme, false), "sprites", stem + "core.png");
        saveLevelPicture (drawRelayCore (theme, true), "sprites", stem + "core_lit.png");
        saveLevelPicture (drawRelayTurret (theme), "sprites", stem + "turret.png");
    }
    saveLevelPicture (drawInterludeBackdrop ({0, 8, 30}, {40, 110, 200}, {120, 200, 255}), "tile", "bonus_bg1.png");
    saveLevelPicture (drawInterludeBackdrop ({14, 0, 24}, {120, 50, 160}, {230, 160, 255}), "tile", "bonus_bg2.png");
    // The arm counts and twists differ between the three layers, and the negative twist winds the
    // second one the other way.
    saveLevelPicture (drawVortex ({30, 0, 0}, {255, 200, 60}, 3, 0.035), "tile", "effect_bg1.png");
    saveLevelPicture (drawVortex ({0, 20, 24}, {120, 255, 220}, 4, -0.028), "tile", "effect_bg2.png");
    saveLevelPicture (drawVortex ({20, 0, 30}, {255, 140, 255}, 5, 0.045), "tile", "effect_bg3.png");
}

}

int main (int argc, char **argv)
{
    // Set first, as both the palette's path and the save helpers build on it.
    gStagingDir = stagingDirFromArguments ("make_sprites", argc, argv);
    startGraphics ();
    fs::path palettePath = gStagingDir / "png" / "system" / "pal01.png";
    // Must come before the first drawing call: until the palette is loaded, nearest has no real
    // colours to compare with.
    if (readPalette (palettePath.c_str ()) != 0)
        fail ("cannot read the game palette from " + palettePath.string ());

    // These go before the explosions, and that order is part of the result: the carrier's plates
    // draw from the noise that the explosions then continue.
    for (const SpritePicture &picture : PICTURES)
        savePicture (picture.draw (), picture.name);
    // Four frames in two sizes, numbered from 1 in the file names: spr_boom1.png to spr_boom4.png
    // and spr_blast1.png to spr_blast4.png. Small and large alternate, so each frame's speckle
    // depends on those before it.
    for (int frame = 0; frame < 4; frame++)
    {
        std::string small = "spr_boom" + std::to_string (frame + 1) + ".png";
        savePicture (makeExplosion (16, frame), small.c_str ());
        std::string large = "spr_blast" + std::to_string (frame + 1) + ".png";
        savePicture (makeExplosion (48, frame), large.c_str ());
    }
    // Runs last. The stars in the interlude backdrops continue from the noise the explosions leave
    // behind, so moving this call would move the stars.
    makeLevelPictures ();
    return 0;
}
