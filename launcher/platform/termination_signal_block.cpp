/*
 * Blocks the termination signals for the object's life, saving the earlier mask and restoring
 * exactly that mask when destroyed.
 */
#include "platform/termination_signal_block.h"

#include "platform/termination_signals.h"

sigset_t TerminationSignalBlock::terminationSignals() { return TerminationSignals::signalSet(); }

TerminationSignalBlock::TerminationSignalBlock() {
    sigset_t set = terminationSignals();
    sigprocmask(SIG_BLOCK, &set, &m_previous);
}

TerminationSignalBlock::~TerminationSignalBlock() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
