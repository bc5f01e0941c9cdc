// Opening the archive at start-up, and copying a table out at every stage
// start, each against plain reading of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "services/archive.h"
#include "tests/support/scratch_dir.h"

namespace {

// One packed archive serves all four benchmarks: the first to ask for it builds it, and it stays
// until the process ends. One pair sets opening the archive against a plain read of the whole
// file, the other sets extracting a table against copying as many bytes with fread and fwrite.
// Setup stays outside the timing loops. The open archive is global state with no handle, so each
// benchmark that opens it also closes it.
constexpr int ENTRIES = 2048;

// One packed archive of a full main directory, built on first use.
struct PackedArchive
{
    ScratchDir dir;
    std::string path;
    std::string tableName;
    long tableSize;

    PackedArchive ()
    {
        ScratchDir source;
        // One short of ENTRIES, because big.def below is the 2,048th object.
        for (int index = 0; index < ENTRIES - 1; index++)
            source.write ("data/object" + std::to_string (index) + ".def", "001002003]\n");
        std::string table;
        // Whole lines are added until the size reaches 200,000, which gives 8,744 lines and
        // 200,002 bytes.
        for (int index = 0; table.size () < 200000; index++)
            table += "[+001[+002[+003]{x" + std::to_string (index) + "\n";
        tableName = "big.def";
        tableSize = (long) table.size ();
        source.write ("data/big.def", table);
        // The archive goes into the member folder, which outlives this constructor; the loose
        // files in source are needed only until packing is done.
        path = dir.file ("main.dat");
        if (packArchive (path, source.path ()) != 0)
            abort ();
    }
};

PackedArchive &packed ()
{
    static PackedArchive archive;
    return archive;
}

void readWhole (const char *path, benchmark::State &state)
{
    static char buffer[1 << 16];
    FILE *stream = fopen (path, "rb");
    size_t total = 0;
    size_t got;
    while ((got = fread (buffer, 1, sizeof buffer, stream)) > 0)
        total += got;
    fclose (stream);
    benchmark::DoNotOptimize (total);
    (void) state;
}

void referenceReadArchiveBytes (benchmark::State &state)
{
    // Fetched before the loop, so that building the archive on first use is not timed.
    const std::string &path = packed ().path;
    for (auto _ : state)
        readWhole (path.c_str (), state);
}
BENCHMARK (referenceReadArchiveBytes);

void openArchiveOf2048Entries (benchmark::State &state)
{
    const std::string &path = packed ().path;
    for (auto _ : state)
    {
        openMainDataFile (path.c_str ());
        benchmark::DoNotOptimize (gMainData.count);
        closeMainDataFile ();
    }
}
BENCHMARK (openArchiveOf2048Entries);

// The reference copies the same number of bytes with fread and fwrite.
void referenceCopyTableBytes (benchmark::State &state)
{
    PackedArchive &archive = packed ();
    std::string out = archive.dir.file ("copy.tmp");
    static char buffer[4096];
    FILE *in = fopen (archive.path.c_str (), "rb");
    for (auto _ : state)
    {
        // Each pass copies the first tableSize bytes of the archive, not the table's own, since
        // only the amount has to match.
        fseek (in, 0, SEEK_SET);
        remove (out.c_str ());
        FILE *copy = fopen (out.c_str (), "wb");
        long left = archive.tableSize;
        while (left > 0)
        {
            // The last read is cut to what is left: 200,002 bytes take 48 full buffers and one
            // read of 3,394.
            size_t got = fread (buffer, 1, left < (long) sizeof buffer ? (size_t) left : sizeof buffer, in);
            if (got == 0)
                break;
            fwrite (buffer, 1, got, copy);
            left -= (long) got;
        }
        fclose (copy);
    }
    fclose (in);
}
BENCHMARK (referenceCopyTableBytes);

void extractTableObject (benchmark::State &state)
{
    PackedArchive &archive = packed ();
    std::string out = archive.dir.file ("extract.tmp");
    openMainDataFile (archive.path.c_str ());
    for (auto _ : state)
        extractObjectToFile (archive.tableName.c_str (), out.c_str (), MISSING_OBJECT_IS_FATAL);
    closeMainDataFile ();
}
BENCHMARK (extractTableObject);

}
