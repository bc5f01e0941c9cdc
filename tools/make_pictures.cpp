// make_pictures STAGING_DIR
//
// Draws the sample game's system pictures, font sheet, player ship and side
// panels, and writes them as 8-bit palette PNGs under STAGING_DIR (png/system,
// png/game, png/sidebar). Every picture carries the one game palette of
// "pal01.png". The output depends on this file alone: no clock, and the only
// random numbers come from a fixed-seed generator.
//
// Palette layout (6-bit components; content/pictures/README.md has the list):
//   0 black (transparent), 1-14 accents, 15 white, 16 opaque dark fill,
//   17-23 grey, 24-31 side-panel border ramp, then ramps of 16 from dark to
//   bright: 32 fire, 48 green, 64 blue, 80 purple, 96 gold, 112 teal,
//   128 flesh, 144 steel, 160 neutral grey, 176 crimson, 192 olive,
//   208 violet, 224 ice; 240-247 energy rising and 248-255 falling.
//   Reserved inside the ramps: 41 boss bar, 52 and 100 bright hit-box
//   colours (ramp shading steps over those two).
#include "palette_png.h"
#include "services/saturate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int WHITE = 15;
constexpr int DARK_FILL = 16;
// GREY has only 7 entries and BORDER 8, so code adds a small offset to them directly. They must
// not be passed to shade, whose level can reach 15 and would run into the next ramps: GREY + 15 is
// already 32, the first fire entry.
constexpr int GREY = 17;
constexpr int BORDER = 24;
constexpr int FIRE = 32;
constexpr int GREEN = 48;
constexpr int BLUE = 64;
constexpr int PURPLE = 80;
constexpr int GOLD = 96;
constexpr int TEAL = 112;
constexpr int FLESH = 128;
constexpr int STEEL = 144;
constexpr int METAL = 160;
constexpr int CRIMSON = 176;
constexpr int OLIVE = 192;
constexpr int VIOLET = 208;
constexpr int ICE = 224;
constexpr int ENERGY = 240;
// The length of every ramp from FIRE to ENERGY, and the bound shade keeps a level within. The
// highest block is 240, so 240 + 15 = 255 still fits the 8-bit pixels.
constexpr int RAMP = 16;

constexpr int PANEL_W = 60;
// Also the period at which the side pictures repeat downwards. Wave counts, plate heights and
// facet sizes are chosen to fit it a whole number of times; a new height would break the seam
// between the last row and the first.
constexpr int PANEL_H = 300;
constexpr double TURN = 6.283185307179586;

struct Colour
{
    int r, g, b;   // 0-63
};

// The drawing code works in palette indices alone. Only savePicture turns this table into real
// colours, so buildPalette has to finish before the first save.
PALETTE gPalette;
fs::path gStagingDir;
// Shared by everything that calls randomBelow. Most random side panels set it to their own seed
// before drawing; the logos, stars, city and core carry on from whatever the previous picture
// left. One extra draw there, or a changed order of calls, alters every later picture that relies
// on it.
unsigned gRandomState = 12345u;

int component (double v)
{
    long c = lround (v);
    return c < 0 ? 0 : c > 63 ? 63 : (int) c;
}

void setColour (int index, Colour c)
{
    gPalette[index].r = (unsigned char) component (c.r);
    gPalette[index].g = (unsigned char) component (c.g);
    gPalette[index].b = (unsigned char) component (c.b);
}

// Entries `first` to `last`, evenly through the stops. Ramps that need a
// slower stretch are laid end to end, sharing their end entries.
void setRamp (int first, int last, std::initializer_list<Colour> stopList)
{
    // Each entry blends one stop with the one after it, so at least two stops are needed. Both
    // ends are included: `first` gets the first stop exactly and `last` the last one.
    std::vector<Colour> stops (stopList);
    int segments = (int) stops.size () - 1;
    int count = last - first + 1;
    for (int k = 0; k < count; k++)
    {
        // The position measured in stops. For the 8 border entries with 3 stops, k = 3 gives 3 * 2
        // / 7 = 0.857, which is 0.857 of the way from {6, 10, 22} to {20, 32, 48}: {18, 29, 44}.
        double at = count > 1 ? (double) k * segments / (count - 1) : 0.0;
        // The last entry lands exactly on `segments`, where no following stop exists. Holding it
        // in the last segment with f = 1 gives the final stop without reading past the list.
        int segment = (int) at < segments ? (int) at : segments - 1;
        double f = at - segment;
        const Colour &a = stops[segment];
        const Colour &b = stops[segment + 1];
        gPalette[first + k].r = (unsigned char) component (a.r + (b.r - a.r) * f);
        gPalette[first + k].g = (unsigned char) component (a.g + (b.g - a.g) * f);
        gPalette[first + k].b = (unsigned char) component (a.b + (b.b - a.b) * f);
    }
}

// Later lines deliberately overwrite earlier ones, so the order matters: the single hit-box
// colours must follow the ramps that run across their entries.
void buildPalette ()
{
    setColour (0, {0, 0, 0});
    setColour (1, {36, 0, 0});
    setColour (2, {63, 18, 6});
    setColour (3, {63, 0, 0});      // hit-box frame
    setColour (4, {63, 40, 0});
    setColour (5, {63, 54, 14});
    setColour (6, {63, 45, 6});     // next to 4
    setColour (7, {63, 63, 18});
    setColour (8, {63, 63, 44});
    setColour (9, {20, 36, 63});
    setColour (10, {0, 46, 63});
    setColour (11, {8, 63, 63});    // hit box, rings
    setColour (13, {40, 50, 63});
    setColour (14, {46, 46, 50});
    setColour (WHITE, {63, 63, 63});
    setColour (DARK_FILL, {2, 2, 5});
    setRamp (GREY, GREY + 6, {{7, 7, 8}, {50, 50, 53}});
    setRamp (BORDER, BORDER + 7, {{6, 10, 22}, {20, 32, 48}, {40, 54, 63}});
    // Fire runs slowly over 40 to 42, which stand in for each other; 41 is
    // the boss bar.
    setRamp (FIRE, FIRE + 8, {{10, 0, 0}, {36, 2, 0}, {56, 12, 0}, {62, 26, 0}});
    // Entry 40 is written twice with the same stop, as is 42 by the next line. Changing one of
    // these shared stops means changing it in both ramps. Entry 41 falls halfway, at {63, 30, 1}.
    setRamp (FIRE + 8, FIRE + 10, {{62, 26, 0}, {63, 34, 2}});
    setRamp (FIRE + 10, FIRE + 15, {{63, 34, 2}, {63, 50, 10}, {63, 63, 44}});
    setColour (12, {60, 37, 7});    // next to 42
    setRamp (GREEN, GREEN + 15, {{0, 8, 2}, {4, 28, 6}, {16, 48, 8}, {36, 63, 20}, {54, 63, 46}});
    // The green ramp has just written 48 to 63, this entry included, so the fixed colour has to
    // come after it.
    setColour (52, {16, 63, 16});   // hit box
    setRamp (BLUE, BLUE + 15, {{0, 2, 14}, {4, 12, 36}, {12, 30, 58}, {36, 50, 63}, {52, 60, 63}});
    setRamp (PURPLE, PURPLE + 15, {{8, 0, 14}, {24, 6, 38}, {42, 20, 58}, {56, 44, 63}});
    setRamp (GOLD, GOLD + 15, {{12, 6, 0}, {32, 18, 2}, {52, 38, 8}, {63, 56, 24}, {63, 63, 50}});
    setColour (100, {63, 63, 0});   // hit box
    setRamp (TEAL, TEAL + 15, {{0, 12, 12}, {2, 30, 28}, {10, 50, 44}, {40, 63, 56}});
    setRamp (FLESH, FLESH + 15, {{16, 6, 4}, {38, 18, 12}, {56, 34, 26}, {63, 52, 44}});
    setRamp (STEEL, STEEL + 15, {{4, 6, 10}, {14, 18, 26}, {28, 34, 42}, {46, 52, 58}, {58, 62, 63}});
    setRamp (METAL, METAL + 15, {{3, 3, 3}, {60, 60, 60}});
    setRamp (CRIMSON, CRIMSON + 15, {{10, 0, 2}, {30, 2, 6}, {50, 6, 10}, {63, 24, 24}, {63, 48, 44}});
    setRamp (OLIVE, OLIVE + 15, {{6, 8, 0}, {18, 24, 4}, {34, 40, 10}, {50, 54, 26}, {60, 62, 44}});
    setRamp (VIOLET, VIOLET + 15, {{10, 0, 12}, {30, 4, 34}, {48, 16, 56}, {60, 40, 63}});
    setRamp (ICE, ICE + 15, {{4, 12, 20}, {14, 32, 44}, {30, 50, 60}, {50, 62, 63}, {62, 63, 63}});
    // The falling half mirrors the rising one a shade bluer, with 252 next
    // to 244.
    setRamp (ENERGY, ENERGY + 7, {{12, 0, 16}, {40, 4, 40}, {63, 24, 50}, {63, 50, 60}});
    // Entry 244 comes out of the rising ramp as {56, 18, 47}; entry 252 is therefore given its own
    // stop, {52, 16, 51}, close to it. That stop ends this ramp and starts the next, so both lines
    // must carry the same values.
    setRamp (ENERGY + 8, ENERGY + 12, {{63, 52, 63}, {52, 16, 51}});
    setRamp (ENERGY + 12, ENERGY + 15, {{52, 16, 51}, {10, 0, 20}});
}

// Level 0 to 15 of a ramp of 16, stepping over the reserved entries.
int shade (int block, int level)
{
    // Callers add light, noise and gradients to a level without checking it, and rely on the limit
    // here to stay inside their ramp. Since the blocks they pass start at 32 or higher, the result
    // is never 0 and a shaded pixel is never transparent.
    int index = block + clampToRange (level, 0, RAMP - 1);
    // The skipped entry shares its neighbour's colour: shade (GREEN, 4) would be 52 and becomes
    // 53, the same as level 5. Gold does likewise at 100 and 101.
    if (index == 52 || index == 100)
        index++;
    return index;
}

// A fixed-seed generator, so that every run draws the same pictures.
int randomBelow (int n)
{
    // The unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform with 32-bit integers. The result comes from the upper half because the low bits of
    // such a generator repeat quickly. From state 1 the next state is 1103527590, its upper half
    // 16838, and randomBelow (18) returns 8. `n` must be above zero.
    gRandomState = gRandomState * 1103515245u + 12345u;
    return (int) ((gRandomState >> 16) % (unsigned) n);
}

