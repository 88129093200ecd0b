/*
 * Tests JVMRefusalReport's listing and reason lines, built from JVMAttempt records. The `attempt`
 * helper fills in a home, a source, an outcome and a fixed description, and `strings` turns the
 * report's SString lines into std::string so that EXPECT_EQ can compare and print them. The tests
 * check four things. Each home heads one group with its source in parentheses. Repeated
 * home-and-reason pairs collapse to one line. Control characters are escaped. The -qf:javahome
 * hint ends the listing even when nothing was tried, and reasonLines indents by the given count
 * and skips accepted attempts.
 */
#include "jvm_refusal_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every attempt gets the description "Java 17 or later", which a PROPERTY_MISMATCH reason line
// puts before its colon; a test that needs another descriptor overwrites it, as `vendor` does with
// "Acme".
JVMAttempt attempt(const char* home, const char* source, JVMAttempt::Outcome outcome) {
    JVMAttempt a;
    a.home = home;
    a.source = source;
    a.description = "Java 17 or later";
    a.outcome = outcome;
    return a;
}

// Copies each line out with str() so the expected vectors can be written as plain string literals.
std::vector<std::string> strings(const std::vector<SString>& lines) {
    std::vector<std::string> out;
    for (const SString& line : lines)
        out.push_back(line.str());
    return out;
}

// The closing line of every listing in these tests, whether or not any attempt was recorded.
const char kNameAJavaHome[] =
    "To use a Java(tm) Virtual Machine that was not found, start the installer again with -qf:javahome and its "
    "directory.";

TEST(JVMRefusalReportTest, EachHomeIsListedOnceWithItsSourceAndEveryReasonOnce) {
    JVMAttemptPtrDeque attempts;
    auto add = [&](JVMAttempt a) { attempts.push_back(std::make_unique<JVMAttempt>(a)); };
    // A home without its executable.
    JVMAttempt missing = attempt("/opt/jdk", "PATH_HINT", JVMAttempt::EXECUTABLE_MISSING);
    missing.detail = "/opt/jdk/bin/java";
    add(missing);
    // A JVM that reported another version, tried by two descriptors.
    JVMAttempt old = attempt("/usr/lib/jvm/java-11", "/usr/lib/jvm", JVMAttempt::PROPERTY_MISMATCH);
    old.property = "java.specification.version";
    old.found = "11";
    old.wanted = "[17,)";
    add(old);
    // The copy keeps the home and source of `old`, so its reason is expected as a second indented
    // line under the same home rather than as a new group.
    JVMAttempt vendor = old;
    vendor.description = "Acme";
    vendor.property = "java.vendor";
    vendor.found = "Debian";
    vendor.wanted = "Acme...";
    add(vendor);
    // The same home and reason again (a later descriptor): one line.
    add(old);
    // A home another user could have planted, in a run as root.
    JVMAttempt foreign = attempt("/home/al/.jdks/jdk", "~/.jdks", JVMAttempt::NOT_TRUSTED);
    foreign.detail = "/home/al/.jdks is not owned by root but by al (uid 1000)";
    add(foreign);
    // A program that is no JVM, or lacks the verify class.
    JVMAttempt broken = attempt("/opt/fake", "JAVA_HOME", JVMAttempt::DID_NOT_RUN);
    // The status shows in the reason line as "(exit status 127)".
    broken.exitStatus = 127;
    add(broken);
    // A path that a command would change.
    add(attempt("/opt/a b", "SEARCH_ALL", JVMAttempt::UNSAFE_PATH));
    // Control characters of a path never reach the terminal.
    JVMAttempt odd = attempt("/opt/x\ny", "/opt", JVMAttempt::EXECUTABLE_MISSING);
    // The embedded newline is expected back as the two characters backslash and n, in both the
    // home line and the reason line.
    odd.detail = "/opt/x\ny/bin/java";
    add(odd);

    // The groups follow the order in which each home was first added, and the second `add(old)`
    // contributes no line.
    EXPECT_EQ(strings(JVMRefusalReport::listingLines(attempts, true)),
              (std::vector<std::string>{
                  "Java homes that were tried:",
                  "  /opt/jdk (PATH_HINT)",
                  "    /opt/jdk/bin/java is missing",
                  "  /usr/lib/jvm/java-11 (/usr/lib/jvm)",
                  "    Java 17 or later: java.specification.version=11, wants [17,)",
                  "    Acme: java.vendor=Debian, wants Acme...",
                  "  /home/al/.jdks/jdk (~/.jdks)",
                  "    not trusted: /home/al/.jdks is not owned by root but by al (uid 1000)",
                  "  /opt/fake (JAVA_HOME)",
                  "    did not run the verify class (exit status 127)",
                  "  /opt/a b (SEARCH_ALL)",
                  "    not used: its path holds characters that a command would change",
                  "  /opt/x\\ny (/opt)",
                  "    /opt/x\\ny/bin/java is missing",
                  kNameAJavaHome,
              }));
}

TEST(JVMRefusalReportTest, WithNothingTriedOnlyTheWayOutIsShown) {
    JVMAttemptPtrDeque none;
    // An empty deque yields neither the heading nor any home, only the hint.
    EXPECT_EQ(strings(JVMRefusalReport::listingLines(none, true)), (std::vector<std::string>{kNameAJavaHome}));
}

TEST(JVMRefusalReportTest, ReasonLinesAreIndentedAndAcceptedAttemptsGiveNone) {
    JVMAttemptPtrDeque attempts;
    JVMAttempt missing = attempt("/nope", "-qf:javahome", JVMAttempt::EXECUTABLE_MISSING);
    missing.detail = "/nope/bin/java";
    attempts.push_back(std::make_unique<JVMAttempt>(missing));
    attempts.push_back(std::make_unique<JVMAttempt>(attempt("/nope", "-qf:javahome", JVMAttempt::ACCEPTED)));
    // An indent of 2 gives two leading spaces, and the ACCEPTED attempt for the same home adds
    // nothing.
    EXPECT_EQ(strings(JVMRefusalReport::reasonLines(attempts, 2, true)),
              (std::vector<std::string>{"  /nope/bin/java is missing"}));
}

} // namespace
