// Copying one file of the distribution, byte for byte.
#pragma once

enum : int {
    CF_COPIED = 0,     // every byte copied
    CF_SAME_NAME = 1,  // source and destination are the same file: nothing done
    CF_NO_SOURCE = 2,  // the source cannot be opened
    CF_NO_DEST = 3,    // the destination cannot be created
    CF_SHORT = 4,      // the destination took fewer bytes than were read
};

// Copies the DOS path source to the DOS path dest (created, or truncated when
// it exists), 5000 bytes at a time; the copy gets the source's permissions, so
// a program stays runnable. Returns a CF_ code. Two names of the same text,
// or two names of one file, give CF_SAME_NAME: truncating the destination
// would destroy the source.
int copy_file(const char* source, const char* dest);
