#pragma once
// Receives the matches of a file search.

#include "base/sstring.h"

class FileFindListener {
public:
    virtual ~FileFindListener() = default;
    // Called for every matching path; true stops the whole search.
    virtual bool foundFile(const SString& path) = 0;
};
