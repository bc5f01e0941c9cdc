// The module header check: damaged modules made here from the sample game's
// modules (written by the build's own XM and IT writers) and modules other
// people wrote (Debian's game data).
#include <aldumb.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/module_check.h"
#include "tests/support/module_bytes.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives null for an accepted module and the fault's text otherwise. The size comes from the string
// and not from a terminator, so zero bytes inside a module count as data.
const char *faultOf (const std::string &module, ModuleFormat format)
{
    return findModuleFault ((const unsigned char *) module.data (), module.size (), format);
}

// The offsets an IT module's tables give for its first parts.
struct ItLayout
{
    // The offsets count bytes from the module's start. Each is the first entry of its table, so it
    // means something just when the matching count in the header is above zero.
    size_t firstInstrument;
    size_t firstSample;
    // A value of 0 stands for an empty pattern that has no header, so edits made through this
    // offset need it to be nonzero.
    size_t firstPattern;
};

// The module with one instrument added: its offset joins the tables and
// every offset past them moves along; the instrument itself is appended.
std::string withInstrument (const std::string &it)
{
    // The tables follow the 192-byte header and one byte per order. With 10 orders and 2
    // instruments, the instrument table starts at 202 and the sample table at 210.
    const size_t instrumentTable = 192 + word (it, 32);
    const unsigned instruments = word (it, 34);
    const size_t sampleTable = instrumentTable + 4 * instruments;
    std::string moved = it;
    // Inserting at the end of the instrument table makes the new entry the last one, so existing
    // instruments keep their indexes. In a module without instruments it becomes the first.
    moved.insert (sampleTable, 4, '\0');
    // The count grows in the copy alone. The code below goes on reading counts from the untouched
    // original, which still describes the entries that have to move.
    putWord (moved, 34, instruments + 1);
    auto shift = [&] (size_t at) { putLong (moved, at, longAt (moved, at) + 4); };
    for (unsigned index = 0; index < instruments; index++)
        shift (instrumentTable + 4 * index);
    for (unsigned index = 0; index < word (it, 36); index++)
    {
        // The extra 4 steps over the new instrument entry, which now stands where the sample table
        // began.
        size_t entry = sampleTable + 4 + 4 * index;
        shift (entry);
        // The entry has to be shifted first, because it leads to the sample data pointer at 0x48
        // of the header's new place. Through the old offset this would change the field at 0x44
        // instead.
        shift (longAt (moved, entry) + 0x48);
    }
    // A zero entry marks an empty pattern and has to stay zero; shifted to 4, it would point into
    // the module's header.
    for (unsigned index = 0; index < word (it, 38); index++)
        if (longAt (moved, sampleTable + 4 + 4 * (word (it, 36) + index)) != 0)
            shift (sampleTable + 4 + 4 * (word (it, 36) + index));
    // Bit 0 says that the module carries a message, whose offset is the long at 56.
    if (word (moved, 46) & 1)
        shift (56);
    // The instrument starts at the present end of the module, so the size is taken before the
    // instrument is appended.
    putLong (moved, sampleTable, (uint32_t) moved.size ());
    // Apart from its mark the instrument is all zeros, so its envelopes have no nodes and the
    // enlarged module still passes as sound.
    std::string instrument (554, '\0');
    instrument.replace (0, 4, "IMPI");
    return moved + instrument;
}

// Walks the three tables in their file order, each starting where the one before ends: orders take
// one byte per entry, offsets four. It reads the first entry without looking at the count, so for
// an empty table the result is whatever bytes come next.
ItLayout layoutOfIt (const std::string &it)
{
    size_t instruments = 192 + word (it, 32);
    size_t samples = instruments + 4 * word (it, 34);
    size_t patterns = samples + 4 * word (it, 36);
    return {longAt (it, instruments), longAt (it, samples), longAt (it, patterns)};
}

// One row of a damage table: an edit for a copy of a sound module and the exact text the check has
// to give for it.
struct Damage
{
    const char *what;
    // Edits that capture a layout or the module's end do so by reference, so the rows must not
    // outlive the test that builds them.
    std::function<void (std::string &)> edit;
    const char *fault;   // null: still accepted
};

