/*
 * Stamps each recorded attempt with the current source, replacing any source it already carried.
 */
#include "jvm/jvm_attempts.h"

#include <memory>
#include <utility>

void JVMAttempts::add(JVMAttempt attempt) {
    attempt.source = m_source;
    m_attempts.push_back(std::make_unique<JVMAttempt>(std::move(attempt)));
}
