// make_sounds STAGING_DIR
//
// Synthesises the sample game's sound effects and writes them as RIFF/WAVE
// files into STAGING_DIR/wav/: mono PCM, 8 or 16 bits, 11025 or 22050 Hz, the
// forms the game's decoder reads. Every sound is made here from oscillators,
// sweeps and filtered noise with a fixed seed, so the same build writes the
// same bytes. The slots the game plays them from are in content/data/sound.dat.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "staging_area.h"

namespace fs = std::filesystem;

namespace {

// Turns a table of sound definitions into finished wave files. For each row main sizes a buffer,
// lets the row's function fill it with doubles, has finish level and fade it, and passes it
// through encodeWav to the staging folder. Oscillators are plain functions of a phase counted in
// cycles, while Voice and Random hold what must persist from one frame to the next. Every sound
// function creates its own, so no state passes between sounds and the table's order does not
// affect the bytes. finish has to run before encodeWav, which rounds samples without limiting
// them.
struct Random
{
    uint32_t state;
};

// White noise from -1 to 1.
double nextNoise (Random &random)
{
    // The multiplication and addition wrap at 32 bits, so a given seed yields the same sequence on
    // any machine.
    random.state = random.state * 1103515245u + 12345u;
    // Uses bits 8 to 23, because the lowest bits of a generator of this kind repeat after very few
    // steps. A value of 0 gives -1.0, 32768 gives 0.0 and 65535 gives just under 1.0.
    return (double) ((random.state >> 8) & 0xffff) / 32768.0 - 1.0;
}

// The phase counts whole cycles, so only its fraction matters. With a duty of 0.3, phase 3.2 lies
// in the high part and gives 1.0, while 3.4 gives -1.0.
double square (double phase, double duty)
{
    return phase - floor (phase) < duty ? 1.0 : -1.0;
}

double saw (double phase)
{
    return 2.0 * (phase - floor (phase)) - 1.0;
}

// Rises from -1 at the start of a cycle to 1 at its middle and falls back, so the ends of a cycle
// meet without a jump: fractions 0, 0.25, 0.5 and 0.75 give -1, 0, 1 and 0.
double triangle (double phase)
{
    double f = phase - floor (phase);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

double sine (double phase)
{
    return sin (2.0 * M_PI * phase);
}

// A voice's running state: one oscillator phase and one low-pass memory.
struct Voice
{
    double phase;
    double low;
};

// Adds one frame's share of a cycle and returns the new phase. Accumulating, rather than
// multiplying frequency by time, keeps the wave continuous while the frequency changes. Call it
// once per frame for each voice, since a second call would double the pitch.
double advance (Voice &voice, double frequency, int rate)
{
    voice.phase += frequency / rate;
    return voice.phase;
}

// One-pole low-pass with a cut-off in Hz.
double lowPass (Voice &voice, double input, double cutoff, int rate)
{
    // For a positive cut-off the factor lies between 0 and 1, so the memory moves toward the input
    // and never past it. At 22050 Hz a cut-off of 3650 Hz gives about 0.65.
    double k = 1.0 - exp (-2.0 * M_PI * cutoff / rate);
    voice.low += (input - voice.low) * k;
    return voice.low;
}

// A straight ramp from 0 to 1 over the given seconds, multiplied into a sound so that it does not
// begin at full level.
double attack (double t, double seconds)
{
    return t < seconds ? t / seconds : 1.0;
}

// ------------------------------------------------------------------ sounds
// Each fills `out` (one value a frame, any scale) for t = i / rate.

void tick (std::vector<double> &out, int rate)
{
    Voice tone = {};
    Random random = {11};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        out[i] = square (advance (tone, 2400.0, rate), 0.5) * exp (-t / 0.008) + 0.4 * nextNoise (random) * exp (-t / 0.004);
    }
}

// The pitch drops from about 1800 Hz towards 300 Hz and passes 852 Hz after 45 ms. Both waves read
// the same phase, so they stay locked together through the fall.
void mainShot (std::vector<double> &out, int rate)
{
    Voice tone = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        double phase = advance (tone, 300.0 + 1500.0 * exp (-t / 0.045), rate);
        out[i] = (0.6 * square (phase, 0.3) + 0.4 * saw (phase)) * attack (t, 0.002) * exp (-t / 0.05);
    }
}