// Runs each edit on its own and compares the check's answer with the row's text. A failure names
// the row and the loop goes on to the next.
void expectFaults (const std::string &sound, ModuleFormat format, const std::vector<Damage> &cases)
{
    // If the undamaged module were refused, a row could seem to pass for a reason other than its
    // own damage, so no row is tried in that case.
    ASSERT_EQ (faultOf (sound, format), nullptr);
    for (const Damage &damage : cases)
    {
        // A fresh copy for each row keeps one edit from hiding or causing the fault of the next.
        std::string module = sound;
        damage.edit (module);
        const char *fault = faultOf (module, format);
        if (damage.fault)
            EXPECT_STREQ (fault, damage.fault) << damage.what;
        else
            EXPECT_EQ (fault, nullptr) << damage.what << ": " << fault;
    }
}

TEST (ModuleCheck, xmModulesWithZeroTimingCountsOverTheLimitsOrLengthsPastTheEndAreRefused)
{
    const std::string xm = sampleModule ("menu.xm");
    // An empty string would make the layout below read offsets that are not there.
    ASSERT_FALSE (xm.empty ());
    const XmLayout layout = layoutOfXm (xm);
    // The rows edit the last pattern, the first instrument and its first sample header, so one of
    // each has to exist. The counts are the words at 70 and 72 of the header and at 27 of the
    // instrument.
    ASSERT_GT (word (xm, 70), 0u);
    ASSERT_GT (word (xm, 72), 0u);
    ASSERT_GT (word (xm, layout.firstInstrument + 27), 0u) << "the first instrument has samples";
    // Limits are tried from both sides where it matters: 256 rows pass and 257 do not, 32 channels
    // pass and 33 do not. Tempo 256 is 0x0100 and 512 is 0x0200; both have a low byte of 0, so
    // they would turn into tempo 0 if cut to a byte.
    const std::vector<Damage> cases = {
        {"speed 0", [] (std::string &m) { putWord (m, 76, 0); }, "initial speed 0"},
        {"tempo 0", [] (std::string &m) { putWord (m, 78, 0); }, "initial tempo 0"},
        {"tempo 256", [] (std::string &m) { putWord (m, 78, 256); }, "initial tempo over 255"},
        {"tempo 512", [] (std::string &m) { putWord (m, 78, 512); }, "initial tempo over 255"},
        {"tempo 255, speed 65535", [] (std::string &m) { putWord (m, 78, 255); putWord (m, 76, 65535); }, nullptr},
        {"speed 1, tempo 1", [] (std::string &m) { putWord (m, 76, 1); putWord (m, 78, 1); }, nullptr},
        {"not an XM", [] (std::string &m) { m[0] = 'e'; }, "not an XM module"},
        {"version 1.03", [] (std::string &m) { putWord (m, 58, 0x0103); }, "an XM version other than 1.04"},
        {"header size 275", [] (std::string &m) { putLong (m, 60, 275); }, "header size out of range"},
        {"header size past the end", [] (std::string &m) { putLong (m, 60, (uint32_t) m.size ()); },
         "header size out of range"},
        {"song length 0", [] (std::string &m) { putWord (m, 64, 0); }, "song length out of range"},
        {"song length 257", [] (std::string &m) { putWord (m, 64, 257); }, "song length out of range"},
        {"song length 256", [] (std::string &m) { putWord (m, 64, 256); }, nullptr},
        {"0 channels", [] (std::string &m) { putWord (m, 68, 0); }, "channel count out of range"},
        {"33 channels", [] (std::string &m) { putWord (m, 68, 33); }, "channel count out of range"},
        {"32 channels", [] (std::string &m) { putWord (m, 68, 32); }, nullptr},
        {"257 patterns", [] (std::string &m) { putWord (m, 70, 257); }, "too many patterns"},
        {"129 instruments", [] (std::string &m) { putWord (m, 72, 129); }, "too many instruments"},
        {"pattern header past the end", [&] (std::string &m) { m.resize (layout.lastPattern + 8); },
         "pattern header past the end"},
        {"more instruments than bytes", [] (std::string &m) { putWord (m, 72, 128); },
         "instrument header past the end"},
        {"pattern header size 8", [&] (std::string &m) { putLong (m, layout.lastPattern, 8); },
         "pattern header size out of range"},
        {"pattern header size past the end",
         [&] (std::string &m) { putLong (m, layout.lastPattern, 0xFFFFFFF0u); }, "pattern header size out of range"},
        {"0 rows", [&] (std::string &m) { putWord (m, layout.lastPattern + 5, 0); }, "pattern row count out of range"},
        {"257 rows", [&] (std::string &m) { putWord (m, layout.lastPattern + 5, 257); },
         "pattern row count out of range"},
        {"pattern packing 1", [&] (std::string &m) { m[layout.lastPattern + 4] = 1; }, "unknown pattern packing"},
        {"256 rows", [&] (std::string &m) { putWord (m, layout.lastPattern + 5, 256); }, nullptr},
        {"pattern data past the end",
         [&] (std::string &m) { m.resize (layout.lastPattern + 9 + word (m, layout.lastPattern + 7) - 1); },
         "pattern data past the end"},
        {"instrument header size past the end",
         [&] (std::string &m) { putLong (m, layout.firstInstrument, 0x7FFFFFFF); },
         "instrument header size out of range"},
        {"instrument header size 28", [&] (std::string &m) { putLong (m, layout.firstInstrument, 28); },
         "instrument header size out of range"},
        {"a sampled instrument's header cut to 240",
         [&] (std::string &m) { putLong (m, layout.firstInstrument, 240); }, "instrument header size out of range"},
        {"17 samples", [&] (std::string &m) { putWord (m, layout.firstInstrument + 27, 17); },
         "too many samples in an instrument"},
        {"13 volume envelope points", [&] (std::string &m) {
             // Byte 233 holds the volume envelope's flags and 225 its point count. Bit 0 has to be
             // set, since the check skips an envelope that is not in use. There is room for 12
             // points.
             m[layout.firstInstrument + 233] = 1;
             m[layout.firstInstrument + 225] = 13;
         }, "envelope out of range"},
        {"a volume envelope value of 65", [&] (std::string &m) {
             m[layout.firstInstrument + 233] = 1;
             m[layout.firstInstrument + 225] = 2;
             // A point is two words, its position and its value. The points start at 129, so 129 +
             // 4 + 2 = 135 is the value of the second; the highest accepted value is 64.
             putWord (m, layout.firstInstrument + 129 + 4 + 2, 65);
         }, "envelope out of range"},
        {"a panning envelope value of 65", [&] (std::string &m) {
             // The panning envelope has the same form: flags at 234, count at 226 and points from
             // 177, which is 129 plus 12 points of 4 bytes.
             m[layout.firstInstrument + 234] = 1;
             m[layout.firstInstrument + 226] = 2;
             putWord (m, layout.firstInstrument + 177 + 4 + 2, 65);
         }, "envelope out of range"},
        {"a point of 64 and an unused 65", [&] (std::string &m) {
             // With a count of 1, the value 64 at 131 is checked and accepted, while the 65 at 135
             // belongs to a second point that the count leaves out.
             m[layout.firstInstrument + 233] = 1;
             m[layout.firstInstrument + 225] = 1;
             putWord (m, layout.firstInstrument + 129 + 2, 64);
             putWord (m, layout.firstInstrument + 129 + 4 + 2, 65);
         }, nullptr},
        {"an envelope not in use is not read", [&] (std::string &m) {
             // With bit 0 clear even a count of 200 is harmless to the result, because the check
             // does not look at it.
             m[layout.firstInstrument + 233] = 0;
             m[layout.firstInstrument + 225] = 200;
         }, nullptr},
        {"vibrato type 4", [&] (std::string &m) { m[layout.firstInstrument + 235] = 4; }, "vibrato type out of range"},
        {"vibrato type 3", [&] (std::string &m) { m[layout.firstInstrument + 235] = 3; }, nullptr},
        {"sample header size 39", [&] (std::string &m) { putLong (m, layout.firstInstrument + 29, 39); },
         "sample header size out of range"},
        {"sample header past the end",
         [&] (std::string &m) { putLong (m, layout.firstInstrument + 29, 0x7FFFFFFF); }, "sample header past the end"},
        {"sample length past the end", [&] (std::string &m) { putLong (m, layout.firstSampleHeader, 0xFFFFFFF0u); },
         "sample data past the end"},
        {"the last sample one byte short", [] (std::string &m) { m.pop_back (); }, "sample data past the end"},
    };
    expectFaults (xm, MODULE_XM, cases);
}

