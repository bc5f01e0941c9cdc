// What the sample-data generators share: their name in messages, the fatal
// error, the staging folder from the command line and writing a staged file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The name a tool's messages start with; stagingDirFromArguments sets it.
inline const char *gToolName = "";

[[noreturn]] inline void fail (const std::string &message)
{
    fprintf (stderr, "%s: %s\n", gToolName, message.c_str ());
    exit (1);
}

// The tool's one argument, the staging folder; without it the usage line ends
// the tool.
inline std::filesystem::path stagingDirFromArguments (const char *toolName, int argc, char **argv)
{
    gToolName = toolName;
    if (argc != 2)
    {
        fprintf (stderr, "usage: %s STAGING_DIR\n", toolName);
        exit (1);
    }
    return argv[1];
}

// Writes the bytes to `path`, making its folders first; a failure ends the tool.
inline void writeStagingFile (const std::filesystem::path &path, const std::string &bytes)
{
    std::error_code error;
    std::filesystem::create_directories (path.parent_path (), error);
    FILE *out = fopen (path.string ().c_str (), "wb");
    if (!out || fwrite (bytes.data (), 1, bytes.size (), out) != bytes.size () || fclose (out) != 0)
        fail ("cannot write " + path.string ());
}
