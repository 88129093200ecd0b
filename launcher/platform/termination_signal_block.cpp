#include "platform/termination_signal_block.h"

sigset_t TerminationSignalBlock::terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

TerminationSignalBlock::TerminationSignalBlock() {
    sigset_t set = terminationSignals();
    sigprocmask(SIG_BLOCK, &set, &m_previous);
}

TerminationSignalBlock::~TerminationSignalBlock() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
