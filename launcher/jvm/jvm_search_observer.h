#pragma once
// What the search tells its caller while it goes on: the layers above decide
// how to show it.

#include "base/sstring.h"
#include "jvm/jvm_attempt.h"

class JVMSearchObserver {
public:
    virtual ~JVMSearchObserver() = default;
    // The Java home the user named matched no descriptor; `attempts` holds
    // one entry per descriptor tried, saying why. Called before the search
    // goes on with the other sources.
    virtual void userJavaHomeRefused(const SString& home, const JVMAttemptPtrDeque& attempts) = 0;
};
