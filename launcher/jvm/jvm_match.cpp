#include "jvm/jvm_match.h"

#include "base/launcher_exception.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"

SString JVMMatch::writeNewJVMFile() {
    SString path = PlatformImpl::createTempFile();
    // Several matches share one descriptor, and every verification rewrites its
    // JVM_HOME: set all three tags from this match right before writing.
    m_descriptor->setDynamicJVMTags(m_home, path, false);
    // A descriptor cut short by a full disk would launch a JVM at "/": fail instead.
    if (int error = m_descriptor->write(path))
        throw LauncherException(FileIndexEntry::writeErrorMessage(error));
    return path;
}
