/*
 * Records the progress line's work, total and done amount on entry; for other work, starts it from
 * zero and restores the recorded state on destruction.
 */
#include "platform/ui_work_scope.h"

UIWorkScope::UIWorkScope(UIWork work, long long total)
    : m_joined(PlatformImpl::getUIWork() == work), m_outerWork(PlatformImpl::getUIWork()),
      m_outerTotal(PlatformImpl::getUIWorkTotal()), m_outerDone(PlatformImpl::getUIWorkDone()) {
    if (!m_joined)
        PlatformImpl::setUIWork(work, total, 0);
}

UIWorkScope::~UIWorkScope() {
    if (!m_joined)
        PlatformImpl::setUIWork(m_outerWork, m_outerTotal, m_outerDone);
}
