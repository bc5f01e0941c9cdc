// Packs a folder into a game archive: a header of "[name]offset]" lines up
// to a '*', then the objects. Objects the game copies out (everything but
// pictures, samples and modules) are each followed by the end marker.
//
//   pack_archive OUTPUT.dat SOURCE_DIR
//
// Every regular file under SOURCE_DIR is packed under its bare file name, in
// the order of the sorted relative paths. What the game could not read back
// is refused and no archive is written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "common/data_file.h"

namespace fs = std::filesystem;

const std::string END_MARKER = "{->:";

struct PackedObject
{
    std::string relativePath;
    std::string name;
    fs::path source;
    std::string bytes;
    bool copiedOut;
};

static fs::path gOutputPath;

// No archive is left behind, not even one from an earlier run: a build must
// not go on with stale data.
[[noreturn]] static void refuse (const std::string &message)
{
    fprintf (stderr, "pack_archive: %s\n", message.c_str ());
    std::error_code error;
    if (!gOutputPath.empty ())
        fs::remove (gOutputPath, error);
    exit (1);
}

static bool isDecodedInPlace (const fs::path &path)
{
    std::string extension = path.extension ().string ();
    return extension == ".png" || extension == ".wav" || extension == ".xm" || extension == ".it";
}

// The game's copy loop run over the packed bytes: what it would give back.
static std::string readBackCopiedObject (const std::string &body)
{
    std::string out;
    size_t position = 0;
    while (position < body.size ())
    {
        char c = body[position++];
        if (c != '{')
        {
            out += c;
            continue;
        }
        std::string group = body.substr (position, 3);
        position += group.size ();
        if (group == "->:")
            break;
        out += '{';
        out += group;
    }
    return out;
}

static std::string readFile (const fs::path &path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        refuse ("cannot read " + path.string ());
    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
    if (in.bad ())
        refuse ("cannot read " + path.string ());
    return bytes;
}

static std::vector<PackedObject> collectObjects (const fs::path &sourceDir, const fs::path &outputPath)
{
    std::error_code error;
    if (!fs::is_directory (sourceDir, error))
        refuse ("not a folder: " + sourceDir.string ());

    std::vector<PackedObject> objects;
    fs::recursive_directory_iterator walk (sourceDir, error);
    if (error)
        refuse ("cannot read folder " + sourceDir.string ());
    for (const fs::directory_entry &entry : walk)
    {
        if (!entry.is_regular_file (error))
            continue;
        // An earlier archive written into the folder is not packed into itself.
        if (fs::exists (outputPath, error) && fs::equivalent (entry.path (), outputPath, error))
            continue;
        PackedObject object;
        object.relativePath = fs::relative (entry.path (), sourceDir).generic_string ();
        object.name = entry.path ().filename ().string ();
        object.source = entry.path ();
        object.copiedOut = !isDecodedInPlace (entry.path ());
        objects.push_back (object);
    }
    std::sort (objects.begin (), objects.end (),
               [] (const PackedObject &a, const PackedObject &b) { return a.relativePath < b.relativePath; });
    return objects;
}

static void checkObjects (std::vector<PackedObject> &objects)
{
    if (objects.size () > (size_t) MAX_MAIN_ENTRIES)
        refuse ("more than " + std::to_string (MAX_MAIN_ENTRIES) + " objects");
    std::map<std::string, std::string> seen;
    for (PackedObject &object : objects)
    {
        if (object.name.size () > (size_t) MAX_OBJECT_NAME)
            refuse ("name longer than " + std::to_string (MAX_OBJECT_NAME) + " characters: " + object.relativePath);
        if (object.name.find_first_of ("[]*") != std::string::npos)
            refuse ("name holds '[', ']' or '*': " + object.relativePath);
        // The game keeps only what follows the last '/', backslash or ':' of a name.
        if (object.name.find_first_of (":\\") != std::string::npos)
            refuse ("name holds ':' or '\\': " + object.relativePath);
        auto [found, inserted] = seen.emplace (object.name, object.relativePath);
        if (!inserted)
            refuse ("two objects named " + object.name + ": " + found->second + " and " + object.relativePath);

        object.bytes = readFile (object.source);
        if (!object.copiedOut)
            continue;
        if (object.bytes.find (END_MARKER) != std::string::npos)
            refuse ("end marker {->: inside " + object.relativePath);
        // A '{' among the last bytes would swallow part of the marker.
        if (readBackCopiedObject (object.bytes + END_MARKER) != object.bytes)
            refuse ("the end of " + object.relativePath + " runs into the end marker");
    }
}

static bool writeArchive (const fs::path &outputPath, const std::vector<PackedObject> &objects)
{
    std::string header;
    unsigned long long offset = 0;
    for (const PackedObject &object : objects)
    {
        header += "[" + object.name + "]" + std::to_string (offset) + "]\n";
        offset += object.bytes.size () + (object.copiedOut ? END_MARKER.size () : 0);
    }
    header += "*";

    std::ofstream out (outputPath, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write (header.data (), (std::streamsize) header.size ());
    for (const PackedObject &object : objects)
    {
        out.write (object.bytes.data (), (std::streamsize) object.bytes.size ());
        if (object.copiedOut)
            out.write (END_MARKER.data (), (std::streamsize) END_MARKER.size ());
    }
    out.close ();
    return !out.fail ();
}

int main (int argc, char **argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: pack_archive OUTPUT.dat SOURCE_DIR\n");
        return 1;
    }
    gOutputPath = argv[1];
    try
    {
        std::vector<PackedObject> objects = collectObjects (argv[2], gOutputPath);
        checkObjects (objects);
        if (!writeArchive (gOutputPath, objects))
            refuse ("cannot write " + gOutputPath.string ());
    }
    catch (const std::exception &failure)
    {
        refuse (failure.what ());
    }
    return 0;
}
