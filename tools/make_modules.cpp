// make_modules STAGING_DIR
//
// Writes the sample game's music into STAGING_DIR/mod/: short original tunes
// composed here from a seed, a key, a mode and a chord progression, with
// instruments synthesised here too. Most are XM modules (FastTracker 2
// layout, linear frequencies, volume envelopes); "intro.it" is an IT module
// (Impulse Tracker layout, sample mode). The same build writes the same bytes.
//
// A tune is four bars of sixteen rows per pattern, on six channels: lead,
// arpeggio, bass, kick, snare and hat. Jingles play once: their last order is
// a silent pattern that jumps to itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "staging_area.h"

namespace fs = std::filesystem;

namespace {

// The composers write four bars of ROWS_PER_BAR rows with the 4 spelled out in their loops, so
// ROWS must stay at four times ROWS_PER_BAR or part of a pattern is left empty or overrun.
constexpr int ROWS = 64;
constexpr int ROWS_PER_BAR = 16;
constexpr int CHANNELS = 6;
// A tune has at most four music patterns, the size of the drum and seed tables, and a jingle adds
// one for its rest. Each pattern takes one order, so both limits leave room to spare.
constexpr int MAX_PATTERNS = 6;
constexpr int MAX_ORDERS = 8;

// Zero, so that a cleared cell holds no note. The two end marks are negative, which lets the
// writers test for a playable note with note > 0.
constexpr int NOTE_NONE = 0;
constexpr int NOTE_OFF = -1;
constexpr int NOTE_CUT = -2;
// Volume 0 is a real volume, so "none given" needs its own value, and clearing a cell to zeros
// isn't enough to make it empty.
constexpr int NO_VOLUME = -1;
constexpr int EFFECT_JUMP = 0x0B;   // position jump, the same letter in both formats

// Tonal samples hold a 32-sample period: at 8363 Hz that is middle C.
constexpr int PERIOD = 32;
constexpr int BASE_RATE = 8363;
constexpr int DRUM_RATE = 16726;    // one octave up: drums sound at their own rate on middle C
constexpr int MIDDLE_C = 60;

// The order is a contract: makeSamples pushes its samples in it, VOICE_ENVELOPES is indexed by it,
// and both formats store voice + 1 as the instrument or sample number.
enum Voice { LEAD, ARP, BASS, KICK, SNARE, HAT, VOICES };
enum Format { XM, IT };

struct Cell
{
    int note;        // MIDI note number, NOTE_OFF, NOTE_CUT or NOTE_NONE
    int voice;       // Voice of a note
    int volume;      // 0..64 or NO_VOLUME
    int effect;
    int param;
};

// A tune as the composers leave it, still free of either file format. composeSong clears it with
// memset, so it must stay a plain struct without members such as std::vector or std::string.
struct Song
{
    // Speed is ticks per row and a tick lasts 2.5 / tempo seconds. At speed 5 and tempo 125 a row
    // takes 0.1 s and a pattern of 64 rows 6.4 s.
    int speed;
    int tempo;
    int patternCount;
    Cell cells[MAX_PATTERNS][ROWS][CHANNELS];
    // Pattern numbers in playing order; only the first orderCount entries count.
    int orders[MAX_ORDERS];
    int orderCount;
};

// Semitones above the tonic for each of the seven scale degrees. degreeToNote depends on there
// being exactly seven.
const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};
const int DORIAN[7] = {0, 2, 3, 5, 7, 9, 10};
const int PHRYGIAN[7] = {0, 1, 3, 5, 7, 8, 10};
const int MIXOLYDIAN[7] = {0, 2, 4, 5, 7, 9, 10};
const int HARMONIC[7] = {0, 2, 3, 5, 7, 8, 11};

struct TuneDef
{
    const char *file;
    const char *title;
    unsigned seed;
    int root;               // the lead's tonic, a MIDI note
    const int *mode;
    // Bars are counted through the whole tune and wrap at progressionLength. With 8 chords,
    // pattern 0 plays chords 0 to 3, pattern 1 plays 4 to 7 and pattern 2 starts over.
    int progression[8];     // scale degree of each bar's chord, from 0
    int progressionLength;
    int speed;
    int tempo;
    // At most 4: drums below and the seed tables in composeSong have one entry for each pattern.
    int patterns;           // music patterns: A, B, A again, C
    int drums[4];           // drum style of each pattern: 0 none, 1 light, 2 beat, 3 driving
    // Used directly as the first index of LEAD_RHYTHMS, so it must be 0, 1 or 2.
    int density;            // lead: 0 sparse, 1 moving, 2 busy
    int bassStyle;          // 0 long notes, 1 syncopated, 2 running eighths
    int once;               // a jingle: plays once, then rests
};

