// Placeholder until the JVM search lands.
#include "jvm/jvm_files.h"

JVMFiles::JVMFiles() = default;
JVMFiles::~JVMFiles() = default;
