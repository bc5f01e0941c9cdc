/*
 * Loads front-end pictures from the archives and keeps them by slot in gPictures, so once a slot
 * is filled, the path given with later calls is ignored.
 */
#include "frontend/screen_pictures.h"

#include <allegro.h>

#include "common/file_errors.h"
#include "common/pictures.h"
#include "services/archive.h"
#include "services/fatal_errors.h"

BITMAP *screenPicture (int slot, const char *path)
{
    if (!gPictures[slot])
        gPictures[slot] = loadScreenPicture (path);
    return gPictures[slot];
}

BITMAP *loadScreenPicture (const char *path)
{
    BITMAP *picture = loadImageObject (makeObjectName (path));
    if (!picture)
        exitWithFileError (FILE_ERROR_NOT_DECODED, makeObjectName (path));
    return picture;
}