// A scrambled value that depends on the position and salt alone. Unlike randomBelow it keeps no
// state, so pixel loops may run in any order, and using it does not shift the random numbers of
// later pictures. The casts make negative coordinates wrap in a defined way.
unsigned hashOf (int x, int y, unsigned salt)
{
    unsigned h = (unsigned) x * 374761393u + (unsigned) y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Positions outside the picture count as empty, which lets outline look at all the neighbours of
// an edge pixel without bounds checks of its own.
int pixelAt (BITMAP *picture, int x, int y)
{
    if (x < 0 || y < 0 || x >= picture->w || y >= picture->h)
        return 0;
    return picture->line[y][x];
}

// Anything outside the picture is dropped silently, so shapes may hang over an edge. Writing
// colour 0 is allowed and makes the pixel transparent again.
void plot (BITMAP *picture, int x, int y, int colour)
{
    if (x >= 0 && y >= 0 && x < picture->w && y < picture->h)
        picture->line[y][x] = (unsigned char) colour;
}

// Every empty pixel that touches a drawn one (4 or 8 neighbours) gets `colour`.
void outline (BITMAP *picture, int colour, bool diagonals)
{
    // Neighbours are read from an untouched copy. If the loop read the picture it is changing,
    // each new outline pixel would count as drawn and the outline would spread right and down
    // across the whole picture.
    BITMAP *before = newPicture (picture->w, picture->h);
    blit (picture, before, 0, 0, 0, 0, picture->w, picture->h);
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
        {
            // Drawn pixels are kept, so the outline grows outwards only. A shape that touches the
            // picture's edge gets no outline on that side; callers that need a closed one leave a
            // pixel free around the shape.
            if (before->line[y][x])
                continue;
            bool touches = pixelAt (before, x - 1, y) || pixelAt (before, x + 1, y) || pixelAt (before, x, y - 1)
                           || pixelAt (before, x, y + 1);
            if (diagonals)
                touches = touches || pixelAt (before, x - 1, y - 1) || pixelAt (before, x + 1, y - 1)
                          || pixelAt (before, x - 1, y + 1) || pixelAt (before, x + 1, y + 1);
            if (touches)
                picture->line[y][x] = (unsigned char) colour;
        }
    destroy_bitmap (before);
}

// Returns a new bitmap and leaves the source alone. Column 0 goes to column w - 1, so in a
// 24-pixel ship frame column 0 becomes 23.
BITMAP *mirrored (BITMAP *picture)
{
    BITMAP *copy = newPicture (picture->w, picture->h);
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            copy->line[y][picture->w - 1 - x] = picture->line[y][x];
    return copy;
}

// Pictures from character art: each character names a colour, '.' is 0.
struct ArtColour
{
    char key;
    int colour;
};

// A character with no entry in `colours` draws nothing, so '.' leaves what was there instead of
// erasing it. Keys are case-sensitive, which the ship icon uses for its two steel shades 's' and
// 'S'. Rows may differ in length; plot cuts off whatever does not fit.
void drawArt (BITMAP *picture, int x, int y, std::initializer_list<const char *> rows,
              std::initializer_list<ArtColour> colours)
{
    int row = 0;
    for (const char *line : rows)
    {
        for (int column = 0; line[column]; column++)
            for (const ArtColour &entry : colours)
                if (entry.key == line[column])
                    plot (picture, x + column, y + row, entry.colour);
        row++;
    }
}

void savePicture (BITMAP *picture, const char *relativePath)
{
    // All 256 entries go into each file, whatever colours the picture uses, so an index means the
    // same colour in every picture.
    png_color entries[PAL_SIZE];
    // The top two bits are repeated at the bottom: 36 becomes 144 | 2 = 146, and 146 >> 2 is 36
    // again. A full 63 becomes 255, where a plain shift would stop at 252.
    for (int i = 0; i < PAL_SIZE; i++)
    {
        // 6 bits widened so that the game's shift by two gives them back.
        entries[i].red = (png_byte) ((gPalette[i].r << 2) | (gPalette[i].r >> 4));
        entries[i].green = (png_byte) ((gPalette[i].g << 2) | (gPalette[i].g >> 4));
        entries[i].blue = (png_byte) ((gPalette[i].b << 2) | (gPalette[i].b >> 4));
    }
    // `relativePath` must not start with a slash: joining an absolute path with this operator
    // would discard the staging directory.
    savePngFile (gStagingDir / relativePath, picture, entries);
}

// ---- Lettering ----

// A 0/1 mask of a text in the library's 8 x 8 font, doubled `doublings`
// times with EPX smoothing so that big letters keep their diagonals.
struct Mask
{
    int w = 0, h = 0;
    std::vector<unsigned char> bits;
    // The bits lie row by row, w * h of them. Reading outside gives 0, so both the smoothing and
    // the glyph shadows can look past the edge and see empty space.
    int at (int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : bits[y * w + x]; }
};

Mask textMask (const char *text, int doublings)
{
    int length = (int) std::string (text).size ();
    // Each character takes a cell of 8 x 8, so the text must not be empty or the scratch picture
    // would have no width. One doubling gives letters 16 rows high, two give 32.
    BITMAP *scratch = newPicture (8 * length, 8);
    textout_ex (scratch, font, text, 0, 0, 1, 0);
    Mask mask;
    mask.w = scratch->w;
    mask.h = scratch->h;
    for (int y = 0; y < mask.h; y++)
        for (int x = 0; x < mask.w; x++)
            mask.bits.push_back (scratch->line[y][x] ? 1 : 0);
    destroy_bitmap (scratch);
    for (int d = 0; d < doublings; d++)
    {
        Mask big;
        big.w = 2 * mask.w;
        big.h = 2 * mask.h;
        big.bits.assign (big.w * big.h, 0);
        for (int y = 0; y < mask.h; y++)
            for (int x = 0; x < mask.w; x++)
            {
                // p is the pixel itself, a the one above, b right, c left and e below. Each pixel
                // becomes four, and each quarter may take the value of the two neighbours that
                // meet at its corner.
                int p = mask.at (x, y), a = mask.at (x, y - 1), b = mask.at (x + 1, y);
                int c = mask.at (x - 1, y), e = mask.at (x, y + 1);
                // A quarter changes only where its two neighbours agree and each differs from the
                // one opposite it. For an empty pixel with ink above and to the left but not right
                // or below, the top-left quarter is filled and the other three stay empty, which
                // turns a stair step into a slope. The same test clips the corner of a solid step,
                // while straight edges pass unchanged.
                big.bits[(2 * y) * big.w + 2 * x] = (c == a && c != e && a != b) ? a : p;
                big.bits[(2 * y) * big.w + 2 * x + 1] = (a == b && a != c && b != e) ? b : p;
                big.bits[(2 * y + 1) * big.w + 2 * x] = (e == c && e != b && c != a) ? c : p;
                big.bits[(2 * y + 1) * big.w + 2 * x + 1] = (b == e && b != a && e != c) ? e : p;
            }
        // The next round works on the enlarged mask. `big` must stay separate until the loops end,
        // because every quarter is worked out from the old pixels.
        mask = big;
    }
    return mask;
}

// Big outlined letters centred on the picture, coloured from `top` to `bottom`
// of a ramp (top row brightest); returns the left and right edge drawn.
void drawTitle (BITMAP *picture, const char *text, int doublings, int y, int block, int top, int bottom,
                int *left = nullptr, int *right = nullptr)
{
    Mask mask = textMask (text, doublings);
    // One spare pixel on each side leaves room for the outline, hence the + 1 when the letters are
    // copied in.
    BITMAP *letters = newPicture (mask.w + 2, mask.h + 2);
    // The level runs evenly over the rows: with 16 rows from 15 down to 6, row 5 gets 15 - 9 * 5 /
    // 15 = 12 and the last row exactly 6. The divisor is never zero, as a mask has at least 8
    // rows.
    for (int j = 0; j < mask.h; j++)
        for (int i = 0; i < mask.w; i++)
            if (mask.at (i, j))
                letters->line[j + 1][i + 1] = (unsigned char) shade (block, top + (bottom - top) * j / (mask.h - 1));
    outline (letters, DARK_FILL, true);
    int x = (picture->w - letters->w) / 2;
    // Drawn masked, so the background shows between the letters. The 1 taken off makes `y` the
    // first row of the letters themselves, with the outline starting a row above.
    draw_sprite (picture, letters, x, y - 1);
    // The edges include the outline. "MISSION START" has 13 letters of 16 pixels, so the sprite is
    // 210 wide, starts at 30 in a banner of 270 and ends at 239; drawRails works from these two
    // numbers.
    if (left)
        *left = x;
    if (right)
        *right = x + letters->w - 1;
    destroy_bitmap (letters);
}

// Small text with a dark shadow, centred.
void drawCaption (BITMAP *picture, const char *text, int y, int colour)
{
    // The shadow goes down first so that the text covers it where they overlap. Background -1
    // leaves the other pixels of each cell untouched.
    int x = (picture->w - 8 * (int) std::string (text).size ()) / 2;
    textout_ex (picture, font, text, x + 1, y + 1, DARK_FILL, -1);
    textout_ex (picture, font, text, x, y, colour, -1);
}

// Rails in the border ramp on either side of a title.
void drawRails (BITMAP *picture, int y, int left, int right)
{
    // Four rows from y - 1 to y + 2, brightest on the second, which reads as a rounded bar lit
    // from above.
    const int rail[] = {BORDER + 3, BORDER + 7, BORDER + 5, BORDER + 1};
    for (int k = 0; k < 4; k++)
    {
        hline (picture, 3, y - 1 + k, left - 5, rail[k]);
        hline (picture, right + 5, y - 1 + k, picture->w - 4, rail[k]);
    }
    // End caps that grow towards the title: 2, 4 and 6 rows high in three neighbouring columns.
    // With left = 30 they stand in columns 26 to 28, the rail stops at 25 and column 29 stays
    // clear before the outline.
    for (int k = 0; k < 3; k++)
    {
        rectfill (picture, left - 4 + k, y - k, left - 4 + k, y + 1 + k, BORDER + 6);
        rectfill (picture, right + 4 - k, y - k, right + 4 - k, y + 1 + k, BORDER + 6);
    }
}

BITMAP *makeBanner (const char *text, int block, int top, int bottom)
{
    BITMAP *picture = newPicture (270, 24);
    int left, right;
    // The letters take rows 4 to 19, so rails around row 11 sit at their middle. The edges must
    // come from drawTitle first, as they depend on the length of the text.
    drawTitle (picture, text, 1, 4, block, top, bottom, &left, &right);
    drawRails (picture, 11, left, right);
    return picture;
}

BITMAP *makeWarning ()
{
    BITMAP *picture = newPicture (270, 24);
    for (int y = 0; y < 24; y++)
    {
        // Stripes fill only the two rows at the top and the two at the bottom. The outlined title
        // takes rows 3 to 20, so they never touch it.
        if (y > 1 && y < 22)
            continue;
        for (int x = 0; x < 270; x++)
            picture->line[y][x] = (unsigned char) ((((x + y) / 6) & 1) ? DARK_FILL : 7);
    }
    drawTitle (picture, "WARNING", 1, 4, CRIMSON, 15, 7);
    return picture;
}

BITMAP *makeBox (int w, int h, const char *text, int block, int top, int bottom)
{
    BITMAP *picture = newPicture (w, h);
    // The two lines at the bottom mirror those at the top, with the bright one on the outside. The
    // title is centred by its 16 rows: in a box 32 high it starts at row 8.
    hline (picture, 4, 1, w - 5, BORDER + 7);
    hline (picture, 4, 2, w - 5, BORDER + 3);
    hline (picture, 4, h - 3, w - 5, BORDER + 3);
    hline (picture, 4, h - 2, w - 5, BORDER + 7);
    drawTitle (picture, text, 1, (h - 16) / 2, block, top, bottom);
    return picture;
}

BITMAP *makePause ()
{
    BITMAP *picture = newPicture (280, 48);
    int left, right;
    // Two doublings make letters of 32 rows, from 1 to 32, which leaves room for the caption at 38
    // and its shadow within the 48 rows.
    drawTitle (picture, "PAUSED", 2, 1, ICE, 15, 6, &left, &right);
    drawRails (picture, 16, left, right);
    drawCaption (picture, "N: resume    Y: quit", 38, GREY + 6);
    return picture;
}

// ---- The palette picture and the font sheet ----

BITMAP *makePaletteSwatches ()
{
    // Entry i sits at column i % 16 and row i / 16 in cells of 8 pixels, so entry 52 is the square
    // at (32, 24).
    BITMAP *picture = newPicture (128, 128);
    for (int i = 0; i < PAL_SIZE; i++)
        rectfill (picture, 8 * (i % 16), 8 * (i / 16), 8 * (i % 16) + 7, 8 * (i / 16) + 7, i);
    return picture;
}

// Four colour variants of 64 rows; each glyph row has its colour and every
// glyph a dark shadow to the lower right inside its cell.
BITMAP *makeFontSheet ()
{
    const int variants[4][8] = {
        {WHITE, WHITE, 14, 14, GREY + 6, GREY + 6, GREY + 5, GREY + 4},
        {8, 7, 7, FIRE + 14, FIRE + 13, FIRE + 12, FIRE + 11, FIRE + 10},
        {GREEN + 15, GREEN + 14, GREEN + 13, GREEN + 12, GREEN + 11, GREEN + 10, GREEN + 9, GREEN + 8},
        {ICE + 15, ICE + 14, ICE + 13, ICE + 12, ICE + 11, ICE + 10, ICE + 9, ICE + 8},
    };
    BITMAP *picture = newPicture (128, 256);
    // One scratch cell serves all glyphs. It must be cleared before each, or parts of the previous
    // character would remain.
    BITMAP *cell = newPicture (8, 8);
    for (int variant = 0; variant < 4; variant++)
        for (int code = 33; code < 127; code++)
        {
            char text[2] = {(char) code, 0};
            clear_to_color (cell, 0);
            textout_ex (cell, font, text, 0, 0, 1, 0);
            // The character code gives the cell: 'A' is 65, so column 1 and row 4, at (8, 32) in
            // the first variant and (8, 96) in the second. Codes outside 33 to 126, the space
            // among them, leave their cells empty.
            int cellX = 8 * (code % 16);
            int cellY = 64 * variant + 8 * (code / 16);
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                {
                    // The tests on x and y keep the shadow inside its own cell. A shadow crossing
                    // into the next one would appear as a stray edge when the game draws that
                    // neighbour.
                    if (cell->line[y][x])
                        picture->line[cellY + y][cellX + x] = (unsigned char) variants[variant][y];
                    else if (x > 0 && y > 0 && cell->line[y - 1][x - 1])
                        picture->line[cellY + y][cellX + x] = DARK_FILL;
                }
        }
    destroy_bitmap (cell);
    return picture;
}

// ---- Pointer, icons, button ----

BITMAP *makeCursor ()
{
    // The art is 17 rows high and starts at row 15, so it ends exactly on the last row of the 32;
    // a further row would be cut off by plot.
    BITMAP *picture = newPicture (32, 32);
    // The tip is the pointer's hot spot, 15 right of and below the corner.
    drawArt (picture, 15, 15,
             {
                 "W..........",
                 "WW.........",
                 "WaW........",
                 "WabW.......",
                 "WabbW......",
                 "WabbcW.....",
                 "WabbccW....",
                 "WabbcccW...",
                 "WabbccccW..",
                 "WabbcccccW.",
                 "WabbccWWWWW",
                 "WabWbcW....",
                 "WaW.WbcW...",
                 "WW..WbcW...",
                 "W....WbcW..",
                 ".....WbcW..",
                 "......WW...",
             },
             {{'W', WHITE}, {'a', ICE + 14}, {'b', ICE + 11}, {'c', ICE + 8}});
    // The shadow is built on its own bitmap. Drawn straight into the pointer, each shadow pixel
    // would count as part of the shape and cast another one, leaving a long diagonal smear.
    BITMAP *shadow = newPicture (32, 32);
    for (int y = 16; y < 32; y++)
        for (int x = 16; x < 32; x++)
            if (picture->line[y - 1][x - 1] && !picture->line[y][x])
                shadow->line[y][x] = DARK_FILL;
    draw_sprite (picture, shadow, 0, 0);
    destroy_bitmap (shadow);
    return picture;
}

BITMAP *makeShipIcon ()
{
    BITMAP *picture = newPicture (9, 9);
    drawArt (picture, 0, 0,
             {
                 "....w....",
                 "...wcs...",
                 "...scs...",
                 "..sSSSs..",
                 ".bsSsSsb.",
                 "bbsSsSsbb",
                 "bb.SsS.bb",
                 "b..f.f..b",
                 "....f....",
             },
             {{'w', WHITE}, {'c', ICE + 13}, {'s', STEEL + 11}, {'S', STEEL + 7}, {'b', BLUE + 10},
              {'f', FIRE + 13}});
    return picture;
}

BITMAP *makeShieldIcon ()
{
    BITMAP *picture = newPicture (9, 9);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 9; x++)
        {
            double dx = x - 4.0, dy = y - 4.0;
            double r = sqrt (dx * dx + dy * dy);
            // Corners outside the radius stay transparent. The rest is a ring of ice round a teal
            // centre, lit from the upper left: on the ring, (1, 1) gets level 11 + 4 = 15 and the
            // opposite (7, 7) gets 11 - 4 = 7.
            if (r > 4.4)
                continue;
            if (r >= 2.9)
                picture->line[y][x] = (unsigned char) shade (ICE, 11 - (int) lround ((dx + dy) * 0.6));
            else
                picture->line[y][x] = (unsigned char) shade (TEAL, 5 - (int) lround (dx + dy));
        }
    picture->line[3][3] = WHITE;
    return picture;
}