TEST (ModuleCheck, itModulesWithZeroTimingCountsOverTheLimitsOrOffsetsOutsideTheObjectAreRefused)
{
    // The raw module is tested before withInstrument gets it, because that helper reads counts and
    // offsets without checking the length.
    ASSERT_FALSE (sampleModule ("intro.it").empty ());
    // The added instrument makes sure that the instrument rows have something to damage, whether
    // or not the sample module has instruments of its own.
    const std::string it = withInstrument (sampleModule ("intro.it"));
    const ItLayout layout = layoutOfIt (it);
    ASSERT_GT (word (it, 34), 0u);
    ASSERT_GT (word (it, 36), 0u);
    ASSERT_NE (layout.firstPattern, 0u);
    // Bit 0 of the byte at 0x12 says that the sample has data. Without it the check does not
    // measure the sample, and the rows on length and data offset would be accepted.
    ASSERT_TRUE (it[layout.firstSample + 0x12] & 1) << "the first sample has data";
    const size_t instrumentTable = 192 + word (it, 32);
    const size_t sampleTable = instrumentTable + 4 * word (it, 34);
    const size_t patternTable = sampleTable + 4 * word (it, 36);
    // The boundary rows count back from here. An instrument takes 554 bytes, so end - 553 is one
    // byte short; likewise end - 79 for the 80-byte sample header and end - 7 for the 8-byte
    // pattern header. An offset of 0xFFFFFFFF plus 554 would wrap to 553 in 32 bits and look like
    // a place inside the module.
    const uint32_t end = (uint32_t) it.size ();
    const std::vector<Damage> cases = {
        {"speed 0", [] (std::string &m) { m[50] = 0; }, "initial speed 0"},
        {"tempo 0", [] (std::string &m) { m[51] = 0; }, "initial tempo 0"},
        {"not an IT", [] (std::string &m) { m[3] = 'N'; }, "not an IT module"},
        {"0 orders", [] (std::string &m) { putWord (m, 32, 0); }, "order count out of range"},
        {"257 orders", [] (std::string &m) { putWord (m, 32, 257); }, "order count out of range"},
        {"100 instruments", [] (std::string &m) { putWord (m, 34, 100); }, "too many instruments"},
        {"100 samples", [] (std::string &m) { putWord (m, 36, 100); }, "too many samples"},
        {"201 patterns", [] (std::string &m) { putWord (m, 38, 201); }, "too many patterns"},
        {"tables past the end", [&] (std::string &m) { m.resize (patternTable + 4 * word (m, 38) - 1); },
         "offset tables past the end"},
        {"an embedded MIDI configuration", [] (std::string &m) { putWord (m, 46, word (m, 46) | 8); },
         "embedded MIDI configuration"},
        {"message past the end",
         [&] (std::string &m) { putWord (m, 46, word (m, 46) | 1); putWord (m, 54, 2); putLong (m, 56, end - 1); },
         "message past the end"},
        {"message at the end", [&] (std::string &m) { putWord (m, 46, word (m, 46) | 1); putWord (m, 54, 2); putLong (m, 56, end - 2); },
         nullptr},
        {"instrument past the end", [&] (std::string &m) { putLong (m, instrumentTable, end - 553); },
         "instrument out of range"},
        {"instrument offset wraps", [&] (std::string &m) { putLong (m, instrumentTable, 0xFFFFFFFFu); },
         "instrument out of range"},
        {"26 volume envelope nodes", [&] (std::string &m) { m[layout.firstInstrument + 0x131] = 26; },
         "envelope out of range"},
        {"26 pitch envelope nodes", [&] (std::string &m) { m[layout.firstInstrument + 0x1D5] = 26; },
         "envelope out of range"},
        {"25 panning envelope nodes", [&] (std::string &m) { m[layout.firstInstrument + 0x183] = 25; }, nullptr},
        {"old instruments have no node count there", [&] (std::string &m) {
             // The word at 42 is the format version the module is compatible with. Below 0x200,
             // instruments have the older layout, in which the byte at 0x131 is no node count, so
             // 26 is no fault.
             putWord (m, 42, 0x100);
             m[layout.firstInstrument + 0x131] = 26;
         }, nullptr},
        {"instrument without its mark", [&] (std::string &m) { m[layout.firstInstrument + 3] = 'X'; },
         "instrument out of range"},
        {"sample header past the end", [&] (std::string &m) { putLong (m, sampleTable, end - 79); },
         "sample header out of range"},
        {"sample data past the end",
         [&] (std::string &m) { putLong (m, layout.firstSample + 0x48, end - longAt (m, layout.firstSample + 0x30) + 1); },
         "sample data past the end"},
        {"sample length past the end", [&] (std::string &m) { putLong (m, layout.firstSample + 0x30, 0xFFFFFFF0u); },
         "sample data past the end"},
        {"16-bit doubles the length", [&] (std::string &m) {
             // Puts the data so that it ends exactly at the module's end at one byte per sample.
             // Setting the 16-bit flag then asks for twice the room: 1000 samples would start 1000
             // bytes before the end and need 2000.
             putLong (m, layout.firstSample + 0x48, end - longAt (m, layout.firstSample + 0x30));
             m[layout.firstSample + 0x12] |= 2;
         }, "sample data past the end"},
        {"stereo doubles the length", [&] (std::string &m) {
             // The same exact fit, this time broken by the stereo flag, which doubles the bytes
             // through a second channel.
             putLong (m, layout.firstSample + 0x48, end - longAt (m, layout.firstSample + 0x30));
             m[layout.firstSample + 0x12] |= 4;
         }, "sample data past the end"},
        {"data at the very end", [&] (std::string &m) {
             // The exact fit without a further flag is accepted, which shows that the two rows
             // above fail because of the doubling alone.
             putLong (m, layout.firstSample + 0x48, end - longAt (m, layout.firstSample + 0x30));
         }, nullptr},
        {"compressed block count past the end", [&] (std::string &m) {
             // A compressed block opens with a two-byte count, and just one byte is left at this
             // offset.
             m[layout.firstSample + 0x12] |= 8;
             putLong (m, layout.firstSample + 0x48, end - 1);
         },
         "sample data past the end"},
        {"compressed stereo", [&] (std::string &m) { m[layout.firstSample + 0x12] |= 8 | 4; }, "compressed stereo sample"},
        {"a sample without data is not measured", [&] (std::string &m) {
             // The huge length would be refused if it were looked at; clearing bit 0 on the next
             // line takes the sample out of the measuring.
             putLong (m, layout.firstSample + 0x30, 0xFFFFFFF0u);
             m[layout.firstSample + 0x12] &= ~1;
         }, nullptr},
        {"sample rate over 9999999", [&] (std::string &m) { putLong (m, layout.firstSample + 0x3C, 10000000); },
         "sample rate out of range"},
        {"sample rate 0", [&] (std::string &m) { putLong (m, layout.firstSample + 0x3C, 0); }, "sample rate out of range"},
        {"sample rate 1", [&] (std::string &m) { putLong (m, layout.firstSample + 0x3C, 1); }, nullptr},
        {"sample rate 9999999", [&] (std::string &m) { putLong (m, layout.firstSample + 0x3C, 9999999); }, nullptr},
        {"pattern past the end", [&] (std::string &m) { putLong (m, patternTable, end - 7); },
         "pattern header past the end"},
        {"pattern data past the end", [&] (std::string &m) { putWord (m, layout.firstPattern, 0xFFFF); },
         "pattern data past the end"},
        {"0 rows", [&] (std::string &m) { putWord (m, layout.firstPattern + 2, 0); }, "pattern row count out of range"},
        {"201 rows", [&] (std::string &m) { putWord (m, layout.firstPattern + 2, 201); },
         "pattern row count out of range"},
        {"two events on one channel in a row", [&] (std::string &m) {
             // Packed rows start after the 8-byte pattern header. 0x81 names the first channel and
             // says that a mask byte follows, mask 1 says that a note follows, and 0 ends the row.
             // The first channel thus gets notes 0x3C and 0x3E in one row. The explicit length
             // keeps the closing zero.
             m.replace (layout.firstPattern + 8, 7, std::string ("\x81\x01\x3C\x81\x01\x3E\x00", 7));
         }, "two events on one channel in a row"},
        {"one event on each of two channels", [&] (std::string &m) {
             std::string rows ("\x81\x01\x3C\x82\x01\x3E\x00", 7);
             // The packed length is cut to these seven bytes, so what is left of the old pattern
             // behind them is not read as further events.
             putWord (m, layout.firstPattern, 7);
             m.replace (layout.firstPattern + 8, 7, rows);
         }, nullptr},
        {"an empty pattern", [&] (std::string &m) { putLong (m, patternTable, 0); }, nullptr},
    };
    expectFaults (it, MODULE_IT, cases);
}

