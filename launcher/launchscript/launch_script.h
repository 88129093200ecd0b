#pragma once
// The launch script: a command template whose #ENV# and %FUNCTION%(...)
// macros, then the JVM descriptor's @TAG@ macros, are expanded into the
// command that starts the Java installer (or a JVM being verified), which is
// then run in the launcher file's directory. What the launcher itself puts
// into the command (paths, companion file lines) passes the macro passes as
// CommandWords tokens and is written into the command at the end.

#include <vector>

#include "base/sstring.h"
#include "base/string_deque.h"
#include "launchscript/macro_handler.h"

class EmbeddedFiles;
class JVMDescriptor;
class TagFile;

class LaunchScript : public MacroHandler {
public:
    // `launcherFile` (not owned; it must outlive this object) is the launcher
    // file the command works from: %LAUNCHER_FILE%() names it, its companion
    // files and class path archives feed the class path, and the command runs
    // in its directory.

    // The tags of a launch script tag file.
    static const char* const commandTag;        // "COMMAND"
    static const char* const displayConsoleTag; // "DISPLAY_CONSOLE"
    static const char* const descriptionTag;    // "DESC"

    // From a launch script tag file: COMMAND (the template), DISPLAY_CONSOLE
    // (run on the terminal, default false) and DESC. Class path archives of
    // the launcher file are extracted for %CP%.
    LaunchScript(const TagFile& tagFile, bool captureOutput, const EmbeddedFiles& launcherFile);
    // From a plain command template; `extractArchives` allows %CP% to extract
    // the launcher file's class path archives.
    LaunchScript(const SString& command, bool captureOutput, bool extractArchives, const EmbeddedFiles& launcherFile);

    // The fully expanded command for `jvm`: environment variables, then
    // functions, then the descriptor's own tags, then the launcher's own
    // words (CommandWords tokens, also those written into the template).
    // Errors of the functions are LauncherException "Launch script error: ..."
    // (see throwException); so is a Java home, descriptor file, launcher
    // file or temporary directory that cannot stand between double quotes
    // (PlatformImpl::isSafeInDoubleQuotes).
    SString resolve(const JVMDescriptor& jvm);

    // Expands the command, appends each of `args` (may be null) as one
    // double-quoted word that the shell passes on unchanged, logs it, and runs
    // it through /bin/sh in the launcher file's directory, waiting for it to
    // end. The output is captured (and logged) when the script was made with
    // capture on, unless DISPLAY_CONSOLE or `showConsole` asks for the
    // terminal. Returns the command's exit status, also kept in exitStatus().
    int execute(const JVMDescriptor& jvm, const StringDeque* args, bool showConsole);

    // The names a command refers to, in the order resolve's passes meet them.
    struct References {
        std::vector<SString> environment;    // #NAME#
        std::vector<SString> descriptorTags; // @NAME@, also in function arguments, and IF_EXISTS's tag
    };
    // Reads the command as resolve does, without running anything (nothing
    // is read, extracted, set or logged): every function's name, argument
    // list and argument count fails as it would in a run (LauncherException
    // "Launch script error: ..."). Returns what the command refers to.
    References checkCommand() const;

    // The exit status of the last execute; 0 before any.
    int exitStatus() const { return m_exitStatus; }
    // Captured output of every execute so far (appended, never cleared).
    const SString& getStdOut() const { return m_stdOut; }
    const SString& getStdErr() const { return m_stdErr; }
    const SString& getDescription() const { return m_description; }
    const SString& getCommand() const { return m_command; }
    bool displaysConsole() const { return m_displayConsole; }

    // Replaces one #ENV# or %FUNCTION%(...) macro; other delimiters are left
    // alone. On return `end` is the position just behind the replacement.
    void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const override;

    // Parses "(" "arg" , ... ")" starting at `pos` (just behind a function's
    // closing %), appending the unquoted arguments to `args`; `pos` ends just
    // behind ")" or at SString::npos when the list ran to the end of `text`.
    // Syntax errors go through throwException with "(near character N)".
    void getArguments(const SString& text, unsigned& pos, StringDeque& args) const;

