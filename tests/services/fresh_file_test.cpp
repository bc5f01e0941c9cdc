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
    ASSERT_EQ (0, symlink (dir.file ("nowhere").c_str (), dir.file ("dangling").c_str ()));
    for (const char *name : {"file", "folder", "link", "dangling"})
    {
        SCOPED_TRACE (name);
        FILE *stream = createFreshFile (dir.file (name).c_str ());
        EXPECT_EQ (nullptr, stream);
        if (stream)
            fclose (stream);
    }
    EXPECT_EQ ("kept", dir.read ("target"));
    EXPECT_EQ ("kept too", dir.read ("file"));
    EXPECT_FALSE (dir.exists ("nowhere"));
}

TEST (FreshFile, aNewFileIsWrittenWithMode0644)
{
    ScratchDir dir;
    mode_t old = umask (0);
    FILE *stream = createFreshFile (dir.file ("new").c_str ());
    umask (old);
    ASSERT_NE (nullptr, stream);
    fputs ("bytes", stream);
    EXPECT_EQ (0, fclose (stream));
    EXPECT_EQ ("bytes", dir.read ("new"));
    struct stat status;
    ASSERT_EQ (0, stat (dir.file ("new").c_str (), &status));
    EXPECT_EQ (0644u, status.st_mode & 07777);
}

}