// Filtered noise with a falling cut-off and a low thump under it.
void explosion (std::vector<double> &out, int rate, unsigned seed, double length, double thump)
{
    Voice noise = {};
    Voice smooth = {};
    Voice body = {};
    Random random = {seed};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Starts at 3650 Hz and sinks towards 150 Hz. The length sets how fast things fade, not
        // how many frames are made; that comes from the buffer's size.
        double cutoff = 150.0 + 3500.0 * exp (-t / (length * 0.25));
        // Two filters in series, each with its own memory, cut the high noise more steeply than
        // one would.
        double rumble = lowPass (smooth, lowPass (noise, nextNoise (random), cutoff, rate), cutoff * 1.5, rate);
        double boom = sine (advance (body, 30.0 + 60.0 * exp (-t / 0.15), rate)) * exp (-t / (length * 0.2));
        out[i] = (2.2 * rumble * exp (-t / (length * 0.3)) + thump * boom) * attack (t, 0.003);
    }
}

// The 1.4 is the length in seconds and matches the 1400 ms of this sound's row in SOUNDS. The two
// other explosions repeat their rows' lengths in the same way, so change both places together.
void shipDestroyed (std::vector<double> &out, int rate)
{
    explosion (out, rate, 23, 1.4, 0.9);
}

void explodeSmall (std::vector<double> &out, int rate)
{
    explosion (out, rate, 37, 0.45, 0.5);
}

void explodeBig (std::vector<double> &out, int rate)
{
    explosion (out, rate, 41, 0.9, 0.8);
}

void reflectShield (std::vector<double> &out, int rate)
{
    Voice a = {};
    Voice b = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Triples the pitch over 0.35 s, the length of this sound in the table: 600 Hz at the
        // start, 1800 Hz at the end.
        double sweep = 600.0 * pow (3.0, t / 0.35);
        double tremolo = 0.65 + 0.35 * sine (30.0 * t);
        out[i] = (sine (advance (a, sweep, rate)) + 0.7 * sine (advance (b, sweep * 1.51, rate))) * tremolo
                 * attack (t, 0.01) * exp (-t / 0.15);
    }
}

// Inharmonic partials dying at their own rates: metal and bells.
void partials (std::vector<double> &out, int rate, const double *frequencies, const double *decays, int count, double noise)
{
    Random random = {53};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        double value = 0.0;
        // Fixed frequencies need no running phase, so frequency times t serves directly. Partial p
        // is weighted by 1 / (p + 1), which makes the first the loudest. Both arrays must hold at
        // least count entries.
        for (int p = 0; p < count; p++)
            value += sine (frequencies[p] * t) * exp (-t / decays[p]) / (p + 1);
        out[i] = (value + noise * nextNoise (random) * exp (-t / 0.008)) * attack (t, 0.001);
    }
}

void armourHit (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {523.0, 1307.0, 2011.0, 2790.0};
    static const double DECAYS[] = {0.06, 0.04, 0.03, 0.02};
    partials (out, rate, FREQUENCIES, DECAYS, 4, 1.2);
}

void stageEvent (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {110.0, 171.0, 263.0, 389.0, 512.0};
    static const double DECAYS[] = {0.6, 0.45, 0.35, 0.25, 0.15};
    partials (out, rate, FREQUENCIES, DECAYS, 5, 0.3);
}

// Here the partials are exact multiples, 1568 Hz times 1, 2 and 3, and the noise share is zero,
// which leaves a clear ping.
void interludeTick (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {1568.0, 3136.0, 4704.0};
    static const double DECAYS[] = {0.07, 0.04, 0.02};
    partials (out, rate, FREQUENCIES, DECAYS, 3, 0.0);
}

