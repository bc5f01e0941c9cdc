// make_sprites STAGING_DIR
//
// Draws the pictures of the global sprite list (content/data/sprite.dat) and
// writes them as 8-bit palette PNGs into STAGING_DIR/png/sprites/. They carry
// the game palette read back from STAGING_DIR/png/system/pal01.png, so run this
// after the system pictures are staged. Colours are picked by their nearest
// palette entry, except where a sprite's preparation type recolours fixed
// entries: those pictures hold exactly the entries their type changes. The
// output depends on this file and the palette alone (fixed-seed noise).
#include "palette_png.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Rgb
{
    int r, g, b;   // 0-255
};

png_color gPalette[PAL_SIZE];
fs::path gStagingDir;
unsigned gNoiseState = 4242u;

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
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (!png || !info || setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        fclose (in);
        return -1;
    }
    png_init_io (png, in);
    png_read_info (png, info);
    png_colorp entries = nullptr;
    int count = 0;
    int result = -1;
    if (png_get_PLTE (png, info, &entries, &count) == PNG_INFO_PLTE)
    {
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
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < PAL_SIZE; i++)
    {
        long dr = gPalette[i].red - r;
        long dg = gPalette[i].green - g;
        long db = gPalette[i].blue - b;
        long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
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
    return nearest ((int) lround (a.r + (b.r - a.r) * f), (int) lround (a.g + (b.g - a.g) * f),
                    (int) lround (a.b + (b.b - a.b) * f));
}

void savePicture (BITMAP *picture, const char *name)
{
    savePngFile (gStagingDir / "png" / "sprites" / name, picture, gPalette);
}

// Concentric discs from the outside in: colours[0] is the rim.
void drawOrb (BITMAP *picture, int cx, int cy, int radius, const int *colours, int count)
{
    for (int ring = 0; ring < count; ring++)
    {
        int r = radius - ring * radius / count;
        circlefill (picture, cx, cy, r, colours[ring]);
    }
}

// A bolt: a rounded bar with its rim, body and core colours, brightest at the tip.
BITMAP *drawBolt (int w, int h, int rim, int body, int core)
{
    BITMAP *picture = newPicture (w, h);
    int cx = w / 2;
    ellipsefill (picture, cx - 1, h / 2, w / 2 - 1, h / 2 - 1, rim);
    ellipsefill (picture, cx, h / 2, w / 2 - 1, h / 2 - 1, rim);
    ellipsefill (picture, cx - 1, h / 2, w / 4, h / 2 - 2, body);
    ellipsefill (picture, cx, h / 2, w / 4, h / 2 - 2, body);
    rectfill (picture, cx - 1, 2, cx, h - 5, core);
    return picture;
}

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
    return drawBolt (8, 16, nearest (150, 90, 20), 102, 15);
}

// Type 7 changes 15, 5, 13, 35 and 60.
BITMAP *makeWeaponShot0 ()
{
    BITMAP *picture = drawBolt (10, 14, 35, 13, 15);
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
    putpixel (picture, 4, 1, 55);
    putpixel (picture, 5, 1, 55);
    putpixel (picture, 4, 12, 56);
    putpixel (picture, 5, 12, 56);
    return picture;
}

BITMAP *makeFanShot ()
{
    BITMAP *picture = newPicture (8, 12);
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
    const int colours[] = {nearest (150, 0, 40), nearest (240, 60, 110), nearest (255, 180, 210)};
    drawOrb (picture, 3, 3, 3, colours, 3);
    putpixel (picture, 3, 3, 15);
    return picture;
}

BITMAP *makeBigBullet ()
{
    BITMAP *picture = newPicture (16, 16);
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
    textout_ex (picture, font, "100", 0, 0, nearest (255, 220, 60), -1);
    for (int x = 0; x < 24; x++)
        for (int y = 5; y < 8; y++)
            if (getpixel (picture, x, y))
                putpixel (picture, x, y, nearest (230, 140, 20));
    return picture;
}

// ---- Items ----

BITMAP *makeCapsule (int size, const char *letter, int rim, int body, int shine)
{
    BITMAP *picture = newPicture (size, size);
    int c = size / 2 - 1;
    circlefill (picture, c, c, c, rim);
    circlefill (picture, c, c, c - 1, body);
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
    circle (picture, 7, 7, 7, nearest (255, 200, 60));
    return picture;
}

BITMAP *makeScoreItem ()
{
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
    putpixel (picture, 5, 4, 15);
    return picture;
}

BITMAP *makeShieldItem ()
{
    BITMAP *picture = newPicture (14, 14);
    int hexagon[] = {3, 0, 10, 0, 13, 6, 10, 13, 3, 13, 0, 6};
    polygon (picture, 6, hexagon, nearest (0, 90, 80));
    int inner[] = {4, 2, 9, 2, 11, 6, 9, 11, 4, 11, 2, 6};
    polygon (picture, 6, inner, nearest (40, 190, 170));
    textShadowed (picture, "S", 3, 3, 15, nearest (0, 50, 40));
    return picture;
}