// The ending of the file name picks the format: ".it" gives an IT module, anything else XM. The
// bass reaches down to root - 24 and xmNote accepts MIDI notes 12 to 107, so the root of an XM
// tune can't go below 36.
const TuneDef TUNES[] = {
    {"levelA.xm", "Circuit Dawn", 101, 62, DORIAN, {0, 6, 5, 4}, 4, 6, 132, 4, {2, 3, 2, 3}, 1, 2, 0},
    {"levelB.xm", "Canopy Run", 202, 64, MIXOLYDIAN, {0, 6, 3, 0}, 4, 6, 126, 4, {2, 2, 3, 2}, 1, 1, 0},
    {"levelC.xm", "Ember Descent", 303, 60, PHRYGIAN, {0, 1, 0, 6}, 4, 6, 140, 4, {3, 3, 3, 3}, 2, 2, 0},
    {"levelD.xm", "Hollow Sky", 404, 57, MINOR, {0, 5, 2, 6}, 4, 6, 110, 3, {1, 2, 2, 0}, 0, 0, 0},
    {"levelE.xm", "Relay Station", 505, 65, MAJOR, {0, 4, 5, 3}, 4, 6, 136, 4, {2, 3, 2, 3}, 1, 2, 0},
    {"levelF.xm", "Signal Lattice", 606, 61, DORIAN, {0, 3, 0, 4}, 4, 5, 125, 3, {3, 3, 3, 0}, 2, 2, 0},
    {"levelG.xm", "Foundry Lights", 707, 58, HARMONIC, {0, 5, 3, 4}, 4, 6, 128, 4, {2, 3, 3, 2}, 1, 1, 0},
    {"levelH.xm", "Reactor Heart", 808, 63, MINOR, {0, 0, 5, 4}, 4, 5, 138, 4, {3, 3, 3, 3}, 2, 2, 0},
    {"levelI.xm", "Spore Drift", 909, 59, DORIAN, {0, 4, 3, 4}, 4, 6, 112, 3, {1, 2, 1, 0}, 0, 1, 0},
    {"levelJ.xm", "Prism Garden", 1010, 66, MAJOR, {0, 2, 3, 4}, 4, 6, 120, 4, {2, 2, 3, 2}, 1, 0, 0},
    {"levelK.xm", "Last Relay", 1111, 62, HARMONIC, {0, 5, 1, 4}, 4, 5, 142, 4, {3, 3, 3, 3}, 2, 2, 0},
    {"menu.xm", "Tavok Theme", 1212, 62, MINOR, {0, 5, 2, 6}, 4, 6, 120, 4, {1, 2, 2, 2}, 1, 1, 0},
    {"menu2.xm", "Tavok Theme Reprise", 1213, 64, MINOR, {0, 5, 2, 6}, 4, 6, 104, 3, {0, 1, 1, 0}, 0, 0, 0},
    {"select.xm", "Pick Your Stage", 1313, 60, MIXOLYDIAN, {0, 3, 6, 4}, 4, 6, 124, 2, {2, 2, 0, 0}, 1, 1, 0},
    {"hiscore.xm", "Hall of Pilots", 1414, 65, MAJOR, {0, 5, 3, 4}, 4, 6, 118, 2, {1, 2, 0, 0}, 1, 0, 0},
    {"input.xm", "Sign Your Name", 1515, 60, MAJOR, {0, 3, 4, 3}, 4, 6, 112, 2, {1, 1, 0, 0}, 0, 0, 0},
    {"intro.it", "Drosk Rising", 1616, 57, MINOR, {0, 5, 3, 4, 0, 5, 6, 4}, 8, 6, 116, 3, {0, 1, 2, 0}, 0, 0, 0},
    {"gameover.xm", "Signal Lost", 1717, 57, PHRYGIAN, {0, 5, 1, 0}, 4, 8, 100, 1, {1, 0, 0, 0}, 0, 0, 1},
    {"endlevel.xm", "Sector Clear", 1818, 65, MAJOR, {0, 3, 4, 0}, 4, 5, 130, 1, {2, 0, 0, 0}, 2, 1, 1},
    {"endlevel0.xm", "Out of Time", 1919, 62, MINOR, {0, 6, 5, 4}, 4, 6, 120, 1, {1, 0, 0, 0}, 1, 0, 1},
    {"endlevel2.xm", "Sector Clear Short", 2020, 65, MAJOR, {0, 4, 3, 0}, 4, 4, 130, 1, {2, 0, 0, 0}, 2, 2, 1},
    {"endgame.xm", "Homeward", 2121, 60, MAJOR, {0, 5, 3, 4, 0, 2, 3, 4}, 8, 6, 108, 4, {1, 2, 2, 1}, 1, 0, 0},
    {"boss01.xm", "Iron Warden", 2222, 57, HARMONIC, {0, 0, 1, 0}, 4, 5, 140, 3, {3, 3, 3, 0}, 2, 2, 0},
    {"boss02.xm", "Crown of Teeth", 2323, 59, PHRYGIAN, {0, 1, 6, 1}, 4, 5, 146, 3, {3, 3, 3, 0}, 2, 2, 0},
    {"boss03.xm", "The Last Gate", 2424, 56, HARMONIC, {0, 5, 4, 4}, 4, 5, 150, 4, {3, 3, 3, 3}, 2, 2, 0},
};

// ---------------------------------------------------------------- composing

struct Random
{
    // Unsigned, because the generator relies on multiplication wrapping at 32 bits.
    uint32_t state;
};

// A linear congruential step: the low bits of such a generator repeat quickly, so the result comes
// from bits 16 to 30. From state 1 the new state is 1103527590, which gives 16838, and with count
// 3 the result is 2. The count must be positive. Each call moves the state on, so adding or
// dropping a draw changes the notes that follow it.
int randomBelow (Random &random, int count)
{
    random.state = random.state * 1103515245u + 12345u;
    return (int) ((random.state >> 16) & 0x7fff) % count;
}

