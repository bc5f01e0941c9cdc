// Writes the game's fixed random table: 6,400 numbers from 0 to 32767, each
// followed by ']', ten to a line. Run once; recorded demos depend on the file,
// so the build never writes it again.
//
//   make_random_table OUTPUT
#include <cstdint>
#include <cstdio>

int main (int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: make_random_table OUTPUT\n");
        return 1;
    }
    FILE *out = fopen (argv[1], "wb");
    if (!out)
    {
        fprintf (stderr, "make_random_table: cannot create %s\n", argv[1]);
        return 1;
    }
    // xorshift32 from a fixed seed: the same table on every machine.
    uint32_t state = 0x5EED1E55u;
    for (int entry = 0; entry < 6400; entry++)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        fprintf (out, "%u]", (unsigned) (state >> 17));
        if (entry % 10 == 9)
            fputc ('\n', out);
    }
    if (fclose (out) != 0)
    {
        fprintf (stderr, "make_random_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
