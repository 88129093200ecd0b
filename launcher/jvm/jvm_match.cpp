#include "jvm/jvm_match.h"

#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"

SString JVMMatch::writeNewJVMFile() {
    SString path = PlatformImpl::createTempFile();
    // Several matches share one descriptor, and every verification rewrites its
    // JVM_HOME: set all three tags from this match right before writing.
    m_descriptor->setDynamicJVMTags(m_home, path, false);
    m_descriptor->write(path);
    return path;
}