// Division that rounds down, where C++ rounds towards zero: -3 by 7 gives -1, not 0, and so does
// -7. Degrees below the tonic need this to land in the octave beneath. The divisor must be
// positive.
int floorDiv (int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Any degree works, negative ones too. With root 62 in DORIAN, degree -3 is in octave -1 at index
// 4, so the note is 62 - 12 + 7 = 57.
int degreeToNote (const TuneDef &tune, int degree)
{
    int octave = floorDiv (degree, 7);
    return tune.root + 12 * octave + tune.mode[degree - 7 * octave];
}

// Reduces the distance from the chord's root to 0..6, so the octave doesn't matter, then accepts
// root, third and fifth. Degree 1 over chord 4 is -3 steps away, which becomes 4, the fifth.
int isChordTone (int degree, int chord)
{
    int step = degree - chord - 7 * floorDiv (degree - chord, 7);
    return step == 0 || step == 2 || step == 4;
}

// The chord tone nearest to a degree, preferring the one below on a tie.
int nearestChordTone (int degree, int chord)
{
    // The widest gap in a triad is the three steps from its fifth to the next root, so a chord
    // tone is never more than one step away. Over chord 0, degree 1 goes down to 0, while degree 6
    // goes up to 7 because 5 isn't in the chord.
    for (int distance = 0; distance < 4; distance++)
    {
        if (isChordTone (degree - distance, chord))
            return degree - distance;
        if (isChordTone (degree + distance, chord))
            return degree + distance;
    }
    return degree;
}

// Onsets of the lead in a bar, one bit per row, row 0 the top bit.
const uint16_t LEAD_RHYTHMS[3][4] = {
    {0x8080, 0x8280, 0x8020, 0xA080},
    {0x8A88, 0x88A8, 0xA2A2, 0x8A2A},
    {0xAAAA, 0xBABA, 0xADAD, 0xEAEA},
};
// Onsets on rows 0 and 4 only, which leaves the rest of the bar for the last note to be held.
const uint16_t PHRASE_END_RHYTHM = 0x8800;

// Replaces whatever note the cell had but leaves effect and param alone. Indices aren't checked;
// the callers keep them in range.
void putCell (Song &song, int pattern, int row, int channel, int note, int voice, int volume)
{
    Cell &cell = song.cells[pattern][row][channel];
    cell.note = note;
    cell.voice = voice;
    cell.volume = volume;
}

// A random walk over scale degrees, pulled onto the chord at strong places. Equal phrase seeds
// give equal first three bars as long as the chords agree too, since snapping to a chord also
// moves the walk. Patterns 0 and 2 do agree, with progressions of 4 or 8 chords.
void composeLead (const TuneDef &tune, Song &song, int pattern, unsigned phraseSeed, unsigned lastBarSeed)
{
    Random random = {phraseSeed};
    int degree = 4 + randomBelow (random, 3);
    // Repeated entries are weights: six of the twelve move by a single degree, so the tune mostly
    // runs by step and leaps now and then.
    static const int STEPS[] = {-2, -1, -1, 0, 1, 1, 2, -3, 3, 1, -1, 4};
    for (int bar = 0; bar < 4; bar++)
    {
        // Restarting the generator here lets two patterns share a phrase yet end differently. The
        // degree carries over, so the ending still continues from the bar before.
        if (bar == 3)
            random.state = lastBarSeed;
        int chord = tune.progression[(pattern * 4 + bar) % tune.progressionLength];
        uint16_t rhythm = bar == 3 ? PHRASE_END_RHYTHM
                                   : LEAD_RHYTHMS[tune.density][randomBelow (random, 4)];
        // Remembers where the last note began, since only a note with room after it gets a note
        // off.
        int lastOnset = -1;
        for (int step = 0; step < ROWS_PER_BAR; step++)
        {
            if (!(rhythm & (0x8000 >> step)))
                continue;
            degree += STEPS[randomBelow (random, 12)];
            // Turning back to 1 or 10 instead of stopping at the limit keeps the walk from
            // sticking to the edges of 0..11.
            if (degree < 0)
                degree = 1;
            if (degree > 11)
                degree = 10;
            // The two strong rows of a bar, and both notes of the last bar, are moved onto the
            // chord. This comes after the limits, so the degree can end one outside them: 0 over
            // chord 6 becomes -1, which degreeToNote handles.
            if (step % 8 == 0 || bar == 3)
                degree = nearestChordTone (degree, chord);
            int volume = step % 4 == 0 ? 48 : 40;
            putCell (song, pattern, bar * ROWS_PER_BAR + step, 0, degreeToNote (tune, degree), LEAD, volume);
            lastOnset = step;
        }
        // A held note lets go a row before the next bar, so phrases breathe.
        if (lastOnset >= 0 && lastOnset < ROWS_PER_BAR - 3 && (bar == 3 || randomBelow (random, 2)))
            putCell (song, pattern, bar * ROWS_PER_BAR + ROWS_PER_BAR - 1, 0, NOTE_OFF, LEAD, NO_VOLUME);
    }
}

// Breaks the bar's chord into a fixed up-and-down figure, an octave below the lead's register. It
// draws no random numbers, so it depends only on the chords and the density.
void composeArpeggio (const TuneDef &tune, Song &song, int pattern)
{
    static const int SHAPE[8] = {0, 2, 4, 7, 4, 2, 4, 7};
    // A sparse tune gets eight notes a bar, one pass through SHAPE; the others get sixteen, two
    // passes.
    int every = tune.density == 0 ? 2 : 1;
    for (int bar = 0; bar < 4; bar++)
    {
        int chord = tune.progression[(pattern * 4 + bar) % tune.progressionLength];
        for (int step = 0; step < ROWS_PER_BAR; step += every)
        {
            // Dividing by every makes the figure advance by note rather than by row. For chord 0
            // the shape entries 0 and 7 become degrees -7 and 0: the chord's root an octave down,
            // then at the lead's tonic.
            int note = degreeToNote (tune, chord - 7 + SHAPE[(step / every) % 8]);
            putCell (song, pattern, bar * ROWS_PER_BAR + step, 1, note, ARP, step % 4 == 0 ? 26 : 18);
        }
    }
}

// Each bar starts on the chord's root, two octaves below the lead's register, whatever the style.
void composeBass (const TuneDef &tune, Song &song, int pattern)
{
    static const int SYNCOPATED[] = {0, 3, 6, 8, 11, 14};
    for (int bar = 0; bar < 4; bar++)
    {
        int chord = tune.progression[(pattern * 4 + bar) % tune.progressionLength];
        int root = degreeToNote (tune, chord - 14);
        // The fifth lies four degrees above the root: chord - 14 + 4.
        int fifth = degreeToNote (tune, chord - 10);
        int base = bar * ROWS_PER_BAR;
        switch (tune.bassStyle)
        {
        case 0:
            putCell (song, pattern, base, 2, root, BASS, 50);
            putCell (song, pattern, base + 8, 2, fifth, BASS, 48);
            break;
        case 1:
            // The fourth onset, on row 8, takes the fifth. It and the first onset are the accented
            // ones, at 50 against 40.
            for (int n = 0; n < 6; n++)
                putCell (song, pattern, base + SYNCOPATED[n], 2, n == 3 ? fifth : root, BASS, n % 3 == 0 ? 50 : 40);
            break;
        default:
            // Eighths that bounce between the root on the beat and its octave on the offbeat.
            for (int step = 0; step < ROWS_PER_BAR; step += 2)
                putCell (song, pattern, base + step, 2, step % 4 == 2 ? root + 12 : root, BASS, step % 4 == 0 ? 48 : 40);
            break;
        }
    }
}

// Kick, snare and hat have a channel each, so hits on the same row don't replace one another.
// Style 0 never enters the loop and leaves the three channels empty.
void composeDrums (const TuneDef &tune, Song &song, int pattern)
{
    int style = tune.drums[pattern];
    for (int bar = 0; bar < 4 && style > 0; bar++)
    {
        int base = bar * ROWS_PER_BAR;
        // The last bar of a pattern gets a drum fill, except in tunes with a single pattern.
        int fill = bar == 3 && tune.patterns > 1;
        for (int step = 0; step < ROWS_PER_BAR; step++)
        {
            int row = base + step;
            // Style 1 kicks on row 0 only; style 2 adds row 8, and row 10 in every second bar;
            // style 3 kicks on rows 0, 4, 8 and 12.
            int kick = step == 0 || (style >= 2 && step == 8) || (style == 3 && step % 4 == 0)
                       || (style == 2 && bar % 2 == 1 && step == 10);
            int snare = style >= 2 && (step == 4 || step == 12);
            // The fill makes rows 12 to 15 a roll.
            if (fill && style >= 2 && step >= 12)
                snare = 1;
            if (kick)
                putCell (song, pattern, row, 3, MIDDLE_C, KICK, 54);
            // The roll grows louder: 48 on row 12, then 44, 52 and 60 on rows 13 to 15, which
            // stays within the limit of 64.
            if (snare)
                putCell (song, pattern, row, 4, MIDDLE_C, SNARE, fill && step > 12 ? 36 + 8 * (step - 12) : 48);
            // Style 1 has a hat on rows 4 and 12; the other styles have one on each even row,
            // louder on the offbeats.
            if (style == 1 ? step % 8 == 4 : step % 2 == 0)
                putCell (song, pattern, row, 5, MIDDLE_C, HAT, step % 4 == 2 ? 34 : 22);
        }
    }
}

// Resets the song completely before composing, which is what lets main reuse one Song for all
// tunes. orderCount starts from the zero left by memset.
void composeSong (const TuneDef &tune, Song &song)
{
    memset (&song, 0, sizeof song);
    // Without this pass the cleared cells would carry volume 0, and the writers would store it as
    // a real volume that silences held notes.
    for (int p = 0; p < MAX_PATTERNS; p++)
        for (int r = 0; r < ROWS; r++)
            for (int c = 0; c < CHANNELS; c++)
                song.cells[p][r][c].volume = NO_VOLUME;
    song.speed = tune.speed;
    song.tempo = tune.tempo;
    song.patternCount = tune.patterns;
    // Phrases A, B, A with a new last bar, C.
    const unsigned phraseSeeds[4] = {tune.seed, tune.seed + 1, tune.seed, tune.seed + 2};
    // No two patterns share an entry here, so a repeated phrase still ends its own way.
    const unsigned lastBarSeeds[4] = {tune.seed + 7, tune.seed + 8, tune.seed + 9, tune.seed + 10};
    for (int pattern = 0; pattern < tune.patterns; pattern++)
    {
        composeLead (tune, song, pattern, phraseSeeds[pattern], lastBarSeeds[pattern]);
        composeArpeggio (tune, song, pattern);
        composeBass (tune, song, pattern);
        composeDrums (tune, song, pattern);
        song.orders[song.orderCount++] = pattern;
    }
    if (tune.once)
    {
        // The jingle ends on a held chord; then a silent pattern that jumps to itself.
        int rest = song.patternCount++;
        // The voice is given along with the note off because putItPattern looks up that voice's
        // sample to decide whether the note needs a cut. Drums end by themselves and need none.
        for (int c = 0; c < 3; c++)
            putCell (song, rest, 0, c, NOTE_OFF, c == 0 ? LEAD : c == 1 ? ARP : BASS, NO_VOLUME);
        // The target is the order count before the rest is appended, which is the rest's own
        // position. After one music pattern that is order 1, so the player stays on the first row
        // of the silent pattern.
        song.cells[rest][0][5].effect = EFFECT_JUMP;
        song.cells[rest][0][5].param = song.orderCount;
        song.orders[song.orderCount++] = rest;
    }
}

// --------------------------------------------------------------- instruments

struct SampleDef
{
    const char *name;
    int bits;
    int rate;               // the rate that sounds on middle C
    int loopStart;          // in sample frames; loopLength 0: no loop
    int loopLength;
    // Samples as fractions of full scale; they become 8-bit or 16-bit integers only when a file is
    // written.
    std::vector<double> frames;
};

// One period of a wave built from its harmonics' amplitudes.
double harmonicWave (const double *amplitudes, int count, double phase)
{
    double value = 0.0;
    // Entry h is the amplitude of harmonic h + 1, so the first entry is the fundamental. The phase
    // counts whole periods.
    for (int h = 0; h < count; h++)
        value += amplitudes[h] * sin (2.0 * M_PI * (h + 1) * phase);
    return value;
}

// The strong odd harmonics fall off roughly as 1/n, as in a square wave. The bass table falls off
// as 1/n over all harmonics, as in a sawtooth.
const double LEAD_HARMONICS[8] = {1.0, 0.08, 0.33, 0.05, 0.2, 0.03, 0.14, 0.02};
const double ARP_HARMONICS[4] = {1.0, 0.3, 0.12, 0.05};
const double BASS_HARMONICS[6] = {1.0, 0.5, 0.33, 0.25, 0.2, 0.16};

// Scales to the given peak whatever the harmonics or noise added up to. Silent or empty input is
// left as it is, which avoids dividing by zero.
void normalise (std::vector<double> &frames, double peak)
{
    double top = 0.0;
    for (double v : frames)
        top = fmax (top, fabs (v));
    if (top > 0.0)
        for (double &v : frames)
            v = v * peak / top;
}

// The loop covers eight whole periods, 256 frames, so its end meets its start without a jump and
// the held tone doesn't click.
SampleDef loopedWave (const char *name, int bits, const double *harmonics, int count)
{
    SampleDef sample = {name, bits, BASE_RATE, 0, 8 * PERIOD, {}};
    for (int i = 0; i < 8 * PERIOD; i++)
        sample.frames.push_back (harmonicWave (harmonics, count, (double) i / PERIOD));
    normalise (sample.frames, 0.7);
    return sample;
}

// A plucked tone: every harmonic dies away, the higher ones sooner.
SampleDef pluckedWave (const char *name, int bits, const double *harmonics, int count, double seconds, double decay)
{
    SampleDef sample = {name, bits, BASE_RATE, 0, 0, {}};
    int length = (int) (seconds * BASE_RATE);
    for (int i = 0; i < length; i++)
    {
        // Time in seconds drives the decay. The factor h + 1 in the exponent makes the third
        // harmonic, for example, die away three times as fast as the first.
        double t = (double) i / BASE_RATE;
        double value = 0.0;
        for (int h = 0; h < count; h++)
            value += harmonics[h] * exp (-t * (h + 1) / decay) * sin (2.0 * M_PI * (h + 1) * i / PERIOD);
        // The last 64 frames ramp down to 1/64, because the decay alone leaves the wave above zero
        // and cutting it there would click.
        double fadeOut = i > length - 64 ? (length - i) / 64.0 : 1.0;
        sample.frames.push_back (value * fadeOut);
    }
    normalise (sample.frames, 0.8);
    return sample;
}

// A count of 32768 keeps all 15 bits of the generator, so results run from -1.0 to just under 1.0.
double nextNoise (Random &random)
{
    return randomBelow (random, 32768) / 16384.0 - 1.0;
}

SampleDef kickDrum ()
{
    SampleDef sample = {"kick", 16, DRUM_RATE, 0, 0, {}};
    double phase = 0.0;
    int length = (int) (0.32 * DRUM_RATE);
    for (int i = 0; i < length; i++)
    {
        double t = (double) i / DRUM_RATE;
        // The pitch falls from 165 Hz towards 45 Hz. Adding up the phase frame by frame keeps the
        // wave continuous; multiplying the changing frequency by the time would bend the pitch
        // wrongly.
        phase += (45.0 + 120.0 * exp (-t / 0.035)) / DRUM_RATE;
        double fadeOut = i > length - 64 ? (length - i) / 64.0 : 1.0;
        sample.frames.push_back (sin (2.0 * M_PI * phase) * exp (-t / 0.12) * fadeOut);
    }
    normalise (sample.frames, 0.75);
    return sample;
}

SampleDef snareDrum ()
{
    SampleDef sample = {"snare", 8, DRUM_RATE, 0, 0, {}};
    // A fixed seed of its own, so the drum is the same in each module and doesn't disturb the
    // composing.
    Random random = {77};
    int length = (int) (0.22 * DRUM_RATE);
    double low = 0.0;
    for (int i = 0; i < length; i++)
    {
        double t = (double) i / DRUM_RATE;
        // A simple low-pass filter: each frame moves halfway to the new noise value, which takes
        // the edge off the hiss.
        low += (nextNoise (random) - low) * 0.5;
        double tone = sin (2.0 * M_PI * 185.0 * t) * exp (-t / 0.04);
        double fadeOut = i > length - 64 ? (length - i) / 64.0 : 1.0;
        sample.frames.push_back ((low * exp (-t / 0.06) * 0.8 + tone * 0.6) * fadeOut);
    }
    normalise (sample.frames, 0.8);
    return sample;
}

SampleDef hat ()
{
    SampleDef sample = {"hat", 8, DRUM_RATE, 0, 0, {}};
    Random random = {91};
    int length = (int) (0.07 * DRUM_RATE);
    double previous = 0.0;
    for (int i = 0; i < length; i++)
    {
        double t = (double) i / DRUM_RATE;
        double noise = nextNoise (random);
        double fadeOut = i > length - 32 ? (length - i) / 32.0 : 1.0;
        // The difference between neighbouring noise values removes the low frequencies and leaves
        // a thin, bright sound.
        sample.frames.push_back ((noise - previous) * exp (-t / 0.018) * fadeOut);
        previous = noise;
    }
    normalise (sample.frames, 0.6);
    return sample;
}

// XM voices sustain on a loop under a volume envelope; IT samples are plucked
// and die away by themselves, all but the bass, which a note cut ends.
std::vector<SampleDef> makeSamples (Format format)
{
    // Pushed in the order of Voice, because the writers find a sample by its position. A new voice
    // needs its place here, in the enum and in VOICE_ENVELOPES.
    std::vector<SampleDef> samples;
    if (format == XM)
    {
        samples.push_back (loopedWave ("lead", 8, LEAD_HARMONICS, 8));
        samples.push_back (loopedWave ("arp", 8, ARP_HARMONICS, 4));
    }
    else
    {
        samples.push_back (pluckedWave ("lead", 8, LEAD_HARMONICS, 8, 1.2, 0.5));
        samples.push_back (pluckedWave ("arp", 16, ARP_HARMONICS, 4, 0.9, 0.3));
    }
    samples.push_back (loopedWave ("bass", 16, BASS_HARMONICS, 6));
    samples.push_back (kickDrum ());
    samples.push_back (snareDrum ());
    samples.push_back (hat ());
    return samples;
}

// Rounds to the nearest step, then clamps, so a value beyond full scale is flattened rather than
// wrapping to the opposite sign: 0.7 gives 89 and 1.5 gives 127.
int toInt8 (double v)
{
    long value = lround (v * 127.0);
    return (int) (value < -128 ? -128 : value > 127 ? 127 : value);
}

int toInt16 (double v)
{
    long value = lround (v * 32767.0);
    return (int) (value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// ------------------------------------------------------------------ writing

struct Bytes
{
    std::string data;
};

// Keeps the low eight bits, so negative values come out in two's complement: -3 is written as FD.
void put8 (Bytes &out, int value)
{
    out.data += (char) (value & 0xff);
}

// Low byte first, as both formats want, whatever the byte order of the machine.
void put16 (Bytes &out, int value)
{
    put8 (out, value);
    put8 (out, value >> 8);
}

void put32 (Bytes &out, long value)
{
    put16 (out, (int) (value & 0xffff));
    put16 (out, (int) ((value >> 16) & 0xffff));
}

// Fills a field of fixed width: short text is padded with zeros, long text is cut, and text that
// fills the field gets no terminator.
void putText (Bytes &out, const char *text, size_t size)
{
    size_t length = strlen (text);
    for (size_t i = 0; i < size; i++)
        put8 (out, i < length ? text[i] : 0);
}

// Overwrites four bytes that must already be there; it never extends the data.
void patch32 (Bytes &out, size_t at, long value)
{
    for (int i = 0; i < 4; i++)
        out.data[at + i] = (char) ((value >> (8 * i)) & 0xff);
}

int xmNote (int midi)
{
    int note = midi - 11;   // XM's C-4 (49) is middle C at the tonal samples' tuning
    // XM has eight octaves of notes, 1 to 96, and 97 already means key off, so a note above the
    // range could turn into something else. The run stops instead.
    if (note < 1 || note > 96)
    {
        fprintf (stderr, "make_modules: note %d is outside the XM range\n", midi);
        exit (1);
    }
    return note;
}

void putXmPattern (Bytes &out, const Song &song, int pattern)
{
    // The pattern header needs the packed size, so the cells are packed into a buffer first.
    Bytes packed;
    for (int row = 0; row < ROWS; row++)
        for (int channel = 0; channel < CHANNELS; channel++)
        {
            const Cell &cell = song.cells[pattern][row][channel];
            // The high bit marks a packed cell and the low five say which of note, instrument,
            // volume, effect and parameter follow, in that order. XM has no way to skip a cell, so
            // an empty one still takes its single byte 0x80.
            int flags = 0x80;
            if (cell.note != NOTE_NONE)
                flags |= cell.note > 0 ? 0x03 : 0x01;
            if (cell.volume != NO_VOLUME)
                flags |= 0x04;
            if (cell.effect)
                flags |= 0x18;
            put8 (packed, flags);
            if (cell.note > 0)
            {
                put8 (packed, xmNote (cell.note));
                put8 (packed, cell.voice + 1);
            }
            else if (cell.note != NOTE_NONE)
                put8 (packed, 97);   // key off: the envelope lets go
            // Set-volume commands occupy 0x10 to 0x50 in XM's volume column, so 48 is stored as
            // 0x40.
            if (cell.volume != NO_VOLUME)
                put8 (packed, 0x10 + cell.volume);
            if (cell.effect)
            {
                put8 (packed, cell.effect);
                put8 (packed, cell.param);
            }
        }
    // The header's own length: 4 + 1 + 2 + 2 bytes. The packed size fits 16 bits easily, at no
    // more than 64 * 6 * 6 = 2304 bytes.
    put32 (out, 9);
    put8 (out, 0);
    put16 (out, ROWS);
    put16 (out, (int) packed.data.size ());
    out.data += packed.data;
}

// Volume envelopes as (tick, level) pairs; the last point sustains until key off.
struct Envelope
{
    int points;
    int ticks[4];
    int levels[4];
    int fadeout;
};

// In the order of Voice. The looped voices need an envelope to shape them and a fadeout to end
// them after key off; the drums have no points because their samples already die away.
const Envelope VOICE_ENVELOPES[VOICES] = {
    {3, {0, 4, 18}, {64, 50, 40}, 1600},
    {3, {0, 3, 12}, {64, 40, 26}, 2400},
    {3, {0, 6, 40}, {64, 52, 36}, 2000},
    {0, {}, {}, 0},
    {0, {}, {}, 0},
    {0, {}, {}, 0},
};

// Writes the instrument header, the header of its only sample and then the sample data, in the
// order XM expects.
void putXmInstrument (Bytes &out, const SampleDef &sample, const Envelope &envelope)
{
    size_t start = out.data.size ();
    // The size counts this field too. The padding loop below relies on start having been taken
    // just before it.
    put32 (out, 263);
    putText (out, sample.name, 22);
    put8 (out, 0);
    put16 (out, 1);
    put32 (out, 40);
    // The map from notes to samples: all 96 notes use sample 0.
    for (int note = 0; note < 96; note++)
        put8 (out, 0);
    // The table has a fixed size of 12 points, so unused ones are written as zeros.
    for (int point = 0; point < 12; point++)
    {
        put16 (out, point < envelope.points ? envelope.ticks[point] : 0);
        put16 (out, point < envelope.points ? envelope.levels[point] : 0);
    }
    for (int point = 0; point < 12; point++)
        put32 (out, 0);
    put8 (out, envelope.points);
    put8 (out, 0);
    // Points are numbered from 0, so with three points the sustain is at 2.
    put8 (out, envelope.points > 0 ? envelope.points - 1 : 0);   // sustain point
    put8 (out, 0);
    put8 (out, 0);
    put8 (out, 0);
    put8 (out, 0);
    put8 (out, 0);
    put8 (out, envelope.points > 0 ? 0x03 : 0);   // on, with sustain
    put8 (out, 0);
    put32 (out, 0);                                 // no vibrato
    put16 (out, envelope.fadeout);
    put16 (out, 0);
    while (out.data.size () < start + 263)
        put8 (out, 0);

    int bytesPerFrame = sample.bits / 8;
    int frames = (int) sample.frames.size ();
    // XM stores no sample rate, only a transposition. The drums' 16726 Hz is twice BASE_RATE,
    // hence 12 semitones; a sample at a third rate would need its own case.
    int relativeNote = sample.rate == DRUM_RATE ? 12 : 0;
    // XM counts length and loop in bytes, unlike IT, which counts frames.
    put32 (out, (long) frames * bytesPerFrame);
    put32 (out, (long) sample.loopStart * bytesPerFrame);
    put32 (out, (long) sample.loopLength * bytesPerFrame);
    put8 (out, 64);
    put8 (out, 0);
    put8 (out, (sample.loopLength > 0 ? 1 : 0) | (sample.bits == 16 ? 0x10 : 0));
    put8 (out, 128);
    put8 (out, relativeNote);
    put8 (out, 0);
    putText (out, sample.name, 22);

    // Sample data are stored as differences from the previous value.
    int previous = 0;
    for (double v : sample.frames)
    {
        int value = sample.bits == 16 ? toInt16 (v) : toInt8 (v);
        // Values 10, 15, 12 are stored as 10, 5, -3. A difference too large for the width loses
        // its upper bits, and the player's addition wraps back to the right value.
        if (sample.bits == 16)
            put16 (out, value - previous);
        else
            put8 (out, value - previous);
        // Keeps the rounded integer rather than the fraction, so rounding errors don't add up
        // along the sample.
        previous = value;
    }
}

std::string writeXm (const TuneDef &tune, const Song &song)
{
    std::vector<SampleDef> samples = makeSamples (XM);
    Bytes out;
    putText (out, "Extended Module: ", 17);
    putText (out, tune.title, 20);
    put8 (out, 0x1A);
    putText (out, "QIV module tools", 20);
    put16 (out, 0x0104);
    // Counted from this field to the end of the order table: 4 bytes, eight 16-bit values and 256
    // orders.
    put32 (out, 276);
    put16 (out, song.orderCount);
    // The restart position: a looping tune goes back to its first order. A jingle never gets this
    // far, since its last pattern jumps to itself.
    put16 (out, 0);
    put16 (out, CHANNELS);
    put16 (out, song.patternCount);
    put16 (out, (int) samples.size ());
    put16 (out, 1);   // linear frequencies
    put16 (out, song.speed);
    put16 (out, song.tempo);
    for (int order = 0; order < 256; order++)
        put8 (out, order < song.orderCount ? song.orders[order] : 0);
    for (int pattern = 0; pattern < song.patternCount; pattern++)
        putXmPattern (out, song, pattern);
    // One index serves both tables, so samples and envelopes must stay in the same order.
    for (int voice = 0; voice < (int) samples.size (); voice++)
        putXmInstrument (out, samples[voice], VOICE_ENVELOPES[voice]);
    return out.data;
}

// Unlike XM, IT names the channel of each cell, so empty cells are left out and a zero byte ends
// each row.
void putItPattern (Bytes &out, const Song &song, int pattern, const std::vector<SampleDef> &samples)
{
    Bytes packed;
    for (int row = 0; row < ROWS; row++)
    {
        for (int channel = 0; channel < CHANNELS; channel++)
        {
            const Cell &cell = song.cells[pattern][row][channel];
            int note = cell.note;
            // Plucked samples ring out; only a looped one needs its end marked.
            if (note == NOTE_OFF)
                note = samples[cell.voice].loopLength > 0 ? NOTE_CUT : NOTE_NONE;
            int mask = 0;
            if (note > 0)
                mask |= 0x03;
            else if (note != NOTE_NONE)
                mask |= 0x01;
            if (cell.volume != NO_VOLUME)
                mask |= 0x04;
            if (cell.effect)
                mask |= 0x08;
            if (!mask)
                continue;
            // The high bit says that a mask byte follows. It is set each time, so no cell depends
            // on a mask remembered from an earlier one.
            put8 (packed, (channel + 1) | 0x80);
            put8 (packed, mask);
            if (note > 0)
            {
                put8 (packed, note);   // IT's C-5 (60) is middle C at the tonal samples' rate
                put8 (packed, cell.voice + 1);
            }
            else if (note != NOTE_NONE)
                put8 (packed, 254);
            if (cell.volume != NO_VOLUME)
                put8 (packed, cell.volume);
            if (cell.effect)
            {
                // IT numbers its effects by letter from A = 1, so jump, the letter B, becomes 2.
                // Any other effect number would pass through unchanged.
                put8 (packed, cell.effect == EFFECT_JUMP ? 2 : cell.effect);
                put8 (packed, cell.param);
            }
        }
        put8 (packed, 0);
    }
    put16 (out, (int) packed.data.size ());
    put16 (out, ROWS);
    put32 (out, 0);
    out.data += packed.data;
}

std::string writeIt (const TuneDef &tune, const Song &song)
{
    std::vector<SampleDef> samples = makeSamples (IT);
    int sampleCount = (int) samples.size ();
    Bytes out;
    putText (out, "IMPM", 4);
    putText (out, tune.title, 26);
    put16 (out, 0x1004);
    // One more than the song's orders, for the end mark written after them.
    put16 (out, song.orderCount + 1);
    put16 (out, 0);
    put16 (out, sampleCount);
    put16 (out, song.patternCount);
    put16 (out, 0x0214);
    put16 (out, 0x0214);
    // In sample mode there are no instruments, so cells refer to samples directly and no volume
    // envelopes apply. That is why makeSamples gives IT plucked tones.
    put16 (out, 0x0009);   // stereo, linear slides, samples only
    put16 (out, 0);
    put8 (out, 128);
    put8 (out, 48);
    put8 (out, song.speed);
    put8 (out, song.tempo);
    put8 (out, 128);
    put8 (out, 0);
    put16 (out, 0);
    put32 (out, 0);
    put32 (out, 0);
    static const int PANS[CHANNELS] = {22, 42, 32, 32, 28, 38};
    for (int channel = 0; channel < 64; channel++)
        put8 (out, channel < CHANNELS ? PANS[channel] : 32 + 128);   // unused channels off
    for (int channel = 0; channel < 64; channel++)
        put8 (out, 64);
    for (int order = 0; order < song.orderCount; order++)
        put8 (out, song.orders[order]);
    put8 (out, 255);

    // Offsets are filled in as the parts are written, in file order.
    size_t sampleOffsets = out.data.size ();
    // Room for the offsets, which IT measures from the start of the file and which aren't known
    // until each part is written.
    for (int s = 0; s < sampleCount; s++)
        put32 (out, 0);
    size_t patternOffsets = out.data.size ();
    for (int p = 0; p < song.patternCount; p++)
        put32 (out, 0);

    std::vector<size_t> dataPointers;
    for (int s = 0; s < sampleCount; s++)
    {
        const SampleDef &sample = samples[s];
        patch32 (out, sampleOffsets + 4 * s, (long) out.data.size ());
        putText (out, "IMPS", 4);
        putText (out, sample.name, 12);
        put8 (out, 0);
        put8 (out, 64);
        put8 (out, 0x01 | (sample.bits == 16 ? 0x02 : 0) | (sample.loopLength > 0 ? 0x10 : 0));
        put8 (out, 64);
        putText (out, sample.name, 26);
        put8 (out, 0x01);   // signed data
        put8 (out, 32);
        put32 (out, (long) sample.frames.size ());
        put32 (out, sample.loopStart);
        // The loop end is the frame just after the loop. For a sample without a loop both ends are
        // 0 and the loop flag above stays clear.
        put32 (out, sample.loopStart + sample.loopLength);
        put32 (out, sample.rate);
        put32 (out, 0);
        put32 (out, 0);
        // Remembers where this header keeps its data pointer, because the data come only after all
        // patterns.
        dataPointers.push_back (out.data.size ());
        put32 (out, 0);
        put32 (out, 0);
    }
    for (int p = 0; p < song.patternCount; p++)
    {
        patch32 (out, patternOffsets + 4 * p, (long) out.data.size ());
        putItPattern (out, song, p, samples);
    }
    for (int s = 0; s < sampleCount; s++)
    {
        patch32 (out, dataPointers[s], (long) out.data.size ());
        // IT data are written as plain values here, not as differences as in XM.
        for (double v : samples[s].frames)
        {
            if (samples[s].bits == 16)
                put16 (out, toInt16 (v));
            else
                put8 (out, toInt8 (v));
        }
    }
    return out.data;
}

}

// For each tune, composeSong fills the Song, then writeXm or writeIt turns it into the complete
// bytes of a module, which go out as one file under its own name.
int main (int argc, char **argv)
{
    fs::path stagingDir = stagingDirFromArguments ("make_modules", argc, argv);
    // Static because of its size: 2304 cells of five ints, about 46 KB with 4-byte ints, is a lot
    // for a stack.
    static Song song;
    for (const TuneDef &tune : TUNES)
    {
        composeSong (tune, song);
        std::string name = tune.file;
        bool isIt = name.size () > 3 && name.compare (name.size () - 3, 3, ".it") == 0;
        writeStagingFile (stagingDir / "mod" / name, isIt ? writeIt (tune, song) : writeXm (tune, song));
    }
    return 0;
}
