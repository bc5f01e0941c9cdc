/*
 * Holds two archive records, their streams null until a file is opened.
 */
#include "common/data_file.h"

DataFile gMainData;
DataFile gPatchData;
int gPatchPresent;
char gObjectName[MAX_OBJECT_NAME + 1];