// The options screen's arrow button: raise on the left half, lower on the right.
BITMAP *makeArrowButton ()
{
    BITMAP *picture = newPicture (28, 12);
    for (int half = 0; half < 2; half++)
    {
        int x0 = 14 * half;
        rectfill (picture, x0, 0, x0 + 13, 11, STEEL + 5);
        hline (picture, x0, 0, x0 + 13, STEEL + 11);
        vline (picture, x0, 0, 11, STEEL + 9);
        hline (picture, x0, 11, x0 + 13, STEEL + 1);
        vline (picture, x0 + 13, 0, 11, STEEL + 2);
        // Four lines, each two pixels wider than the last. The left arrow starts at row 3 and
        // widens downwards, so it points up; the right one starts at row 8 and widens upwards, so
        // it points down.
        for (int k = 0; k < 4; k++)
        {
            int y = half == 0 ? 3 + k : 8 - k;
            hline (picture, x0 + 6 - k, y, x0 + 7 + k, half == 0 ? GREEN + 12 : FIRE + 11);
        }
    }
    return picture;
}

// ---- The player ship ----

enum Material
{
    NOTHING, HULL, COCKPIT, WING, STRIPE, POD, BARREL, ENGINE, NOZZLE
};

// The ship's right half at distance a from the centre line, row position y.
Material shipMaterial (double a, double y)
{
    // The order of the tests is the order of priority, as the shapes overlap: the nozzles win over
    // everything else and the cockpit is cut into the hull. With y taken at pixel centres, this
    // range covers rows 30 and 31.
    if (y > 29.5 && y < 31.8 && (a < 1.6 || (a > 3.9 && a < 5.6)))
        return NOZZLE;
    double dy = (y - 11.0) / 3.2;
    if ((a / 1.5) * (a / 1.5) + dy * dy <= 1.0)
        return COCKPIT;
    // The hull's half width: 0.5 at the nose, growing by 0.35 a row to 3.3 at y = 9, where it
    // meets the straight part without a step, then narrowing by 0.3 a row from y = 25.
    double hull = y < 9.0 ? 0.5 + (y - 1.0) * 0.35 : y < 25.0 ? 3.3 : 3.3 - (y - 25.0) * 0.3;
    if (y >= 1.0 && y <= 30.0 && a <= hull)
        return HULL;
    if (a >= 3.3 && a <= 6.2 && y >= 20.0 && y <= 29.5)
        return ENGINE;
    if (a >= 9.8 && a <= 11.4 && y >= 15.0 && y <= 25.5)
        return y < 17.5 ? BARREL : POD;
    // The wing sweeps back 1.1 rows for each pixel outwards. Its front edge is at row 13 beside
    // the hull and about 22.5 at the tip, while the rear edge rises slightly from 27. makeShip
    // repeats the formula for `lead`, and the two must stay equal or the bright edge leaves the
    // wing.
    double lead = 13.0 + (a - 3.0) * 1.1;
    double trail = 27.0 - (a - 3.0) * 0.25;
    if (a >= 3.0 && a <= 11.6 && y >= lead && y <= trail)
        return a >= 6.6 && a <= 7.6 ? STRIPE : WING;
    return NOTHING;
}

