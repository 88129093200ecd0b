#pragma once
// Scope guard for a step that shows its own console sub-status: when the step
// ends, also by an exception, the enclosing step's sub-status line is shown
// again (nothing, when there was none).

#include "base/sstring.h"
#include "platform/platform_impl.h"

class SubStatusWrapper {
public:
    // Saves the sub-status currently shown and its text.
    SubStatusWrapper();
    // Shows the saved sub-status again through setUISubStatus.
    ~SubStatusWrapper();
    SubStatusWrapper(const SubStatusWrapper&) = delete;
    SubStatusWrapper& operator=(const SubStatusWrapper&) = delete;

private:
    UISubStatus m_subStatus;
    SString m_subStatusData;
};