// ---- Explosion frames ----

// A fireball of `size` pixels: white-hot at first, breaking into smoke.
BITMAP *makeExplosion (int size, int frame)
{
    BITMAP *picture = newPicture (size, size);
    const Rgb white = {255, 255, 240}, yellow = {255, 220, 80}, orange = {240, 110, 10}, red = {150, 20, 0},
              smoke = {70, 60, 60};
    double centre = (size - 1) / 2.0;
    double outer = size * (0.22 + 0.09 * frame);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            double d = hypot (x - centre, y - centre) + (noiseBelow (100) - 50) * size / 1000.0;
            if (d > outer)
                continue;
            double f = d / outer;
            int colour;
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
    int leftWing[] = {0, 4, 6, 5, 6, 11, 1, 13};
    int rightWing[] = {15, 4, 9, 5, 9, 11, 14, 13};
    polygon (picture, 4, leftWing, dark);
    polygon (picture, 4, rightWing, dark);
    line (picture, 1, 5, 5, 6, hull);
    line (picture, 14, 5, 10, 6, hull);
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
    int wings[] = {0, 6, 7, 12, 8, 12, 15, 6, 15, 11, 8, 20, 7, 20, 0, 11};
    polygon (picture, 8, wings, dark);
    int body[] = {6, 2, 9, 2, 10, 14, 7, 23, 8, 23, 5, 14};
    polygon (picture, 6, body, hull);
    line (picture, 7, 4, 7, 18, light);
    line (picture, 1, 7, 6, 12, hull);
    line (picture, 14, 7, 9, 12, hull);
    putpixel (picture, 7, 15, nearest (255, 240, 120));
    putpixel (picture, 8, 15, nearest (255, 240, 120));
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
    drawEngines (picture, engines, 4, 0, true);
    int outline[] = {4, 3, 43, 3, 47, 12, 42, 24, 30, 27, 24, 31, 17, 27, 5, 24, 0, 12};
    polygon (picture, 9, outline, deep);
    int deck[] = {6, 5, 41, 5, 45, 12, 40, 22, 29, 25, 24, 28, 18, 25, 7, 22, 2, 12};
    polygon (picture, 9, deck, hull);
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
    for (int k = 0; k < 4; k++)
        putpixel (picture, k % 2 ? 5 : 18, k / 2 ? 18 : 5, nearest (255, 60, 40));
    circlefill (picture, 11, 11, 5, nearest (60, 70, 90));
    circlefill (picture, 11, 10, 3, nearest (150, 160, 180));
    rectfill (picture, 10, 14, 13, 23, nearest (50, 56, 70));
    rectfill (picture, 11, 14, 12, 22, nearest (130, 140, 160));
    putpixel (picture, 10, 9, 15);
    return picture;
}

// A carrier seen from above, nose down, engines at the top: big enough to be
// held only in run-length form.
BITMAP *makeCarrier ()
{
    const int w = 320, h = 96;
    BITMAP *picture = newPicture (w, h);
    int deepHull = nearest (24, 28, 40), hull = nearest (60, 68, 86), plating = nearest (96, 104, 122),
        edge = nearest (150, 158, 176), glow = nearest (255, 150, 40), hot = nearest (255, 230, 140);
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
        int x = t == 1 ? 160 : t == 0 ? 82 : 238, y = t == 1 ? 66 : 52;
        circlefill (picture, x, y, 8, deepHull);
        circlefill (picture, x, y, 6, edge);
        circlefill (picture, x - 1, y - 1, 3, plating);
        rectfill (picture, x - 1, y + 4, x + 1, y + 12, deepHull);
    }
    for (int x = 30; x < 292; x += 26)
    {
        putpixel (picture, x, 64 + (x % 3), nearest (255, 40, 40));
        putpixel (picture, x, 31, 15);
    }
    return picture;
}

struct SpritePicture
{
    const char *name;
    BITMAP *(*draw) ();
};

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
};

}

int main (int argc, char **argv)
{
    gStagingDir = stagingDirFromArguments ("make_sprites", argc, argv);
    startGraphics ();
    fs::path palettePath = gStagingDir / "png" / "system" / "pal01.png";
    if (readPalette (palettePath.c_str ()) != 0)
        fail ("cannot read the game palette from " + palettePath.string ());

    for (const SpritePicture &picture : PICTURES)
        savePicture (picture.draw (), picture.name);
    for (int frame = 0; frame < 4; frame++)
    {
        std::string small = "spr_boom" + std::to_string (frame + 1) + ".png";
        savePicture (makeExplosion (16, frame), small.c_str ());
        std::string large = "spr_blast" + std::to_string (frame + 1) + ".png";
        savePicture (makeExplosion (48, frame), large.c_str ());
    }
    return 0;
}