// bank 0 is level flight, -1 and -2 lean to the left (the left wing dips and
// looks shorter); the right-leaning frames are mirror images.
BITMAP *makeShip (int bank)
{
    BITMAP *picture = newPicture (24, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 24; x++)
        {
            // The centre line lies between columns 11 and 12, so these are at -0.5 and 0.5 and the
            // level ship is exactly symmetric.
            double u = x + 0.5 - 12.0;
            bool leftSide = u < 0;
            // Dividing by a number below 1 makes a point count as farther out, so the side looks
            // shorter. At bank -2 the left side shrinks to 0.56 of its width and the right to
            // 0.86. Only 0, -1 and -2 are used; a positive bank would stretch both sides.
            double squeeze = leftSide ? 1.0 + 0.22 * bank : 1.0 + 0.07 * bank;
            double a = fabs (u) / squeeze;
            double row = y + 0.5;
            // The dipping side gets darker and the other one lighter: -1 and +1 at bank -1, -2 and
            // +2 at bank -2. The integer division turns -bank / 2 into 0 for the first of these
            // and 1 for the second.
            int light = bank == 0 ? 0 : leftSide ? bank : -bank / 2 + 1;
            int colour = 0;
            switch (shipMaterial (a, row))
            {
            case NOTHING:
                break;
            case HULL:
                colour = shade (STEEL, 6 + (int) lround (6.0 * (1.0 - (a / 3.3) * (a / 3.3))) + light);
                break;
            case COCKPIT:
                colour = row < 10.0 && a < 0.8 ? WHITE : shade (ICE, 8 + (int) lround (5.0 * (1.0 - a / 1.5)) + light);
                break;
            case WING:
            {
                double lead = 13.0 + (a - 3.0) * 1.1;
                // Pixels within 1.2 rows of the front edge get a bright rim; behind it the part
                // nearest the hull is one level lighter than the rest.
                colour = row - lead < 1.2 ? shade (BLUE, 12 + light) : shade (BLUE, 6 + light + (a < 5.0 ? 1 : 0));
                break;
            }
            case STRIPE:
                colour = shade (CRIMSON, 10 + light);
                break;
            case POD:
                colour = shade (METAL, 9 + light);
                break;
            case BARREL:
                colour = shade (METAL, 14 + light);
                break;
            case ENGINE:
                colour = shade (STEEL, 4 + light + (a < 4.8 ? 1 : 0));
                break;
            case NOZZLE:
                colour = shade (FIRE, a < 0.8 ? 15 : 12);
                break;
            }
            picture->line[y][x] = (unsigned char) colour;
        }
    outline (picture, DARK_FILL, false);
    return picture;
}

// ---- The side overlay and the side panels ----

// How far row y lies from a centre row, rows wrapping every 300.
double rowDistance (double y, double centre)
{
    // Half a period is added before the remainder and taken off after it, which gives the shorter
    // way round. Row 290 against centre 70: 670 leaves 70, minus 150 is -80, so the distance is 80
    // and not 220. The extra whole period keeps the argument positive for fmod.
    return fabs (fmod (y - centre + 1.5 * PANEL_H, PANEL_H) - PANEL_H / 2.0);
}

// A light overlay: each value is a light level of the light map, 255 leaving
// the panel as it is and lower values drawing it towards white.
BITMAP *makeSideOverlay ()
{
    BITMAP *picture = newPicture (PANEL_W, PANEL_H);
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            // Two soft bands that repeat every 300 rows, and a faint sheen
            // that runs diagonally across them.
            double d1 = rowDistance (y, 70.0), d2 = rowDistance (y, 215.0);
            // Two bell-shaped bands, the first 20 rows wide in spread and the second half as wide
            // and weaker. Measuring them with rowDistance lets them fade across the seam between
            // the last row and the first.
            double band = exp (-d1 * d1 / (2.0 * 20.0 * 20.0)) + 0.6 * exp (-d2 * d2 / (2.0 * 10.0 * 10.0));
            // The sheen repeats every 60 columns, the full width, and every 150 rows, so it also
            // meets itself at the top and bottom edges.
            double sheen = 0.5 + 0.5 * cos (TURN * ((x + y * 0.4) / 60.0));
            double strength = band * (0.75 + 0.25 * sheen) + 0.18 * pow (sheen, 8.0);
            int level = 255 - (int) lround (70.0 * strength);
            // Levels from 250 up would hardly show, so those pixels stay 0. Strength 1 gives 255 -
            // 70 = 185, and a level of 249 is the faintest that gets written.
            if (level < 250)
                picture->line[y][x] = (unsigned char) level;
        }
    return picture;
}

struct Panel
{
    BITMAP *picture;
    // Rows wrap and columns do not: row -1 becomes 299, while a column outside the panel is
    // dropped by plot. Shapes crossing the top or bottom edge thus continue on the other side. The
    // struct only borrows the bitmap; the maker returns the pointer after use.
    void set (int x, int y, int colour) const { plot (picture, x, ((y % PANEL_H) + PANEL_H) % PANEL_H, colour); }
};

// Plates of a given height (a divisor of 300) with bevels, rivets, a pipe
// and small lights in an accent colour.
BITMAP *makeTechPanel (int base, int accent, int plateHeight, unsigned seed)
{
    // Seeding here makes a panel depend on its own arguments and not on how many random numbers
    // were drawn before it.
    gRandomState = seed;
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
    {
        int py = y % plateHeight;
        for (int x = 0; x < PANEL_W; x++)
        {
            int level;
            // Light comes from the upper left: a plate's top row and left column are bright and
            // its bottom row and right column dark. The columns outside 4 to 55 are a dark frame
            // with one lighter line on each side.
            if (x < 4 || x > 55)
                level = 2 + (x == 2 || x == 57 ? 2 : 0);
            else if (py == 0 || x == 4)
                level = 9;
            else if (py == plateHeight - 1 || x == 55)
                level = 2;
            else
                level = 5 + (py < plateHeight / 3 ? 1 : 0) - (((x + y) & 3) == 0 ? 1 : 0);
            panel.set (x, y, shade (base, level));
        }
    }
    for (int top = 0; top < PANEL_H; top += plateHeight)
    {
        for (int cx : {7, 52})
            for (int cy : {top + 3, top + plateHeight - 4})
            {
                panel.set (cx, cy, shade (base, 11));
                panel.set (cx + 1, cy + 1, shade (base, 1));
            }
        // A lit window and a row of readout bars.
        rectfill (panel.picture, 11, top + 7, 20, top + 12, shade (base, 1));
        rectfill (panel.picture, 12, top + 8, 19, top + 11, shade (accent, 11));
        hline (panel.picture, 13, top + 8, 18, shade (accent, 15));
        // Bars start 18 rows into the plate, under the window, and stop 6 rows before its end. A
        // plate of 60 rows holds eight, the last at row 53.
        for (int bar = 0; bar * 5 + 18 < plateHeight - 6; bar++)
        {
            // Lengths of 4 to 21 end a bar at column 31 at most, clear of the pipe that starts at
            // 39.
            int length = 4 + randomBelow (18);
            hline (panel.picture, 10, top + 18 + bar * 5, 10 + length, shade (accent, 7 + randomBelow (5)));
        }
    }
    // Levels across the nine columns of the pipe, brightest in the middle to look round. It is
    // drawn after the plates so that it runs over their bevels without a break.
    const int pipe[] = {2, 5, 8, 11, 12, 10, 7, 4, 2};
    for (int y = 0; y < PANEL_H; y++)
        for (int k = 0; k < 9; k++)
        {
            // Four rows at the middle of each plate form a bracket. Halving the level and adding 1
            // flattens the shading there: the brightest column falls from 12 to 7 while the edges
            // stay at 2.
            int bracket = (y % plateHeight) >= plateHeight / 2 - 2 && (y % plateHeight) <= plateHeight / 2 + 1;
            panel.set (39 + k, y, shade (METAL, bracket ? pipe[k] / 2 + 1 : pipe[k]));
        }
    return panel.picture;
}

BITMAP *makeJunglePanel ()
{
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
            panel.set (x, y, shade (OLIVE, 2 + (int) (hashOf (x / 3, y / 5, 7) % 3) + (x % 9 == 0 ? 1 : 0)));
    struct Vine
    {
        // `waves` is a whole number of turns over the 300 rows, so a vine leaves the bottom at the
        // column where it enters at the top.
        double centre, swing, phase;
        int waves;
    };
    const Vine vines[] = {{16.0, 10.0, 0.0, 2}, {42.0, 12.0, 1.7, 3}, {30.0, 22.0, 4.1, 1}};
    for (const Vine &vine : vines)
        for (int y = 0; y < PANEL_H; y++)
        {
            double angle = TURN * vine.waves * y / PANEL_H + vine.phase;
            double cx = vine.centre + vine.swing * sin (angle);
            for (int x = 0; x < PANEL_W; x++)
            {
                double d = fabs (x + 0.5 - cx);
                // A vine is about four pixels wide, with level 11 at its middle and 7 at its edge.
                if (d < 2.2)
                    panel.set (x, y, shade (GREEN, 11 - (int) lround (d * 2.0)));
            }
            // One leaf every 25 rows makes 12 on a vine. As that is an even number, the left and
            // right alternation also holds across the seam. The leaf at row 0 reaches above the
            // panel and relies on Panel::set to wrap it.
            if (y % 25 == 0)
            {
                // A leaf on alternate sides of the vine.
                int side = (y / 25) % 2 ? 1 : -1;
                for (int j = -3; j <= 3; j++)
                    for (int i = 0; i <= 7; i++)
                    {
                        double lx = i - 3.5, ly = j;
                        if (lx * lx / 16.0 + ly * ly / 6.0 <= 1.0)
                            panel.set ((int) cx + side * (i + 1), y + j + side * i / 3,
                                       shade (GREEN, 9 + (j < 0 ? 3 : 0) - i / 3));
                    }
            }
        }
    return panel.picture;
}

BITMAP *makeHellPanel ()
{
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            // Each wave makes a whole number of turns over the height (2, 3 and 5), which keeps
            // the cracks joined at the seam. A crack lies where a sine passes through zero, so a
            // small absolute value means its middle.
            double wobble = 2.0 * sin (TURN * 2.0 * y / PANEL_H + x * 0.05);
            double crack = fabs (sin (x * 0.21 + TURN * 3.0 * y / PANEL_H + wobble));
            double crack2 = fabs (sin (x * -0.13 + TURN * 5.0 * y / PANEL_H + 1.3));
            int colour;
            // The first range is the glowing core, from level 15 at the middle to 11; the second a
            // dim rim of levels 6 and 5. The other set of cracks shows only where the first left
            // rock.
            if (crack < 0.10)
                colour = shade (FIRE, 15 - (int) (crack * 50.0));
            else if (crack < 0.22)
                colour = shade (FIRE, 7 - (int) (crack * 10.0));
            else if (crack2 < 0.06)
                colour = shade (FIRE, 9);
            else
                colour = shade (CRIMSON, 1 + (int) (hashOf (x / 2, y / 3, 3) % 4));
            panel.set (x, y, colour);
        }
    return panel.picture;
}

BITMAP *makeVoidPanel (unsigned seed, int nebula)
{
    gRandomState = seed;
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            double swirl = 1.5 * sin (TURN * 3.0 * y / PANEL_H);
            double cloud = 0.7 * sin (TURN * 2.0 * y / PANEL_H + x * 0.06 + swirl)
                           + 0.3 * sin (TURN * 7.0 * y / PANEL_H - x * 0.2);
            // A dim cloud, dithered between neighbouring levels.
            double depth = (cloud + 0.5) * 1.6 + (((x + y) & 1) ? 0.25 : -0.25);
            // Rounding down with floor matters below zero: a depth of -0.1 must become -1 and give
            // the dark fill, while a plain cast would make it 0 and draw cloud. The dither moves a
            // depth of 0.9 to 1.15 and 0.65 on alternating pixels, so levels 1 and 0 mix in a
            // checkerboard.
            int level = (int) floor (depth);
            panel.set (x, y, level < 0 ? DARK_FILL : shade (nebula, level > 3 ? 3 : level));
        }
    const int starColours[] = {WHITE, ICE + 14, GREY + 6, PURPLE + 12};
    for (int k = 0; k < 70; k++)
    {
        // Columns 1 to 58 leave room for the arms of a bright star on both sides. Any row will do,
        // since Panel::set wraps the upper and lower arm.
        int x = 1 + randomBelow (PANEL_W - 2), y = randomBelow (PANEL_H);
        int colour = starColours[randomBelow (4)];
        panel.set (x, y, colour);
        if (k % 9 == 0)
        {
            panel.set (x - 1, y, shade (ICE, 8));
            panel.set (x + 1, y, shade (ICE, 8));
            panel.set (x, y - 1, shade (ICE, 8));
            panel.set (x, y + 1, shade (ICE, 8));
        }
    }
    return panel.picture;
}

