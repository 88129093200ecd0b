#pragma once
// The launcher's one error type: an English message. Catchers that add
// context build a new message from a fixed prefix and the caught message.

#include "base/sstring.h"

class LauncherException {
public:
    explicit LauncherException(const SString& message) : m_message(message) {}
    virtual ~LauncherException() = default;

    const SString& message() const { return m_message; }

    SString m_message;
};
