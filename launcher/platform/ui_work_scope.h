#pragma once
// Scope of one piece of long work that the progress line names. A scope of
// the work already under way joins it (the outer total stands, amounts add
// up); a scope of other work takes the line over while it lasts, and the
// outer work comes back when it ends, also by an exception.

#include "platform/platform_impl.h"

class UIWorkScope {
public:
    // `total`: the whole amount of the work, 0 when not known.
    UIWorkScope(UIWork work, long long total);
    ~UIWorkScope();
    UIWorkScope(const UIWorkScope&) = delete;
    UIWorkScope& operator=(const UIWorkScope&) = delete;

private:
    bool m_joined;
    UIWork m_outerWork;
    long long m_outerTotal;
    long long m_outerDone;
};