BITMAP *makeCorePanel ()
{
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            int colour;
            if (x >= 18 && x <= 41)
            {
                double across = 1.0 - fabs (x - 29.5) / 12.0;
                // Ten pulses over 300 rows make one every 30, the same spacing as the clamps drawn
                // below, so each clamp crosses the beam at the same point of its pulse.
                double pulse = 0.75 + 0.25 * sin (TURN * 10.0 * y / PANEL_H);
                colour = shade (FIRE, 3 + (int) lround (12.0 * across * pulse));
            }
            else if (x == 16 || x == 17 || x == 42 || x == 43)
                colour = shade (METAL, x == 16 || x == 43 ? 6 : 11);
            else
                colour = shade (METAL, 2 + ((x % 6) == 0 ? 2 : 0) + (y % 30 < 2 ? 1 : 0));
            panel.set (x, y, colour);
        }
    for (int top = 0; top < PANEL_H; top += 30)
        for (int k = 0; k < 4; k++)
            hline (panel.picture, 14, top + 13 + k, 45, shade (METAL, k == 0 ? 12 : 8 - k));
    return panel.picture;
}

BITMAP *makeOrganicPanel ()
{
    gRandomState = 2024u;
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    const int CELLS = 22;
    int cellX[CELLS], cellY[CELLS];
    for (int k = 0; k < CELLS; k++)
    {
        cellX[k] = randomBelow (PANEL_W);
        // One centre in each band of about 13 rows, moved by up to 9. This spreads the cells
        // evenly down the panel where fully random rows would cluster. The last centre is at row
        // 295 at most.
        cellY[k] = k * PANEL_H / CELLS + randomBelow (10);
    }
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            double nearest = 1e9, second = 1e9;
            for (int k = 0; k < CELLS; k++)
            {
                double dx = x - cellX[k];
                double dy = fabs ((double) (y - cellY[k]));
                // Measures the shorter way round: row 298 and a centre at row 4 are 294 apart
                // directly but only 6 across the seam.
                if (dy > PANEL_H / 2.0)
                    dy = PANEL_H - dy;   // the cells wrap from bottom to top
                double d = sqrt (dx * dx + dy * dy);
                // Keeps the two smallest distances. Where they are nearly equal the pixel lies
                // between two cells, which the test on their difference below turns into a wall
                // without any search for edges.
                if (d < nearest)
                {
                    second = nearest;
                    nearest = d;
                }
                else if (d < second)
                    second = d;
            }
            int colour;
            if (second - nearest < 1.6)
                colour = shade (CRIMSON, 3);
            else if (nearest < 2.5)
                colour = shade (CRIMSON, 9);
            else
                colour = shade (FLESH, 13 - (int) (nearest * 0.55));
            // Far from a centre the flesh level drops below 4: a distance of 20 gives 13 - 11 = 2.
            // Such pixels are raised to level 4, so the darkest flesh entries are not used here.
            // The crimson walls and cores lie in another ramp and pass unchanged.
            panel.set (x, y, colour < FLESH + 4 && colour >= FLESH ? FLESH + 4 : colour);
        }
    return panel.picture;
}

BITMAP *makeCrystalPanel (int block, int edge)
{
    Panel panel{newPicture (PANEL_W, PANEL_H)};
    for (int y = 0; y < PANEL_H; y++)
        for (int x = 0; x < PANEL_W; x++)
        {
            // A lattice of diagonal facets, 20 pixels apart; the facet
            // shades repeat every 300 rows like the picture.
            int a = (x + y) % 20, b = (x - y + PANEL_H) % 20;
            const int facetsPerTurn = PANEL_H / 20;
            // The facet numbers are taken modulo 15, since 300 rows hold 15 facets of 20; the row
            // after the last would thus hash like row 0 and the shades meet. Adding PANEL_H keeps
            // x - y from going negative, where % would give negative results.
            int facet = (int) (hashOf ((x + y) / 20 % facetsPerTurn, (x - y + PANEL_H) / 20 % facetsPerTurn, 11) % 6);
            int colour;
            // Inside a facet the level is at most 4 + 5 + 2 = 11, so the lines at level 15 stand
            // out against every shade.
            if (a == 0 || b == 0)
                colour = shade (block, edge);
            else
                colour = shade (block, 4 + facet + a / 7);
            panel.set (x, y, colour);
        }
    gRandomState = 77u;
    for (int k = 0; k < 16; k++)
        panel.set (randomBelow (PANEL_W), randomBelow (PANEL_H), WHITE);
    return panel.picture;
}

// The third argument of makeTechPanel must divide 300, as 50, 60, 75 and 100 do; otherwise the
// last plate is cut short and the pattern jumps at the seam. The final panel leaves the generator
// in the state from which the story pictures continue, so changes to its random draws reach those
// as well.
void makeSidePanels ()
{
    savePicture (makeTechPanel (STEEL, ICE, 60, 1u), "png/sidebar/sidebar_menu1.png");
    savePicture (makeTechPanel (STEEL, PURPLE, 75, 2u), "png/sidebar/sidebar_menu2.png");
    savePicture (makeTechPanel (STEEL, BLUE, 50, 8u), "png/sidebar/sidebar_tech8.png");
    savePicture (makeTechPanel (STEEL, TEAL, 50, 3u), "png/sidebar/sidebar_tech2.png");
    savePicture (makeTechPanel (METAL, GREEN, 60, 4u), "png/sidebar/sidebar_tech4.png");
    savePicture (makeTechPanel (METAL, FIRE, 75, 5u), "png/sidebar/sidebar_tech5.png");
    savePicture (makeTechPanel (STEEL, VIOLET, 100, 7u), "png/sidebar/sidebar_tech7.png");
    savePicture (makeJunglePanel (), "png/sidebar/sidebar_jungle1.png");
    savePicture (makeHellPanel (), "png/sidebar/sidebar_hell2.png");
    savePicture (makeVoidPanel (31u, PURPLE), "png/sidebar/sidebar_void1.png");
    savePicture (makeVoidPanel (47u, BLUE), "png/sidebar/sidebar_qivship.png");
    savePicture (makeCorePanel (), "png/sidebar/sidebar_core1.png");
    savePicture (makeOrganicPanel (), "png/sidebar/sidebar_organic2.png");
    savePicture (makeCrystalPanel (ICE, 15), "png/sidebar/sidebar_crystal1.png");
    savePicture (makeCrystalPanel (GOLD, 15), "png/sidebar/sidebar_endgame2.png");
}


// ---- Front-end screens ----

// A dark vertical ramp with a fine dither, never colour 0.
void fillScreenBackground (BITMAP *picture, int block, int topLevel, int bottomLevel, unsigned salt)
{
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
        {
            // The gradient needs a picture of at least two rows, as the height less one is the
            // divisor.
            double at = topLevel + (bottomLevel - topLevel) * (double) y / (picture->h - 1);
            // The fraction becomes a share of brighter pixels: at 2.25 a pixel gets level 3 when
            // its hash byte is below 64, about one in four, and level 2 otherwise. This hides the
            // steps between the few dark levels in use.
            int level = (int) at + ((hashOf (x, y, salt) & 255) < (at - (int) at) * 256 ? 1 : 0);
            // Adds faint diagonal glints, 16 pixels apart, in about a quarter of the 16 x 16
            // tiles. The different salt keeps the choice of tiles independent of the dither.
            if (((x + y) & 15) == 0 && (hashOf (x / 16, y / 16, salt + 1) & 3) == 0)
                level++;
            picture->line[y][x] = (unsigned char) shade (block, level);
        }
}

// A raised plate: a lit top edge, a shaded bottom edge and a soft fill.
void drawPlate (BITMAP *picture, int left, int top, int right, int bottom, int block)
{
    // All four edges are inclusive. The integer division splits the fill into three equal bands of
    // levels 6, 5 and 4 from top to bottom.
    for (int y = top; y <= bottom; y++)
        hline (picture, left, y, right, shade (block, 6 - 3 * (y - top) / (bottom - top + 1)));
    hline (picture, left, top, right, shade (block, 10));
    vline (picture, left, top, bottom, shade (block, 8));
    // The dark edges are drawn last and so own the corners they share with the lit ones.
    hline (picture, left, bottom, right, DARK_FILL);
    vline (picture, right, top, bottom, DARK_FILL);
}

// Small text with a dark shadow at (x, y).
void drawLabel (BITMAP *picture, const char *text, int x, int y, int colour)
{
    textout_ex (picture, font, text, x + 1, y + 1, DARK_FILL, -1);
    textout_ex (picture, font, text, x, y, colour, -1);
}

// A monitor whose screen is colour 0, where the menu lets its static show.
void drawMonitor (BITMAP *picture, int left, int top, int right, int bottom)
{
    drawPlate (picture, left, top, right, bottom, STEEL);
    rect (picture, left + 2, top + 2, right - 2, bottom - 2, shade (STEEL, 2));
    // The screen is cut out after the plate and frame, because it has to put colour 0 back where
    // they have drawn. Its rectangle lies four pixels inside the plate, so the bezel covers the
    // outer part of whatever appears behind it.
    rectfill (picture, left + 4, top + 4, right - 4, bottom - 4, 0);
    for (int k = 0; k < 3; k++)
        plot (picture, right - 6 - 4 * k, bottom - 1, k == 0 ? shade (GREEN, 12) : shade (STEEL, 9));
}