    // jvm's SYSTEM + name + jvm's SYSTEM_SEPARATOR + the jvm-resolved value.
    SString makeSystemProp(const JVMDescriptor* jvm, const SString& name, const SString& value) const;
    // The JVM's own class path entries (its JVM_CLASSPATH).
    SString buildJVMClasspath() const;
    // The jvm-resolved lines of the trusted companion file with `suffix`
    // (see CompanionFile), joined as a class path: data, as they are. %CP%
    // puts it into a command as one shell word.
    SString buildRuntimeClasspath(const JVMDescriptor* jvm, const char* suffix) const;
    // The name=value lines of the trusted ".sp" companion file as system
    // properties, each a token for one shell word, joined with single blanks.
    SString buildRuntimeSystemProps(const JVMDescriptor* jvm) const;
    // The jvm-resolved lines of the trusted ".ja" companion file, each a
    // token for one shell word, joined with single blanks.
    SString buildRuntimeJavaArgs(const JVMDescriptor* jvm) const;
    // With archives allowed: a new temporary directory into which every class
    // path archive of the launcher file is extracted, their paths joined as a
    // class path. Otherwise empty, and nothing is created. (%CP% puts this
    // part of a class path into a command as one shell word.)
    SString buildJARClasspath() const;
    // Appends `entry` to `classpath` after jvm's CLASSPATH_SEPARATOR when the
    // class path is not empty; an empty entry adds nothing.
    void addToClasspath(const JVMDescriptor* jvm, SString& classpath, const SString& entry) const;

    // Logs "Launch command:" and `text`, then throws LauncherException
    // "Launch script error: " + message.
    [[noreturn]] void throwException(const SString& text, const char* message) const;
    [[noreturn]] void throwException(const SString& text, const SString& message) const;

    // The suffixes of the companion files, in the order the class path
    // takes them and then the properties and the Java arguments.
    static const char* const companionSuffixes[5]; // .cp1 .cp .cp2 .sp .ja

    // The path of a companion file: `launcherFile` without its extension,
    // followed by `suffix`; empty without a launcher file.
    static SString companionFileName(const SString& launcherFile, const char* suffix);

    // A token that puts `path` into the command as it is (authors quote it),
    // for `what` ("The Java home ", ...). A path that cannot stand between
    // double quotes fails through throwException with `text`:
    // what + path + " cannot be put into the command: " + the reason + ".".
    SString pathToken(const SString& text, const SString& path, const char* what) const;

protected:
    [[noreturn]] void expansionLimitReached(const SString& text, const SString& message) const override;

private:
    // A tag of the descriptor in effect; empty outside resolve.
    SString jvmTag(const JVMDescriptor* jvm, const char* name) const;
    // `text` with the descriptor's macros expanded; unchanged outside resolve.
    SString jvmResolve(const JVMDescriptor* jvm, const SString& text) const;
    // A function of %NAME%(...): its name, its number of arguments (-1: any),
    // the message for another number, and what it is replaced by.
    struct Function {
        const char* name;
        int arguments;
        const char* countMessage;
        SString (LaunchScript::*call)(const SString& text, const StringDeque& args) const;
        // The argument that names a descriptor tag; -1: none.
        int tagArgument;
    };
    // The function named `name` called with `argumentCount` arguments; an
    // unknown name or another count fails through throwException.
    const Function& function(const SString& text, const SString& name, long argumentCount) const;
    SString replaceFunction(const SString& text, const StringDeque& args) const;
    SString runtimeSystemPropFunction(const SString& text, const StringDeque& args) const;
    SString runtimeJavaArgsFunction(const SString& text, const StringDeque& args) const;
    SString systemPropFunction(const SString& text, const StringDeque& args) const;
    SString classpathFunction(const SString& text, const StringDeque& args) const;
    SString ifExistsFunction(const SString& text, const StringDeque& args) const;
    SString launcherFileFunction(const SString& text, const StringDeque& args) const;
    SString tempDirFunction(const SString& text, const StringDeque& args) const;

    // The macro passes of checkCommand.
    class CommandCheck;

    const EmbeddedFiles& m_launcherFile;
    SString m_command;
    bool m_captureOutput;
    bool m_displayConsole;
    SString m_stdOut;
    SString m_stdErr;
    const JVMDescriptor* m_jvm = nullptr;
    bool m_extractArchives;
    SString m_description;
    int m_exitStatus = 0;
};
