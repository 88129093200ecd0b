#pragma once
// Test support: a file system mounted for the life of the object, in a mount
// namespace of this test process alone, so that nothing of it outlives the
// process even when a test dies half way. The processes the test starts
// afterwards see it. Needs root; a failure leaves no mount and says why.

#include <memory>
#include <string>

class PrivateMount {
public:
    ~PrivateMount();
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    // A tmpfs on the existing directory `path`: `data` as the tmpfs options
    // ("size=1m"), `flags` as mount(2) takes them (MS_NOEXEC). Null on
    // failure, with the reason in `error`.
    static std::unique_ptr<PrivateMount> tmpfs(const std::string& path, const std::string& data, unsigned long flags,
                                               std::string& error);
    // The directory `path` bound onto itself, what it holds still visible,
    // but no program may run from it. Null on failure, with the reason.
    static std::unique_ptr<PrivateMount> noexecView(const std::string& path, std::string& error);
    // The directory `source` bound onto the existing directory `target`, so
    // that it stays reachable there when its own place is hidden by another
    // mount. Null on failure, with the reason.
    static std::unique_ptr<PrivateMount> bind(const std::string& source, const std::string& target,
                                              std::string& error);

private:
    explicit PrivateMount(std::string path) : m_path(std::move(path)) {}
    // Moves this process into a mount namespace of its own (once).
    static bool enterPrivateNamespace(std::string& error);

    std::string m_path;
};