// "png/system/menu01.png": the title, the course row and the seven item
// labels (bands of 21 rows from y 150), two monitors whose colour-0 screens
// take the static (columns 0 to 64 and 222 to 278, rows 183 to 299).
BITMAP *makeMainMenu ()
{
    BITMAP *picture = newPicture (280, 300);
    // This background has no transparent pixel, so static can only show through the two monitor
    // screens that drawMonitor cuts at the end.
    fillScreenBackground (picture, STEEL, 0, 4, 91u);
    int left, right;
    drawTitle (picture, "QIV", 2, 10, ICE, 15, 5, &left, &right);
    drawRails (picture, 26, left, right);
    drawTitle (picture, "DROSK", 1, 52, GOLD, 15, 6);
    drawCaption (picture, "A SHOOTER OF THE DEEP SKY", 80, GREY + 5);
    for (int k = 0; k < 4; k++)
        hline (picture, 20, 100 + k, 259, k == 1 ? BORDER + 7 : BORDER + 3 - k / 2);

    // The plate under the word the game prints at (234, 122), and the course row.
    drawPlate (picture, 228, 118, 276, 133, PURPLE);
    rectfill (picture, 230, 120, 274, 131, DARK_FILL);
    drawPlate (picture, 28, 134, 166, 152, PURPLE);
    rectfill (picture, 86, 136, 163, 150, DARK_FILL);
    drawLabel (picture, "COURSE", 36, 139, shade (PURPLE, 14));

    const char *const items[7] = {"START GAME", "LEVEL SELECT", "EXTRAS", "OPTIONS", "HIGH SCORES", "CREDITS", "QUIT"};
    for (int item = 0; item < 7; item++)
    {
        // Plates are 15 rows high and 21 apart, which puts the last at rows 278 to 292. The
        // distance has to match the bands given above.
        const int top = 152 + 21 * item;
        drawPlate (picture, 90, top, 191, top + 14, item == 6 ? CRIMSON : STEEL);
        const int width = 8 * (int) std::string (items[item]).size ();
        // Centres the label on a plate 102 pixels wide. "LEVEL SELECT" with 12 characters takes
        // columns 93 to 188; a longer label would run over the plate's edges.
        drawLabel (picture, items[item], 141 - width / 2, top + 4, item == 0 ? shade (ICE, 15) : WHITE);
    }

    drawMonitor (picture, 2, 186, 66, 297);
    drawMonitor (picture, 220, 186, 279, 297);
    return picture;
}

// "png/system/menu02bg.png": the choosers' background; the three 200 x 24
// strips go at (40, 64), (40, 96) and (40, 125).
BITMAP *makeChooserBackground ()
{
    BITMAP *picture = newPicture (280, 300);
    fillScreenBackground (picture, PURPLE, 0, 3, 57u);
    // A grid floor running to the horizon.
    const int horizon = 180;
    for (int y = horizon; y < 300; y++)
    {
        // The logarithm makes the gaps between floor lines widen towards the viewer, each by the
        // same factor. The 8 added keeps its argument above zero at the horizon itself, where it
        // is 0.5.
        const double depth = (double) (y - horizon + 8) / 128.0;
        if (((int) (40.0 * std::log (depth * 8.0))) % 6 == 0)
            hline (picture, 0, y, 279, shade (VIOLET, 4 + (y - horizon) / 12));
    }
    // The lines fan out from 6 pixels apart at the horizon to 40 apart at the bottom. The outer
    // ones end beyond the picture and are clipped there. The horizon row is drawn afterwards to
    // cover their starting points.
    for (int k = -10; k <= 10; k++)
        line (picture, 140 + 6 * k, horizon, 140 + 40 * k, 299, shade (VIOLET, 6));
    for (int x = 0; x < 280; x++)
        plot (picture, x, horizon, shade (VIOLET, 12));

    drawTitle (picture, "NEW GAME", 1, 16, GOLD, 15, 6);
    const int stripTops[3] = {64, 96, 125};
    for (int top : stripTops)
    {
        // Each plate is 28 rows high with its recess slightly larger than the strip. The second
        // and third strips are only 29 rows apart, so a single row remains between their plates;
        // anything taller would overlap.
        drawPlate (picture, 34, top - 2, 245, top + 25, STEEL);
        rectfill (picture, 37, top - 1, 242, top + 24, DARK_FILL);
    }
    drawCaption (picture, "LEFT / RIGHT: CHANGE", 200, GREY + 6);
    drawCaption (picture, "FIRE: CONFIRM", 212, GREY + 6);
    drawCaption (picture, "ESC: BACK TO THE MENU", 224, GREY + 4);
    return picture;
}

// "png/system/menu01bg.png": the options and controls pages' background,
// dark enough under rows of text every 16 pixels from y 2, with a recess
// at x 238 to 277 behind the options' arrow buttons.
BITMAP *makeSettingsBackground ()
{
    BITMAP *picture = newPicture (280, 300);
    fillScreenBackground (picture, STEEL, 0, 3, 133u);
    // Faint bands between the rows, so the eye follows a row across.
    for (int y = 16; y < 300; y += 16)
        for (int x = 4; x < 276; x += 2)
            picture->line[y][x] = (unsigned char) shade (STEEL, 4);
    // The plate and recess come after the faint bands, so those do not show behind the arrow
    // buttons. The frame in turn is drawn last and covers the plate's right edge at column 277.
    drawPlate (picture, 238, 0, 277, 160, STEEL);
    rectfill (picture, 241, 1, 274, 158, DARK_FILL);
    for (int y = 2; y < 158; y += 16)
        hline (picture, 242, y + 13, 273, shade (STEEL, 3));
    // The frame, in the rails' ramp.
    const int frame[] = {BORDER + 1, BORDER + 5, BORDER + 3};
    for (int k = 0; k < 3; k++)
    {
        // The right side mirrors the left. Its bright middle column gives the frame a rounded look
        // like that of the rails.
        vline (picture, k, 0, 299, frame[k]);
        vline (picture, 279 - k, 0, 299, frame[k]);
    }
    for (int k = 0; k < 2; k++)
        hline (picture, 0, 299 - k, 279, frame[k]);
    return picture;
}

// "png/system/endlevel.png": the tally's panel, drawn masked at (0, 32) above
// the box where the tally prints its bonuses (from row 154 of the panel on).
BITMAP *makeTallyPanel ()
{
    BITMAP *picture = newPicture (280, 150);
    drawPlate (picture, 6, 4, 273, 141, STEEL);
    // The inside is DARK_FILL and not 0: the panel is drawn masked, and colour 0 would open holes
    // in it. Only the margin around the plate is transparent.
    rectfill (picture, 10, 8, 269, 137, DARK_FILL);
    for (int y = 10; y < 136; y += 4)
        hline (picture, 11, y, 268, shade (STEEL, 1));
    int left, right;
    drawTitle (picture, "SECTOR", 2, 16, GOLD, 15, 6, &left, &right);
    drawRails (picture, 31, left, right);
    drawTitle (picture, "CLEAR", 2, 58, FIRE, 15, 8);
    drawCaption (picture, "STAGE BONUS", 104, shade (ICE, 14));
    for (int x = 12; x < 268; x++)
        for (int y = 120; y < 132; y++)
            picture->line[y][x] = (unsigned char) ((((x + y) / 6) & 1) ? DARK_FILL : 7);
    return picture;
}

// "png/system/endlevel2.png": the strip the tally scrolls along its top and
// bottom edges; chevrons of 14 pixels, so it repeats seamlessly every 280.
// Opaque: the tally draws it over its last position without clearing.
BITMAP *makeTallyStrip ()
{
    BITMAP *picture = newPicture (280, 13);
    for (int y = 0; y < 13; y++)
        for (int x = 0; x < 280; x++)
        {
            // The distance from the middle row shifts the pattern sideways and bends straight bars
            // into chevrons. Each period has 5 gold, 2 dark and 7 steel pixels, and 280 is exactly
            // 20 periods.
            int phase = (x + std::abs (y - 6)) % 14;
            int colour = phase < 5 ? shade (GOLD, 14 - std::abs (y - 6)) : phase < 7 ? DARK_FILL : shade (STEEL, 2);
            picture->line[y][x] = (unsigned char) colour;
        }
    hline (picture, 0, 0, 279, BORDER + 5);
    hline (picture, 0, 12, 279, BORDER + 2);
    return picture;
}

// "png/system/menu01b.png": the table's title, drawn masked at (70, 18);
// 140 x 34, so it ends above the rule the table draws at y 54.
BITMAP *makeHighScoreTitle ()
{
    BITMAP *picture = newPicture (140, 34);
    drawCaption (picture, "HALL OF", 1, shade (ICE, 13));
    int left, right;
    drawTitle (picture, "SCORES", 1, 13, GOLD, 15, 6, &left, &right);
    for (int k = 0; k < 2; k++)
    {
        // The rules start 4 pixels outside the title's outline, at columns 2 to 17 and 122 to 137,
        // and thus lie symmetrically in the 140 columns.
        hline (picture, 2, 20 + k, left - 4, BORDER + 7 - 3 * k);
        hline (picture, right + 4, 20 + k, 137, BORDER + 7 - 3 * k);
    }
    return picture;
}

// "png/system/menu01c.png": the initials entry's side column, 57 x 285, drawn
// translucently as it scrolls: diamonds on a rail every 57 rows, so its top
// and bottom meet seamlessly.
BITMAP *makeInitialsColumn ()
{
    constexpr int period = 57;
    BITMAP *picture = newPicture (57, 285);
    for (int y = 0; y < 285; y++)
    {
        const int phase = y % period;
        // The half width of the diamond on this row: 24 at row 28 of each period, shrinking by one
        // a row to nothing at rows 4 and 52. Five periods of 57 make up the 285 rows.
        const int reach = 24 - std::abs (phase - period / 2);
        for (int x = 0; x < 57; x++)
        {
            const int across = std::abs (x - 28);
            // The diamond is tested first, so it covers the dots at columns 6 and 50 where it is
            // wide enough. At its widest it spans 4 to 52 and never reaches the rails at 3 and 53.
            // Its level falls from 14 in the centre to 4 at the rim.
            if (reach > 0 && across <= reach)
                picture->line[y][x] = (unsigned char) shade (ICE, 4 + 10 * (reach - across) / 24);
            else if (x == 3 || x == 53)
                picture->line[y][x] = (unsigned char) shade (TEAL, 9);
            else if ((x == 6 || x == 50) && phase % 4 == 0)
                picture->line[y][x] = (unsigned char) shade (TEAL, 5);
        }
    }
    return picture;
}

// "png/system/qivfonthi.png": the initials' glyphs, 16 x 16 each, side by
// side in the entry's alphabet order; gold with a dark shadow.
BITMAP *makeInitialsGlyphs ()
{
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";
    // The size includes the terminating zero, hence the 1 taken off: 38 glyphs, a sheet 608 pixels
    // wide. A character's place in the string is its place in the sheet, so reordering the string
    // moves the glyphs.
    const int count = (int) sizeof alphabet - 1;
    BITMAP *picture = newPicture (16 * count, 16);
    for (int index = 0; index < count; index++)
    {
        const char text[2] = {alphabet[index], 0};
        // Each glyph has a mask of its own. Its empty surroundings keep the shadow from picking up
        // ink of the glyph to the left.
        Mask mask = textMask (text, 1);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                if (mask.at (x, y))
                    picture->line[y][16 * index + x] = (unsigned char) shade (GOLD, 15 - y / 2);
                else if (mask.at (x - 1, y - 1))
                    picture->line[y][16 * index + x] = (unsigned char) DARK_FILL;
    }
    return picture;
}

// ---- The intro, the ending and the credits ----

