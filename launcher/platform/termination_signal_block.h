#pragma once
// Holds back the termination signals (see TerminationSignals) for the life
// of the object, so that a step which must not be cut in half (creating a
// temporary file and registering it, changing the cleanup lists, starting a
// child) is seen by the termination handler either not at all or complete.
// A signal that arrives meanwhile is delivered when the object ends.

#include <csignal>

class TerminationSignalBlock {
public:
    TerminationSignalBlock();
    ~TerminationSignalBlock();
    TerminationSignalBlock(const TerminationSignalBlock&) = delete;
    TerminationSignalBlock& operator=(const TerminationSignalBlock&) = delete;

    // The signal mask in force before the block.
    const sigset_t& previousMask() const { return m_previous; }
    // The termination signals.
    static sigset_t terminationSignals();

private:
    sigset_t m_previous;
};
