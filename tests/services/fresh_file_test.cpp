/*
 * Checks that the two creating calls open a stream only for a name that is not yet taken, and that
 * the new file has the right permission bits. Each case works in its own scratch directory and
 * looks at the result on disk, not just at the returned stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "services/fresh_file.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST (FreshFile, anythingAlreadyThereIsRefusedAndLeftAsItWas)
{
    ScratchDir dir;
    dir.write ("target", "kept");
    dir.write ("file", "kept too");
    dir.write ("folder/inside", "x");
    ASSERT_EQ (0, symlink (dir.file ("target").c_str (), dir.file ("link").c_str ()));
    // The target does not exist, so an open that followed the link would create "nowhere"; the
    // last check of the test looks for that.
    ASSERT_EQ (0, symlink (dir.file ("nowhere").c_str (), dir.file ("dangling").c_str ()));
    for (bool withMode : {false, true})
        for (const char *name : {"file", "folder", "link", "dangling"})
        {
            SCOPED_TRACE (testing::Message () << name << (withMode ? " with a mode" : ""));
            std::string path = dir.file (name);
            FILE *stream = withMode ? createFreshFileWithMode (path.c_str (), 0666) : createFreshFile (path.c_str ());
            EXPECT_EQ (nullptr, stream);
            if (stream)
                fclose (stream);
        }
    EXPECT_EQ ("kept", dir.read ("target"));
    EXPECT_EQ ("kept too", dir.read ("file"));
    EXPECT_FALSE (dir.exists ("nowhere"));
}

// A new file is 0644 less the umask; one given a mode has exactly that mode,
// the umask taking nothing off.
TEST (FreshFile, aNewFileGetsItsModeAndOneGivenAModeGetsExactlyThat)
{
    const struct
    {
        bool withMode;
        mode_t mode;
        mode_t umask;
        mode_t expected;
    } cases[] = {{false, 0, 0, 0644},      {false, 0, 077, 0600},   {true, 0600, 022, 0600}, {true, 0666, 022, 0666},
                 {true, 0640, 077, 0640}, {true, 0400, 0, 0400}, {true, 06755, 022, 0755}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE (testing::Message () << (c.withMode ? "mode " : "no mode ") << std::oct << c.mode << " umask "
                                          << c.umask);
        ScratchDir dir;
        std::string path = dir.file ("new");
        // The umask belongs to the whole process, so it is changed only around the call and put
        // back before an ASSERT can leave the test.
        mode_t old = umask (c.umask);
        FILE *stream = c.withMode ? createFreshFileWithMode (path.c_str (), c.mode) : createFreshFile (path.c_str ());
        umask (old);
        ASSERT_NE (nullptr, stream);
        // Writing works even for mode 0400, as permissions are checked when a file is opened, not
        // on each write.
        fputs ("bytes", stream);
        EXPECT_EQ (0, fclose (stream));
        EXPECT_EQ ("bytes", dir.read ("new"));
        struct stat status;
        ASSERT_EQ (0, stat (path.c_str (), &status));
        // The mask keeps the set-id and sticky bits, so mode 06755 passes only if it comes out as
        // 0755.
        EXPECT_EQ (c.expected, status.st_mode & 07777);
    }
}

}