// Smooth noise 0..1 from a lattice of `cell` pixels.
double valueNoise (double x, double y, int cell, unsigned salt)
{
    // floor picks the lattice cell to the left and above even for negative positions, and leaves a
    // fraction of 0 up to 1.
    const int cx = (int) std::floor (x / cell), cy = (int) std::floor (y / cell);
    const double fx = x / cell - cx, fy = y / cell - cy;
    auto corner = [&] (int i, int j) { return (hashOf (cx + i, cy + j, salt) & 1023) / 1023.0; };
    // Eases the blend so that it is flat at both ends of a cell; a straight blend would show the
    // lattice as creases. At x = 60 with cells of 48 the fraction 0.25 becomes 0.156.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = corner (0, 0) + (corner (1, 0) - corner (0, 0)) * sx;
    const double bottom = corner (0, 1) + (corner (1, 1) - corner (0, 1)) * sx;
    return top + (bottom - top) * sy;
}

double cloudiness (double x, double y, unsigned salt)
{
    // The weights add up to 1, so the sum stays within 0 to 1 and callers can compare it with
    // fixed thresholds. Large cells give the shapes and small ones ragged edges; each layer has
    // its own salt so that their lattices do not repeat one another.
    return 0.55 * valueNoise (x, y, 48, salt) + 0.3 * valueNoise (x, y, 20, salt + 7) + 0.15 * valueNoise (x, y, 8, salt + 13);
}

void scatterStars (BITMAP *picture, int count, int bottom)
{
    for (int k = 0; k < count; k++)
    {
        // Rows run from 0 to bottom - 1, so `bottom` must be positive unless `count` is 0. Every
        // seventh star is plain white and draws one random number fewer than the others.
        const int x = randomBelow (picture->w), y = randomBelow (bottom);
        plot (picture, x, y, k % 7 == 0 ? WHITE : shade (ICE, 8 + randomBelow (6)));
    }
}

// Hills from `horizon` down, their ridge a sum of waves, shaded from the ridge.
void drawHills (BITMAP *picture, int horizon, double height, int block, unsigned salt)
{
    for (int x = 0; x < picture->w; x++)
    {
        // The weighted waves keep the ridge between `horizon` - `height` and `horizon`. The salt
        // serves as their phase, so each range of hills gets another outline.
        const double ridge = horizon - height * (0.5 + 0.3 * std::sin (x * 0.021 + salt) + 0.2 * std::sin (x * 0.067 + 2 * salt));
        for (int y = (int) ridge; y < picture->h; y++)
            if (y >= 0)
            {
                const int depth = y - (int) ridge;
                // One level darker every 6 rows below the ridge, down to a floor of 2. About one
                // pixel in eight is a level brighter as grain.
                const int level = 9 - depth / 6 + ((hashOf (x, y, salt) & 7) == 0 ? 1 : 0);
                plot (picture, x, y, shade (block, level < 2 ? 2 : level));
            }
    }
}

// A blended overlay: noise above `threshold` in a ramp, the rest colour 0.
BITMAP *makeCloudOverlay (int w, int h, int block, double threshold, unsigned salt)
{
    BITMAP *picture = newPicture (w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const double c = cloudiness (x, y, salt);
            // Stretches what lies above the threshold over levels 4 to 15: with 0.62, a noise of
            // 0.81 is halfway and gives 4 + 5 = 9. The threshold has to be below 1.
            if (c > threshold)
                picture->line[y][x] = (unsigned char) shade (block, 4 + (int) ((c - threshold) / (1 - threshold) * 11));
        }
    return picture;
}

// A creature or craft seen from above: a body of `segments` rounded lumps
// along its length, wings, an outline and glowing eyes or engines.
BITMAP *makeActor (int w, int h, int body, int glow, int segments, bool wings, unsigned salt)
{
    BITMAP *picture = newPicture (w, h);
    const double cx = (w - 1) / 2.0;
    // The outermost pixels are left free for the outline. v runs from 0 on the first row used to 1
    // on the last, so the height must be more than 3.
    for (int y = 1; y < h - 1; y++)
        for (int x = 1; x < w - 1; x++)
        {
            const double u = (x - cx) / (w / 2.0 - 1), v = (y - 1) / (double) (h - 3);
            const double lump = 0.55 + 0.25 * std::cos (v * segments * TURN / 2);
            // The cosine swells and narrows the body along its length, and the sine draws it to a
            // point at both ends.
            double width = lump * std::sin (v * TURN / 2);
            // The wings reach the full width at v = 0.45 and taper in a straight line to either
            // side. Taking the larger value leaves the body whole where it is wider than the wing.
            if (wings && v > 0.3 && v < 0.65)
                width = std::max (width, 1.0 - std::abs (v - 0.45) * 4);
            if (std::abs (u) <= width)
            {
                // Darker towards the sides and the lower end. The small 0.01 prevents a division
                // by zero at the pointed ends, where the width itself is 0.
                const int level = 11 - (int) (std::abs (u) / (width + 0.01) * 7) - (int) (v * 3) + (int) (hashOf (x, y, salt) & 1);
                picture->line[y][x] = (unsigned char) shade (body, level);
            }
        }
    outline (picture, DARK_FILL, false);
    // The glowing spots go on after the outline and shading so that nothing covers them. They sit
    // a sixth of the width to either side, a quarter of the way down.
    for (int side : {-1, 1})
    {
        const int ex = (int) (cx + side * w / 6.0), ey = h / 4;
        plot (picture, ex, ey, shade (glow, 15));
        plot (picture, ex, ey + 1, shade (glow, 12));
    }
    return picture;
}

BITMAP *makeLogo (const char *word, int block)
{
    BITMAP *picture = newPicture (290, 310);
    for (int k = 0; k < 90; k++)
    {
        const int y = 40 + randomBelow (230);
        // The title, rails and caption are drawn over these streaks, so they may fall on any row
        // from 40 to 269. Between them the picture stays transparent.
        hline (picture, 0, y, 289, shade (block, 1 + randomBelow (3)));
    }
    int left, right;
    drawTitle (picture, word, 2, 130, block, 15, 6, &left, &right);
    drawRails (picture, 150, left, right);
    drawCaption (picture, "QIV DROSK TAVOK", 190, shade (block, 12));
    return picture;
}

// A scrolling scene: sky, far stars, hills; 280 x h, no colour 0.
BITMAP *makeLandscape (int h, int sky, int ground, int horizon, double hills, unsigned salt, int stars)
{
    BITMAP *picture = newPicture (280, h);
    // Painted from back to front: the sky first, then the stars, and the hills over any star
    // behind them. The second range starts a third of the way down to the bottom, and its bright
    // ridge stands out because the hills behind have already darkened there.
    fillScreenBackground (picture, sky, 1, 6, salt);
    scatterStars (picture, stars, horizon);
    drawHills (picture, horizon, hills, ground, salt);
    drawHills (picture, horizon + (h - horizon) / 3, hills * 0.6, ground, salt + 3);
    return picture;
}

BITMAP *makeDesertSand ()
{
    BITMAP *picture = newPicture (280, 400);
    for (int x = 0; x < 280; x++)
    {
        // The waves move the edge of the sand by at most 20 rows around row 330. Everything above
        // it stays colour 0.
        const int top = 330 + (int) (14 * std::sin (x * 0.03) + 6 * std::sin (x * 0.11));
        for (int y = top; y < 400; y++)
            plot (picture, x, y, shade (GOLD, 10 - (y - top) / 8 + (int) (hashOf (x, y, 5u) & 1)));
    }
    return picture;
}

BITMAP *makeLensFlare ()
{
    BITMAP *picture = newPicture (280, 350);
    // Each row holds a centre and a radius. The level falls from 15 in the middle of a disc to 5
    // at its rim.
    const int centres[4][3] = {{210, 60, 40}, {160, 130, 18}, {110, 200, 26}, {60, 270, 12}};
    for (const auto &c : centres)
        for (int y = c[1] - c[2]; y <= c[1] + c[2]; y++)
            for (int x = c[0] - c[2]; x <= c[0] + c[2]; x++)
            {
                const double d = std::hypot (x - c[0], y - c[1]) / c[2];
                if (d <= 1)
                    plot (picture, x, y, shade (GOLD, 15 - (int) (d * 10)));
            }
    return picture;
}

// The city: rows of towers with lit windows against a red sky.
BITMAP *makeCity ()
{
    BITMAP *picture = makeLandscape (400, CRIMSON, METAL, 380, 10, 71u, 40);
    // The loop has no step of its own; it advances by the width of the tower just drawn, which is
    // at least 12, so it always ends. The wall stops one column short of the next tower, leaving a
    // thin line of the scene between them.
    for (int x = 0; x < 280;)
    {
        const int w = 12 + randomBelow (20), top = 120 + randomBelow (160);
        rectfill (picture, x, top, x + w - 2, 399, shade (STEEL, 2 + randomBelow (3)));
        for (int y = top + 4; y < 396; y += 7)
            for (int wx = x + 2; wx < x + w - 4; wx += 4)
                if (hashOf (wx, y, 9u) % 3 == 0)
                    plot (picture, wx, y, shade (GOLD, 12));
        x += w;
    }
    return picture;
}

// The core: a lattice of glowing conduits over a dark floor.
BITMAP *makeCore ()
{
    BITMAP *picture = newPicture (280, 400);
    fillScreenBackground (picture, VIOLET, 1, 4, 83u);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 280; x++)
            if (x % 40 < 3 || y % 50 < 3)
                plot (picture, x, y, shade (VIOLET, 9 + (x + y) % 5));
    // The plates cover parts of the lattice. The holes for the sky must come after both, as they
    // set pixels back to 0; their threshold climbs from 0.3 at the top to about 0.8 at row 59, so
    // they thin out downwards.
    for (int k = 0; k < 30; k++)
    {
        const int x = randomBelow (260), y = randomBelow (380);
        drawPlate (picture, x, y, x + 10 + randomBelow (20), y + 6 + randomBelow (12), STEEL);
    }
    // The top rows clear: the core sky shows through them.
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 280; x++)
            if (cloudiness (x, y, 17u) > 0.3 + y / 120.0)
                plot (picture, x, y, 0);
    return picture;
}

BITMAP *makeTitleBackground ()
{
    BITMAP *picture = newPicture (280, 300);
    fillScreenBackground (picture, BLUE, 0, 3, 101u);
    scatterStars (picture, 160, 300);
    return picture;
}

BITMAP *makePlanet ()
{
    BITMAP *picture = newPicture (332, 300);
    // The disc reaches to row 380, so the picture's lower edge cuts it off and only the upper part
    // shows.
    const double cx = 166, cy = 230, r = 150;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 332; x++)
        {
            const double d = std::hypot (x - cx, y - cy) / r;
            if (d <= 1)
            {
                // The light falls off from a point 60 left of and 80 above the centre: full there,
                // and two thirds at the centre itself, giving level 8. Cloud adds 3, and the floor
                // of 1 keeps the far side from the darkest entry.
                const double light = 1 - std::hypot (x - cx + 60, y - cy + 80) / (2 * r);
                const int level = (int) (light * 12) + (cloudiness (x, y, 61u) > 0.6 ? 3 : 0);
                plot (picture, x, y, shade (TEAL, level < 1 ? 1 : level));
            }
        }
    return picture;
}