// A compressed sample: blocks of a 16-bit byte count and bytes, each block
// standing for up to 0x8000 samples (8-bit) of at least one bit each.
TEST (ModuleCheck, compressedItSampleBlocksMustHoldTheirSamplesInsideTheObject)
{
    std::string it = sampleModule ("intro.it");
    ASSERT_FALSE (it.empty ());
    const size_t sample = layoutOfIt (it).firstSample;
    // The blocks are appended to the module below, so the sample's data offset is its present end.
    const uint32_t data = (uint32_t) it.size ();
    it[sample + 0x12] = (char) (it[sample + 0x12] | 8);
    putLong (it, sample + 0x48, data);
    // At one bit or more per sample, the first block needs 0x8000 / 8 = 0x1000 bytes and the
    // second 16 / 8 = 2. The rows below go one byte under each.
    putLong (it, sample + 0x30, 0x8000 + 16);   // one full block and one of 16 samples
    const struct
    {
        const char *what;
        std::vector<unsigned> blocks;
        bool lastCut;   // its bytes one short of its count
        bool accepted;
    } cases[] = {
        {"both blocks", {0x1000, 2}, false, true},
        {"no second block", {0x1000}, false, false},
        {"a full block in fewer than one bit per sample", {0x0FFF, 2}, false, false},
        {"16 samples in one byte", {0x1000, 1}, false, false},
        {"second block cut", {0x1000, 0x20}, true, false},
    };
    for (const auto &c : cases)
    {
        std::string module = it;
        for (size_t index = 0; index < c.blocks.size (); index++)
        {
            std::string block (2, '\0');
            putWord (block, 0, c.blocks[index]);
            bool cut = c.lastCut && index + 1 == c.blocks.size ();
            // The count keeps its full value while the cut block loses a byte: 0x20 declared, 0x1F
            // present. That is still plenty for 16 samples, so the refusal comes from the count
            // reaching past the end.
            block += std::string (cut ? c.blocks[index] - 1 : c.blocks[index], '\x11');
            module += block;
        }
        // Compares acceptance alone; the wording of the fault is left open here.
        EXPECT_EQ (faultOf (module, MODULE_IT) == nullptr, c.accepted) << c.what;
    }
}