// Notes one after another: frequencies[n] from starts[n], each with its own decay.
void notes (std::vector<double> &out, int rate, const double *frequencies, const double *starts, int count,
            double (*wave) (double), double decay)
{
    // One voice runs through all the notes, so the phase carries on across a change of pitch while
    // the envelope starts afresh.
    Voice tone = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Finds the last note that has begun, so starts must ascend and begin at 0. In extend, t =
        // 0.2 lies past 0.18 but before 0.27, giving n = 2: 1568 Hz, 0.02 s into the note.
        int n = 0;
        while (n + 1 < count && t >= starts[n + 1])
            n++;
        double local = t - starts[n];
        out[i] = wave (advance (tone, frequencies[n], rate)) * attack (local, 0.004) * exp (-local / decay);
    }
}

// Fixes the duty so that the square wave fits the one-argument function pointer that notes takes.
double squareQuarter (double phase)
{
    return square (phase, 0.25);
}

double squareHalf (double phase)
{
    return square (phase, 0.5);
}

void extend (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {1046.5, 1318.5, 1568.0, 2093.0};
    static const double STARTS[] = {0.0, 0.09, 0.18, 0.27};
    notes (out, rate, FREQUENCIES, STARTS, 4, squareQuarter, 0.2);
}

void menuMove (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {1046.5};
    static const double STARTS[] = {0.0};
    notes (out, rate, FREQUENCIES, STARTS, 1, squareHalf, 0.015);
}

void menuConfirm (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {784.0, 1175.0};
    static const double STARTS[] = {0.0, 0.06};
    notes (out, rate, FREQUENCIES, STARTS, 2, squareHalf, 0.04);
}

void gaugeFull (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {1318.5, 1760.0};
    static const double STARTS[] = {0.0, 0.12};
    notes (out, rate, FREQUENCIES, STARTS, 2, sine, 0.12);
}

void timeOut (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {660.0, 494.0, 330.0};
    static const double STARTS[] = {0.0, 0.3, 0.6};
    notes (out, rate, FREQUENCIES, STARTS, 3, triangle, 0.2);
}

void pickup (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {1318.5, 1760.0};
    static const double STARTS[] = {0.0, 0.05};
    notes (out, rate, FREQUENCIES, STARTS, 2, triangle, 0.05);
}

void levelAlarm (std::vector<double> &out, int rate)
{
    static const double FREQUENCIES[] = {880.0, 660.0, 880.0, 660.0};
    static const double STARTS[] = {0.0, 0.15, 0.3, 0.45};
    notes (out, rate, FREQUENCIES, STARTS, 4, squareHalf, 0.12);
}

// A siren of two tones, louder than the rest: the boss is coming.
void bossWarning (std::vector<double> &out, int rate)
{
    Voice tone = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Cuts time into slices of 0.15 s that alternate between the tones. At t = 0.35 the
        // segment is 2, an even one, so the tone is 440 Hz and the envelope is 0.05 s into its
        // slice.
        int segment = (int) (t / 0.15);
        double local = t - segment * 0.15;
        double frequency = segment % 2 ? 330.0 : 440.0;
        double phase = advance (tone, frequency, rate);
        out[i] = (0.7 * square (phase, 0.5) + 0.3 * saw (phase * 2.0)) * attack (local, 0.005) * (0.6 + 0.4 * exp (-local / 0.05));
    }
}

// An exponential sweep of a saw with vibrato.
void sweep (std::vector<double> &out, int rate, double from, double to)
{
    Voice tone = {};
    Voice filter = {};
    double seconds = (double) out.size () / rate;
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Equal times give equal pitch ratios: halfway from 180 to 1400 Hz the tone is near 502
        // Hz, not 790. The last factor wavers by 2 percent, eight times a second.
        double frequency = from * pow (to / from, t / seconds) * (1.0 + 0.02 * sine (8.0 * t));
        out[i] = lowPass (filter, saw (advance (tone, frequency, rate)), 4000.0, rate) * attack (t, 0.02);
    }
}

