#pragma once
// The set of JVM descriptors that a search works through.

class JVMFiles {
public:
    JVMFiles();
    ~JVMFiles();
};
