/*
 * Saves the shown sub-status and text when built and restores both when destroyed.
 */
#include "platform/sub_status_wrapper.h"

SubStatusWrapper::SubStatusWrapper()
    : m_subStatus(PlatformImpl::getUISubStatus()), m_subStatusData(PlatformImpl::getUISubStatusData()) {}

SubStatusWrapper::~SubStatusWrapper() { PlatformImpl::setUISubStatus(m_subStatus, m_subStatusData); }
