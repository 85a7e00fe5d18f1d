#pragma once
#include <cstdio>

// Opens a file for reading only when it is a regular file. A FIFO, a device or
// a directory never ends or blocks a reader, and a name typed by a user or
// given by a peer may be any of them. The name is looked at before opening, so
// that no device is opened at all, and the open file again, since the name may
// have been replaced in between; the open never blocks.

// A descriptor, or -1 for a missing file, one that can't be opened, or anything
// but a regular file.
int platform_open_regular(const char* path);
// The same as a stream ("rb"); null where platform_open_regular fails.
FILE* platform_fopen_regular(const char* path);
