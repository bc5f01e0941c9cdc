/*
 * Gives tests a private folder, a way to work inside it, and helpers to read files and run the
 * packer. The destructors use the error code overloads of the filesystem calls, so a failed
 * clean-up does not throw.
 */
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir ()
{
    std::string pattern = (fs::temp_directory_path () / "qivtest.XXXXXX").string ();
    // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards.
    if (!mkdtemp (pattern.data ()))
        abort ();
    mPath = pattern;
}

ScratchDir::~ScratchDir ()
{
    std::error_code error;
    // A test may have taken away the folder's write permission, which would stop the removal of
    // its contents.
    fs::permissions (mPath, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all (mPath, error);
}

void ScratchDir::write (const std::string &name, const std::string &bytes) const
{
    fs::path target = fs::path (mPath) / name;
    fs::create_directories (target.parent_path ());
    std::ofstream out (target, std::ios::binary);
    out.write (bytes.data (), (std::streamsize) bytes.size ());
}

std::string ScratchDir::read (const std::string &name) const
{
    return readWholeFile (file (name));
}

bool ScratchDir::exists (const std::string &name) const
{
    std::error_code error;
    // The link itself is looked at, so a dangling one still exists.
    return fs::exists (fs::symlink_status (file (name), error));
}

ScopedCurrentDir::ScopedCurrentDir (const std::string &path)
{
    mOld = fs::current_path ().string ();
    fs::current_path (path);
}

ScopedCurrentDir::~ScopedCurrentDir ()
{
    std::error_code error;
    fs::current_path (mOld, error);
}

std::string readWholeFile (const std::string &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in (path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf ();
    return buffer.str ();
}

int packArchive (const std::string &archivePath, const std::string &sourceDir)
{
    std::string command = std::string ("'") + QIV_PACK_ARCHIVE + "' '" + archivePath + "' '" + sourceDir + "' >/dev/null 2>&1";
    int status = std::system (command.c_str ());
    // A packer ended by a signal has no exit status and gives -1.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
