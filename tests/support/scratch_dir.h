// A fresh temporary folder for a test, removed with everything in it.
#pragma once

#include <string>

class ScratchDir
{
public:
    ScratchDir ();
    ~ScratchDir ();
    ScratchDir (const ScratchDir &) = delete;
    ScratchDir &operator= (const ScratchDir &) = delete;

    const std::string &path () const { return mPath; }
    std::string file (const std::string &name) const { return mPath + "/" + name; }
    void write (const std::string &name, const std::string &bytes) const;   // makes folders too
    std::string read (const std::string &name) const;
    bool exists (const std::string &name) const;

private:
    std::string mPath;
};

// Makes the scratch folder the current directory for the lifetime of the
// object (the game reads and writes its files in the current directory).
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir (const std::string &path);
    ~ScopedCurrentDir ();

private:
    std::string mOld;
};

std::string readWholeFile (const std::string &path);
// Runs the archive packer over a source folder; returns its exit status.
int packArchive (const std::string &archivePath, const std::string &sourceDir);
