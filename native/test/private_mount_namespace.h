#ifndef NATIVE_TEST_PRIVATE_MOUNT_NAMESPACE_H
#define NATIVE_TEST_PRIVATE_MOUNT_NAMESPACE_H

#include <string>

// A mount namespace of the calling process's own (unshare -m), whose mounts
// never propagate back to the machine's. Meant for a child process that is
// about to exec: the namespace ends with the process.
class PrivateMountNamespace {
public:
    // Why a private mount namespace cannot be had here (not root, or the
    // machine does not allow it); empty when it can. Tries in a child.
    static std::string unavailableReason();

    // Moves the calling process into a private mount namespace; returns the
    // reason when that fails, or empty.
    static std::string enter();
};

#endif
