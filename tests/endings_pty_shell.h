#pragma once
// Test support for the end-to-end tests of job control: an interactive bash
// on a pseudo-terminal of its own, driven as a user drives it. The test types
// lines and control keys, and reads back what the terminal shows.

#include <sys/types.h>

#include <map>
#include <string>

class PtyShell {
public:
    // Starts `bash --norc --noprofile --noediting -i` as the leader of a new session whose
    // controlling terminal is the pseudo-terminal, with `env` set and a
    // prompt of its own; waits for the first prompt. started() tells whether
    // that worked (no bash, no pseudo-terminal), why() says why not.
    explicit PtyShell(const std::map<std::string, std::string>& env);
    // Hangs the terminal up (bash and its jobs get SIGHUP), then makes sure
    // bash has ended and collects it.
    ~PtyShell();
    PtyShell(const PtyShell&) = delete;
    PtyShell& operator=(const PtyShell&) = delete;

    bool started() const { return m_started; }
    const std::string& why() const { return m_why; }
    pid_t pid() const { return m_pid; }

    // Types `keys` on the terminal: text, "\n", or control keys ("\x03" is
    // Ctrl-C, "\x1a" Ctrl-Z).
    void type(const std::string& keys);
    // Reads what the terminal shows until `text` appears; true then, with
    // everything up to and including it consumed (what came before it in
    // *before, when given). False when the shell ended or nothing came for a
    // long time (a safety net, not a measure).
    bool waitFor(const std::string& text, std::string* before = nullptr);
    // Runs `command` at the prompt and returns what it printed (line ends as
    // the terminal shows them, "\r\n"), once the next prompt is there.
    std::string run(const std::string& command);
    // The exit status ($?) of the command that ran last at the prompt (run()
    // cannot tell it: its own markers come after the command); -1 when the
    // shell did not show it.
    int lastStatus();
    // What was read since the last text waited for: for failure messages.
    const std::string& pending() const { return m_pending; }

    // The prompt: text no command prints.
    static const char* prompt() { return "pty-shell-ready> "; }

private:
    int m_master = -1;
    pid_t m_pid = -1;
    bool m_started = false;
    std::string m_why;
    std::string m_pending;
};