void overdriveStart (std::vector<double> &out, int rate)
{
    sweep (out, rate, 180.0, 1400.0);
}

void overdriveEnd (std::vector<double> &out, int rate)
{
    sweep (out, rate, 1400.0, 150.0);
}

// Noise through a moving resonant band: a rush of air.
void whoosh (std::vector<double> &out, int rate, double from, double to)
{
    Random random = {67};
    double low = 0.0;
    double band = 0.0;
    double seconds = (double) out.size () / rate;
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        double centre = from * pow (to / from, t / seconds);
        // Turns the centre frequency into the step of the two-stage filter below; 3000 Hz at 22050
        // Hz gives about 0.83.
        double f = 2.0 * sin (M_PI * centre / rate);
        double high = nextNoise (random) - low - 0.3 * band;
        // The order matters: low is fed from the band value just updated. The 0.3 in the line
        // above is the damping, and a smaller value would make the band ring more sharply.
        band += f * high;
        low += f * band;
        // Half a sine over the whole length, so the rush swells to its loudest in the middle and
        // dies away again.
        out[i] = band * sin (M_PI * t / seconds);
    }
}

void interludeStart (std::vector<double> &out, int rate)
{
    whoosh (out, rate, 300.0, 3000.0);
}

void interludeEnd (std::vector<double> &out, int rate)
{
    whoosh (out, rate, 3000.0, 300.0);
}

void shieldItem (std::vector<double> &out, int rate)
{
    Voice a = {};
    Voice b = {};
    Voice c = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        // Three separate voices, because each note needs a phase that advances at its own rate.
        double chord = sine (advance (a, 784.0, rate)) + sine (advance (b, 987.8, rate)) + sine (advance (c, 1174.7, rate));
        out[i] = chord * (0.7 + 0.3 * sine (12.0 * t)) * attack (t, 0.02) * exp (-t / 0.15);
    }
}

void enemyShot (std::vector<double> &out, int rate)
{
    Voice tone = {};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        out[i] = square (advance (tone, 300.0 + 400.0 * exp (-t / 0.03), rate), 0.4) * exp (-t / 0.035);
    }
}

void hitMetal (std::vector<double> &out, int rate)
{
    Voice tone = {};
    Random random = {79};
    for (size_t i = 0; i < out.size (); i++)
    {
        double t = (double) i / rate;
        out[i] = (0.6 * square (advance (tone, 900.0, rate), 0.5) + 0.6 * nextNoise (random)) * exp (-t / 0.018);
    }
}

// One output file. The bits must be 8 or 16, as encodeWav treats anything other than 16 as 8-bit
// samples, and the function receives a buffer already sized from the rate and milliseconds.
struct SoundDef
{
    const char *name;
    int rate;
    int bits;
    int milliseconds;
    void (*synthesise) (std::vector<double> &, int);
};

const SoundDef SOUNDS[] = {
    {"tick.wav", 11025, 8, 40, tick},
    {"shot.wav", 22050, 16, 130, mainShot},
    {"ship_boom.wav", 22050, 16, 1400, shipDestroyed},
    {"reflect.wav", 22050, 16, 350, reflectShield},
    {"armour_hit.wav", 11025, 8, 220, armourHit},
    {"extend.wav", 22050, 16, 700, extend},
    {"menu_move.wav", 22050, 8, 60, menuMove},
    {"gauge_full.wav", 22050, 16, 420, gaugeFull},
    {"overdrive_on.wav", 22050, 16, 650, overdriveStart},
    {"menu_ok.wav", 22050, 8, 160, menuConfirm},
    {"overdrive_off.wav", 22050, 16, 500, overdriveEnd},
    {"timeout.wav", 22050, 16, 900, timeOut},
    {"boss_alert.wav", 22050, 16, 1200, bossWarning},
    {"stage_event.wav", 11025, 16, 1200, stageEvent},
    {"interlude_tick.wav", 22050, 8, 250, interludeTick},
    {"interlude_in.wav", 22050, 16, 800, interludeStart},
    {"interlude_out.wav", 22050, 16, 800, interludeEnd},
    {"explode_small.wav", 11025, 8, 450, explodeSmall},
    {"explode_big.wav", 22050, 16, 900, explodeBig},
    {"hit_metal.wav", 11025, 8, 80, hitMetal},
    {"shield_item.wav", 22050, 16, 450, shieldItem},
    {"enemy_shot.wav", 11025, 8, 100, enemyShot},
    {"pickup.wav", 22050, 8, 130, pickup},
    {"levela_alarm.wav", 11025, 8, 600, levelAlarm},
};