BITMAP *makeIntroTitle ()
{
    BITMAP *picture = newPicture (280, 300);
    int left, right;
    drawTitle (picture, "QIV", 2, 60, ICE, 15, 5, &left, &right);
    drawRails (picture, 76, left, right);
    drawTitle (picture, "DROSK", 2, 120, GOLD, 15, 6);
    // The same plate and recess as in makeMainMenu, in the same columns and 77 rows lower.
    drawPlate (picture, 228, 195, 276, 210, PURPLE);
    rectfill (picture, 230, 197, 274, 208, DARK_FILL);
    return picture;
}

// A standing figure seen from the front, blended over the drosk scene.
BITMAP *makeDroskGuy ()
{
    BITMAP *picture = newPicture (280, 364);
    for (int y = 0; y < 364; y++)
        for (int x = 0; x < 280; x++)
        {
            const double u = (x - 140) / 140.0, v = y / 364.0;
            const double head = std::hypot (u * 2.2, (v - 0.28) * 5);
            // The shoulders begin at v = 0.42, about row 153, and widen downwards. Above that the
            // value 1 means outside, so only the head, an ellipse around row 102, can draw there.
            const double shoulders = v > 0.42 ? std::abs (u) - (0.35 + (v - 0.42)) : 1;
            if (head < 1 || shoulders < 0)
                plot (picture, x, y, shade (FLESH, 3 + (int) (6 * (1 - std::abs (u))) + (int) (hashOf (x, y, 3u) & 1)));
        }
    return picture;
}

// The ending's pages: a scene in its own colours over which the lines rise.
BITMAP *makeEndingPage (int page)
{
    // `page` indexes both tables and must be 0 to 4. It also moves the horizon down by 10 rows a
    // page and gives each landscape its own salt.
    const int skies[5] = {BLUE, PURPLE, TEAL, FIRE, VIOLET};
    const int grounds[5] = {STEEL, VIOLET, GREEN, CRIMSON, ICE};
    BITMAP *picture = makeLandscape (300, skies[page], grounds[page], 200 + 10 * page, 40, 300u + page, 120);
    // A ship heading home, smaller on every page.
    BITMAP *ship = makeActor (40 - 5 * page, 48 - 6 * page, ICE, FIRE, 2, true, 7u + page);
    // The ship shrinks from 40 x 48 to 20 x 24 over the five pages and starts 15 rows lower on
    // each. Once draw_sprite has copied its pixels the ship's bitmap is no longer needed.
    draw_sprite (picture, ship, 140 - ship->w / 2, 60 + 15 * page);
    destroy_bitmap (ship);
    return picture;
}

// The order of these calls is part of the result: the logos, star fields, city and core take their
// random numbers from one running sequence, so moving or inserting one of them changes those that
// follow.
void makeStoryPictures ()
{
    // The four opening cards: object name, word, colours.
    const struct
    {
        const char *name, *word;
        int block;
    } logos[4] = {{"ku", "QIV", ICE}, {"ai", "PRESENTS", GOLD}, {"vi", "A GAME", VIOLET}, {"drosk", "DROSK", FIRE}};
    for (const auto &logo : logos)
    {
        const std::string path = std::string ("png/system/intro_qiv_logo_") + logo.name + ".png";
        savePicture (makeLogo (logo.word, logo.block), path.c_str ());
    }
    savePicture (makeLandscape (400, FIRE, GOLD, 250, 50, 41u, 30), "png/system/intro_desert.png");
    savePicture (makeLensFlare (), "png/system/intro_desert_lensflare.png");
    savePicture (makeDesertSand (), "png/system/intro_desert_sand.png");
    savePicture (makeActor (16, 22, METAL, FIRE, 2, false, 1u), "png/system/intro_desert_robot_far.png");
    savePicture (makeActor (24, 32, METAL, FIRE, 3, false, 2u), "png/system/intro_desert_robot_mid.png");
    savePicture (makeActor (96, 80, CRIMSON, GOLD, 4, true, 3u), "png/system/intro_desert_miniboss.png");
    savePicture (makeLandscape (400, GREEN, OLIVE, 150, 90, 43u, 0), "png/system/intro_jungle.png");
    savePicture (makeCloudOverlay (390, 350, GREEN, 0.62, 44u), "png/system/intro_jungle_clouds.png");
    savePicture (makeActor (24, 30, OLIVE, CRIMSON, 3, true, 4u), "png/system/intro_jungle_stinger_far.png");
    savePicture (makeActor (40, 50, OLIVE, CRIMSON, 3, true, 5u), "png/system/intro_jungle_stinger_near.png");
    savePicture (makeActor (8, 8, GREEN, GOLD, 1, true, 6u), "png/system/intro_jungle_bug_a.png");
    savePicture (makeActor (8, 8, OLIVE, GOLD, 1, false, 7u), "png/system/intro_jungle_bug_b.png");
    savePicture (makeLandscape (400, PURPLE, FLESH, 200, 60, 45u, 60), "png/system/intro_drosk.png");
    savePicture (makeDroskGuy (), "png/system/intro_drosk_guy.png");
    savePicture (makeActor (48, 56, FLESH, GREEN, 4, false, 8u), "png/system/intro_drosk_freak.png");
    // Only hills are drawn here, so all rows above the ridge remain colour 0. The sky is a picture
    // of its own, saved below.
    BITMAP *origin = newPicture (280, 400);
    drawHills (origin, 330, 40, STEEL, 47u);
    savePicture (origin, "png/system/intro_origin.png");
    savePicture (makeCloudOverlay (334, 400, ICE, 0.5, 48u), "png/system/intro_origin_clouds.png");
    BITMAP *originSky = newPicture (280, 400);
    fillScreenBackground (originSky, BLUE, 2, 9, 49u);
    savePicture (originSky, "png/system/intro_origin_sky.png");
    savePicture (makeActor (14, 18, ICE, FIRE, 2, true, 9u), "png/system/intro_origin_ship_small.png");
    savePicture (makeActor (30, 36, ICE, FIRE, 2, true, 10u), "png/system/intro_origin_ship_mid.png");
    savePicture (makeActor (80, 96, ICE, FIRE, 3, true, 11u), "png/system/intro_origin_ship_big.png");
    savePicture (makeCity (), "png/system/intro_city.png");
    savePicture (makeCloudOverlay (280, 400, FIRE, 0.55, 51u), "png/system/intro_city_fire.png");
    savePicture (makeActor (64, 72, CRIMSON, ICE, 3, true, 12u), "png/system/intro_city_enemy_large.png");
    savePicture (makeActor (16, 18, CRIMSON, ICE, 2, true, 13u), "png/system/intro_city_enemy_small.png");
    savePicture (makeCore (), "png/system/intro_core.png");
    BITMAP *coreSky = newPicture (334, 360);
    fillScreenBackground (coreSky, PURPLE, 0, 5, 53u);
    scatterStars (coreSky, 90, 360);
    savePicture (coreSky, "png/system/intro_core_sky.png");
    savePicture (makeActor (14, 14, VIOLET, ENERGY, 1, true, 14u), "png/system/intro_core_enemy_small.png");
    savePicture (makeActor (40, 44, VIOLET, GOLD, 3, true, 15u), "png/system/intro_core_enemy_mid_near.png");
    savePicture (makeActor (28, 32, VIOLET, GOLD, 3, true, 16u), "png/system/intro_core_enemy_mid_far.png");
    savePicture (makeIntroTitle (), "png/system/intro_qiv_title.png");
    savePicture (makePlanet (), "png/system/intro_planet.png");
    savePicture (makeTitleBackground (), "png/system/intro_title_bg.png");

    for (int page = 0; page < 5; page++)
    {
        const std::string path = "png/system/endgame" + std::to_string (page) + ".png";
        savePicture (makeEndingPage (page), path.c_str ());
    }
}
}

int main (int argc, char **argv)
{
    // The order of these steps matters. Every save needs the staging directory and the finished
    // palette, so all three calls stand before the first picture.
    gStagingDir = stagingDirFromArguments ("make_pictures", argc, argv);
    startGraphics ();
    buildPalette ();

    savePicture (makePaletteSwatches (), "png/system/pal01.png");
    savePicture (makeFontSheet (), "png/system/qivfont.png");
    savePicture (makeCursor (), "png/system/cursor.png");

    BITMAP *level = makeShip (0);
    BITMAP *leaning = makeShip (-1);
    BITMAP *banked = makeShip (-2);
    // The right-leaning frames are copied from the left-leaning ones before those are passed to
    // savePicture themselves; afterwards the three bitmaps are not touched again.
    savePicture (mirrored (leaning), "png/game/pship04.png");
    savePicture (mirrored (banked), "png/game/pship05.png");
    savePicture (level, "png/game/pship01.png");
    savePicture (leaning, "png/game/pship02.png");
    savePicture (banked, "png/game/pship03.png");

    savePicture (makeBanner ("MISSION START", ICE, 15, 7), "png/system/begin.png");
    savePicture (makeBox (160, 32, "GAME OVER", CRIMSON, 15, 6), "png/system/gameover.png");
    savePicture (makeBanner ("MISSION COMPLETE", FIRE, 15, 8), "png/system/comp.png");
    savePicture (makePause (), "png/system/pause.png");
    savePicture (makeShipIcon (), "png/system/pshipicon.png");
    savePicture (makeShieldIcon (), "png/system/rsicon.png");
    savePicture (makeBox (160, 32, "CONTINUE?", TEAL, 15, 6), "png/system/continue.png");
    savePicture (makeWarning (), "png/system/warning.png");
    savePicture (makeArrowButton (), "png/system/button01.png");
    savePicture (makeSideOverlay (), "png/system/qivvert.png");
    savePicture (makeBanner ("TIME OUT", FIRE, 12, 2), "png/system/timeout.png");
    savePicture (makeBanner ("SELF DESTRUCT", VIOLET, 15, 6), "png/system/sd.png");
    makeSidePanels ();
    savePicture (makeMainMenu (), "png/system/menu01.png");
    savePicture (makeChooserBackground (), "png/system/menu02bg.png");
    savePicture (makeSettingsBackground (), "png/system/menu01bg.png");
    savePicture (makeTallyPanel (), "png/system/endlevel.png");
    savePicture (makeTallyStrip (), "png/system/endlevel2.png");
    savePicture (makeHighScoreTitle (), "png/system/menu01b.png");
    savePicture (makeInitialsColumn (), "png/system/menu01c.png");
    savePicture (makeInitialsGlyphs (), "png/system/qivfonthi.png");
    makeStoryPictures ();
    return 0;
}
