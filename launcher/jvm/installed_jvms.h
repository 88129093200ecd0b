#pragma once
// The JVM homes a machine already names: JAVA_HOME and JDK_HOME, the java
// on PATH, and every entry of the folders where systems and version
// managers install JDKs.

#include "base/sstring.h"
#include "base/string_deque.h"
#include "jvm/jvm_candidate.h"

class InstalledJVMs {
public:
    // What the search reads of the process and the machine.
    struct Environment {
        SString javaHome; // JAVA_HOME
        SString jdkHome;  // JDK_HOME
        SString path;     // PATH
        SString userHome; // the folder "~" stands for
        // Put before the system folders (/usr/lib/jvm, /opt, ...); empty on a
        // real run, a test tree in tests.
        SString root;
        // Whether /Library/Java/JavaVirtualMachines is searched.
        bool macOS = false;

        // This process's: the variables as set (HOME, or the user database
        // entry of the effective user when HOME is unset or relative), no
        // root, macOS when built for it.
        static Environment current();
    };

    // Appends the candidate homes, in this order and each once (by the
    // physical path of the home; the first source wins):
    //  1. JAVA_HOME, then JDK_HOME (when set and not empty);
    //  2. the home of the java on PATH (see homeOfJavaOnPath);
    //  3. the entries of /usr/lib/jvm, /usr/java, /usr/local/java, /opt/java,
    //     those of /opt whose name holds "jdk" or "jre" in any case,
    //     ~/.sdkman/candidates/java, ~/.jdks, ~/.asdf/installs/java,
    //     ~/.gradle/jdks, ~/.local/share/mise/installs/java, and on macOS
    //     /Library/Java/JavaVirtualMachines/<entry>/Contents/Home; within a
    //     folder, in the order of sortEntries.
    // The source of each is the variable's name, "PATH", or the folder as
    // written above (with "~" and without the root).
    static void find(const Environment& env, JVMCandidatePtrDeque& out);

    // The home of the first executable file named "java" in an absolute
    // directory of `path` (entries separated by ":"; relative and empty
    // entries are skipped), found by following its links to the file itself:
    // that file's path without its trailing "/bin/java". Empty when there is
    // none, or when the file is not named bin/java.
    static SString homeOfJavaOnPath(const SString& path);

    // The names of the entries of `folder` that are directories or links to
    // directories, hidden ones (a leading ".") left out, in the order of sortEntries.
    static StringDeque folderEntries(const SString& folder);

    // Newest version first: names compare by the numbers they hold, in order
    // (java-21-openjdk before java-17-openjdk, 17.0.10-tem before 17.0.9-tem,
    // jdk-11 before jdk1.8.0_392); names without a number come last; equal
    // numbers go by name, byte for byte.
    static void sortEntries(StringDeque& names);
};