// Scales to a common peak and fades the first and last milliseconds, so no
// sound starts or ends on a click.
void finish (std::vector<double> &frames, int rate)
{
    // The largest magnitude of either sign, which the loop below brings to 0.85 of full scale
    // whatever level the sound was made at.
    double top = 0.0;
    for (double v : frames)
        top = fmax (top, fabs (v));
    // Fade lengths in frames: 1 ms in and 5 ms out, or 22.05 and 110.25 frames at 22050 Hz.
    double fadeIn = rate / 1000.0;
    double fadeOut = rate / 200.0;
    for (size_t i = 0; i < frames.size (); i++)
    {
        // The smaller of the two ramps wins, capped at 1. The first and last frames get a gain of
        // exactly 0, and at 22050 Hz frame 11 gets about 0.5.
        double gain = fmin (1.0, fmin (i / fadeIn, (frames.size () - 1 - i) / fadeOut));
        frames[i] = frames[i] * 0.85 / top * gain;
    }
}

// Low byte first, as RIFF requires. Masking also handles negative samples: -2 becomes the bytes FE
// FF.
void put16 (std::string &out, int value)
{
    out += (char) (value & 0xff);
    out += (char) ((value >> 8) & 0xff);
}

void put32 (std::string &out, long value)
{
    put16 (out, (int) (value & 0xffff));
    put16 (out, (int) ((value >> 16) & 0xffff));
}

std::string encodeWav (const SoundDef &sound, const std::vector<double> &frames)
{
    std::string data;
    for (double v : frames)
    {
        // After finish the samples lie within 0.85 of zero, so 16-bit values stay within 27852 and
        // 8-bit ones between 20 and 236.
        if (sound.bits == 16)
            put16 (data, (int) lround (v * 32767.0));
        else
            data += (char) (128 + lround (v * 127.0));   // 8-bit PCM is unsigned
    }
    int bytesPerFrame = sound.bits / 8;
    std::string out = "RIFF";
    // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header make 36, plus the samples.
    put32 (out, 36 + (long) data.size ());
    out += "WAVEfmt ";
    put32 (out, 16);
    // Format 1 is uncompressed PCM, and the second 1 is the number of channels.
    put16 (out, 1);
    put16 (out, 1);
    put32 (out, sound.rate);
    put32 (out, (long) sound.rate * bytesPerFrame);
    put16 (out, bytesPerFrame);
    put16 (out, sound.bits);
    out += "data";
    put32 (out, (long) data.size ());
    return out + data;
}

}

int main (int argc, char **argv)
{
    fs::path stagingDir = stagingDirFromArguments ("make_sounds", argc, argv);
    for (const SoundDef &sound : SOUNDS)
    {
        // An even frame count keeps every data chunk word-aligned.
        size_t frames = ((size_t) sound.rate * sound.milliseconds / 1000) & ~(size_t) 1;
        // The count was rounded down to an even number: 40 ms at 11025 Hz is 441 frames, so 440
        // are made.
        std::vector<double> samples (frames, 0.0);
        sound.synthesise (samples, sound.rate);
        finish (samples, sound.rate);
        writeStagingFile (stagingDir / "wav" / sound.name, encodeWav (sound, samples));
    }
    return 0;
}