// Every cut of a whole module leaves some declared length past the end.
TEST (ModuleCheck, everyCutOfASampleModuleIsRefused)
{
    const struct
    {
        const char *name;
        ModuleFormat format;
    } modules[] = {{"gameover.xm", MODULE_XM}, {"intro.it", MODULE_IT}};
    for (const auto &source : modules)
    {
        const std::string whole = sampleModule (source.name);
        ASSERT_FALSE (whole.empty ()) << source.name;
        EXPECT_EQ (faultOf (whole, source.format), nullptr) << source.name;
        // Passes a shorter length over the same buffer. The bytes behind the cut are still the
        // real ones, so a check that overlooked the length would find a whole module and accept
        // it. Length 0 is among the cuts.
        for (size_t length = 0; length < whole.size (); length++)
            ASSERT_NE (findModuleFault ((const unsigned char *) whole.data (), length, source.format), nullptr)
                << source.name << " cut to " << length;
    }
    EXPECT_NE (findModuleFault (nullptr, 0, MODULE_XM), nullptr);
}

TEST (ModuleCheck, everySampleAndPackagedModulePassesTheCheck)
{
    struct Found
    {
        std::string path;
        ModuleFormat format;
    };
    std::vector<Found> found;
    const fs::path roots[] = {fs::path (QIV_BUILD_DIR) / "sample_data", "/usr/share/games"};
    for (const fs::path &root : roots)
    {
        // With an error code the walk does not throw. A missing folder sets it and the loop is
        // passed over, so a machine without the packaged games still checks the sample modules.
        std::error_code error;
        fs::recursive_directory_iterator walk (root, fs::directory_options::skip_permission_denied, error);
        for (fs::recursive_directory_iterator end; !error && walk != end; walk.increment (error))
        {
            std::string extension = walk->path ().extension ().string ();
            if (extension == ".xm" || extension == ".it")
                found.push_back ({walk->path ().string (), extension == ".xm" ? MODULE_XM : MODULE_IT});
        }
    }
    int sample = 0;
    int packaged = 0;
    for (const Found &module : found)
    {
        (module.path.find ("/sample_data/") != std::string::npos ? sample : packaged)++;
        EXPECT_EQ (faultOf (readWholeFile (module.path), module.format), nullptr) << module.path;
    }
    // The build's own modules have to be there, while missing packaged ones just mark the test as
    // skipped, after the sample modules have been checked.
    EXPECT_GT (sample, 0);
    if (packaged == 0)
        GTEST_SKIP () << "no module under /usr/share/games (scripts/install-deps.sh installs them)";
}

}
