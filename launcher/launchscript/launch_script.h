#pragma once
// The launch script: the command that starts the Java installer, expanded
// from macros and run in the launcher file's directory.

class TagFile;

class LaunchScript {
public:
    LaunchScript(TagFile& tagFile, bool ownsNothing);
    ~LaunchScript();
};
