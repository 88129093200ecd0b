// The descriptor side of JVMFile: tag access (its @TAG@ macros are every
// JVMDescriptor's). Verification lives in jvm_file_verify.cpp.
#include "jvm/jvm_file.h"

#include "tagfile/tag_file.h"

const char* jvmPropertiesTag = "JVM_PROPERTIES";

SString JVMFile::getTagValue(const char* name) const { return m_descriptor.getTagValue(name, 0); }
