/*
 * Turns a COMMAND text into the command a launch script runs, in three macro passes: #NAME#
 * environment variables, %NAME%(...) functions, then @TAG@ descriptor tags, before
 * CommandWords::toCommand gives the final command. resolve puts the descriptor into m_jvm for its
 * length, and the functions read tags through it; execute resolves, appends caller arguments and
 * runs the result in the launcher file's directory. checkCommand repeats the passes through
 * CommandCheck, which removes each macro and only collects the names it refers to. Companion files
 * beside the launcher file feed the class path, system properties and Java arguments; every error
 * logs the command and throws LauncherException.
 */
#include "launchscript/launch_script.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/launcher_exception.h"
#include "base/text_helpers.h"
#include "launchscript/command_words.h"
#include "launchscript/companion_file.h"
#include "launchscript/jvm_descriptor.h"
#include "log/log.h"
#include "payload/embedded_files.h"
#include "payload/extraction_check.h"
#include "payload/file_index_entry.h"
#include "platform/platform_impl.h"
#include "tagfile/tag_file.h"

namespace {

// Puts the descriptor in effect for the length of one resolve, also when it fails.
class JVMInEffect {
public:
    JVMInEffect(const JVMDescriptor*& slot, const JVMDescriptor& jvm) : m_slot(slot) { m_slot = &jvm; }
    // Clearing the slot in the destructor, which also runs when resolve throws, leaves m_jvm null
    // between resolves, so jvmTag then gives empty values.
    ~JVMInEffect() { m_slot = nullptr; }
    JVMInEffect(const JVMInEffect&) = delete;
    JVMInEffect& operator=(const JVMInEffect&) = delete;

private:
    const JVMDescriptor*& m_slot;
};

// The descriptor's @TAG@ macros, except that the paths the launcher itself
// wrote into the descriptor (the Java home and the descriptor's own file)
// go in as tokens: a home holding "@" or "%" must reach the command as it is,
// not as macro text for this or a later pass.
class DescriptorMacros : public MacroHandler {
public:
    DescriptorMacros(const LaunchScript& script, const JVMDescriptor& jvm) : m_script(script), m_jvm(jvm) {}

    // Example: in "x @JVM_HOME@ y" with start 2 and end 11, the copy "@JVM_HOME@" is resolved with
    // end 9, so the descriptor's trailing-backslash rule applies; pathToken then rejects a path
    // that cannot sit in double quotes, and end ends up just past the token.
    void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const override {
        SString name(text, start + 1, end - start - 1);
        const char* what = name == "JVM_HOME" ? "The Java home " : name == "JVM_FILE" ? "The JVM file " : nullptr;
        if (!what) {
            m_jvm.processMacro(text, delimiter, start, end);
            return;
        }
        // The descriptor's own rules give the value (a home keeps no trailing backslash).
        SString value(text, start, end - start + 1);
        unsigned valueEnd = end - start;
        m_jvm.processMacro(value, delimiter, 0, valueEnd);
        SString token = m_script.pathToken(text, value, what);
        text.replace(start, end - start + 1, token);
        end = start + token.length();
    }

protected:
    [[noreturn]] void expansionLimitReached(const SString& text, const SString& message) const override {
        m_script.throwException(text, message);
    }

private:
    const LaunchScript& m_script;
    const JVMDescriptor& m_jvm;
};

// Shows the text as it would be run, control characters escaped; throwException logs it before
// every error.
void logCommand(const SString& text) {
    Log::write("Launch command:", LOG_INFO);
    Log::write(escapeControlChars(CommandWords::toCommand(text)), LOG_INFO);
}

// Whose companion files count besides root's: the launcher file's owner.
// Without a launcher file, only root's.
uid_t launcherOwner(const SString& launcherFile) {
    struct stat st;
    // A failed stat gives 0, so trustedOwner then accepts root's files only.
    if (::stat(launcherFile.c_str(), &st) != 0)
        return 0;
    return st.st_uid;
}

// The lines of the trusted companion file of `launcher` with `suffix`.
std::vector<SString> readCompanionLines(const EmbeddedFiles& launcher, const char* suffix) {
    const SString launcherFile = launcher.getLauncherFileName();
    SString path = LaunchScript::companionFileName(launcherFile, suffix);
    // No launcher file gives no name, and so no lines.
    if (path.empty())
        return std::vector<SString>();
    return CompanionFile::readLines(path, launcherOwner(launcherFile));
}

// Words joined with single blanks; empty words leave no blank.
void appendWord(SString& words, const SString& word) {
    // Example: "" then "a" gives "a", then "" leaves "a", then "b" gives "a b".
    if (word.empty())
        return;
    if (!words.empty())
        words += ' ';
    words += word;
}

} // namespace

const char* const LaunchScript::commandTag = "COMMAND";
const char* const LaunchScript::displayConsoleTag = "DISPLAY_CONSOLE";
const char* const LaunchScript::descriptionTag = "DESC";
const char* const LaunchScript::companionSuffixes[5] = {".cp1", ".cp", ".cp2", ".sp", ".ja"};

// DISPLAY_CONSOLE defaults to false and archives are always extracted; only the first values of
// COMMAND and DESC are used.
LaunchScript::LaunchScript(const TagFile& tagFile, bool captureOutput, const EmbeddedFiles& launcherFile)
    : m_launcherFile(launcherFile),
      m_command(tagFile.getTagValue(commandTag, 0)),
      m_captureOutput(captureOutput),
      m_displayConsole(tagFile.getBoolTagValue(displayConsoleTag, false)),
      m_extractArchives(true),
      m_description(tagFile.getTagValue(descriptionTag, 0)) {}

LaunchScript::LaunchScript(const SString& command, bool captureOutput, bool extractArchives,
                           const EmbeddedFiles& launcherFile)
    : m_launcherFile(launcherFile), m_command(command), m_captureOutput(captureOutput), m_displayConsole(false),
      m_extractArchives(extractArchives) {}

SString LaunchScript::resolve(const JVMDescriptor& jvm) {
    JVMInEffect inEffect(m_jvm, jvm);
    // The # pass runs first, so function arguments already hold the values of environment
    // variables when the % pass parses them.
    SString text = MacroHandler::resolve(m_command, '#');
    text = MacroHandler::resolve(text, '%');
    // Last, so that tag references inside function results are filled in too.
    text = jvmResolve(&jvm, text);
    // Only now, with every pass done, do the launcher's own words come in.
    return CommandWords::toCommand(text);
}

int LaunchScript::execute(const JVMDescriptor& jvm, const StringDeque* args, bool showConsole) {
    // The working directory is the launcher file's path up to its last platform separator, empty
    // when it has none; caller arguments are double-quoted and appended after resolve, so they
    // never go through the macro passes.
    SString command = resolve(jvm);
    SString directory = m_launcherFile.getLauncherFileName();
    unsigned separator = directory.rfind(PlatformImpl::getPathSeparator());
    directory = separator == SString::npos ? SString() : directory.substr(0, separator);
    if (args) {
        for (const SString& arg : *args) {
            command += ' ';
            command += CommandWords::doubleQuoted(arg);
        }
    }
    Log::write("Executing launch script command: " + escapeControlChars(command) + " in working directory " +
                   escapeControlChars(directory),
               LOG_INFO);
    bool console = m_displayConsole || showConsole;
    // A console wins over capture: output is captured and logged only when no console is shown.
    bool capture = !console && m_captureOutput;
    m_exitStatus = PlatformImpl::executeProcess(command, directory, console, capture, &m_stdOut, &m_stdErr);
    if (capture) {
        Log::write("Output from the launch script execution", LOG_INFO);
        Log::write("StdOut:", LOG_INFO);
        Log::write(m_stdOut, LOG_INFO);
        Log::write("ErrOut:", LOG_INFO);
        Log::write(m_stdErr, LOG_INFO);
    }
    return m_exitStatus;
}

// The passes of resolve with every macro replaced by nothing: functions are
// parsed and looked up as in a run but not called, and the names of
// environment variables and descriptor tags are collected.
class LaunchScript::CommandCheck : public MacroHandler {
public:
    CommandCheck(const LaunchScript& script, References& references) : m_script(script), m_references(references) {}

    // Each macro is erased, so nothing a run would insert is scanned again; a # or @ name is
    // recorded, and a function is parsed and looked up, which throws on a bad name or argument
    // count. Erasing runs from start to stop, past a function's argument list; other delimiters
    // leave text and end as they are.
    void processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const override {
        SString name(text, start + 1, end - start - 1);
        unsigned stop = end + 1;
        if (delimiter == '#') {
            m_references.environment.push_back(name);
        } else if (delimiter == '@') {
            m_references.descriptorTags.push_back(name);
        } else if (delimiter == '%') {
            StringDeque args;
            m_script.getArguments(text, stop, args);
            const Function& function = m_script.function(text, name, args.size());
            // Only IF_EXISTS has a tag argument (index 0): its first argument is a tag name and is
            // recorded as one.
            if (function.tagArgument >= 0)
                m_references.descriptorTags.push_back(args.at(function.tagArgument));
            // A run resolves the descriptor's tags in the arguments too.
            for (const SString& arg : args)
                resolve(arg, '@');
            if (stop == SString::npos)
                stop = text.length();
        } else {
            return;
        }
        text.erase(start, stop - start);
        end = start;
    }

protected:
    [[noreturn]] void expansionLimitReached(const SString& text, const SString& message) const override {
        m_script.throwException(text, message);
    }

private:
    const LaunchScript& m_script;
    References& m_references;
};

LaunchScript::References LaunchScript::checkCommand() const {
    References references;
    CommandCheck check(*this, references);
    SString text = check.resolve(m_command, '#');
    text = check.resolve(text, '%');
    // Since every macro is erased, this pass records only @TAG@ names written in the command
    // itself; those inside function arguments were recorded in the % pass.
    check.resolve(text, '@');
    return references;
}

void LaunchScript::processMacro(SString& text, char delimiter, unsigned start, unsigned& end) const {
    if (delimiter == '#') {
        // Example: #HOME# becomes the value of HOME, and end moves to the character just after
        // that value.
        SString value = PlatformImpl::getEnvironmentVariable(SString(text, start + 1, end - start - 1));
        text.replace(start, end - start + 1, value);
        end = start + value.length();
    } else if (delimiter == '%') {
        SString name(text, start + 1, end - start - 1);
        unsigned pos = end + 1;
        StringDeque args;
        // getArguments moves pos just past the closing parenthesis, so the replacement covers the
        // name and its whole argument list.
        getArguments(text, pos, args);
        // function() throws on an unknown name or a wrong argument count; otherwise its member
        // function is called on this script.
        SString value = (this->*function(text, name, args.size()).call)(text, args);
        unsigned stop = pos == SString::npos ? text.length() : pos;
        text.replace(start, stop - start, value);
        end = start + value.length();
    }
}

const LaunchScript::Function& LaunchScript::function(const SString& text, const SString& name,
                                                     long argumentCount) const {
    // Each row: the name, the argument count (-1 for any), the message when the count differs, the
    // member function, and the index of the argument that names a descriptor tag (-1 for none).
    // Example: SYSTEMPROP with one argument throws "SYSTEMPROP function requires 2 arguments."
    static const Function functions[] = {
        {"REPLACE", 3, "REPLACE function requires 3 arguments.", &LaunchScript::replaceFunction, -1},
        {"RUNTIME_SYSTEMPROP", 0, "RUNTIME_SYSTEMPROP function takes no arguments.",
         &LaunchScript::runtimeSystemPropFunction, -1},
        {"RUNTIME_JAVAARGS", 0, "RUNTIME_JAVAARGS function takes no arguments.",
         &LaunchScript::runtimeJavaArgsFunction, -1},
        {"SYSTEMPROP", 2, "SYSTEMPROP function requires 2 arguments.", &LaunchScript::systemPropFunction, -1},
        {"CP", -1, nullptr, &LaunchScript::classpathFunction, -1},
        {"IF_EXISTS", 2, "IF_EXISTS function requires 2 arguments.", &LaunchScript::ifExistsFunction, 0},
        {"LAUNCHER_FILE", 0, "LAUNCHER_FILE function takes 0 arguments.", &LaunchScript::launcherFileFunction, -1},
        {"TEMP_DIR", 0, "TEMP_DIR function takes 0 arguments.", &LaunchScript::tempDirFunction, -1},
    };
    for (const Function& candidate : functions) {
        if (name != candidate.name)
            continue;
        if (candidate.arguments >= 0 && argumentCount != candidate.arguments)
            throwException(text, candidate.countMessage);
        return candidate;
    }
    throwException(text, "Invalid function name (" + name + ").");
}

SString LaunchScript::replaceFunction(const SString&, const StringDeque& args) const {
    // The third argument is the text worked on and is used as it is; only the search and
    // replacement texts get their @TAG@ macros resolved.
    SString result = args.at(2);
    SString search = jvmResolve(m_jvm, args.at(0));
    SString replacement = jvmResolve(m_jvm, args.at(1));
    // An empty search text matches everywhere and would never finish.
    if (search.empty())
        return result;
    unsigned q = result.find(search);
    while (q != SString::npos) {
        result.replace(q, search.length(), replacement);
        // Searching resumes after the inserted text, so a replacement holding the search text is
        // not replaced again. Example: "a-b-c" with "-" and "--" finds 1, then 4, then nothing,
        // giving "a--b--c".
        q = result.find(search, q + replacement.length());
    }
    return result;
}

SString LaunchScript::runtimeSystemPropFunction(const SString&, const StringDeque&) const {
    return buildRuntimeSystemProps(m_jvm);
}

SString LaunchScript::runtimeJavaArgsFunction(const SString&, const StringDeque&) const {
    return buildRuntimeJavaArgs(m_jvm);
}

SString LaunchScript::systemPropFunction(const SString&, const StringDeque& args) const {
    return makeSystemProp(m_jvm, args.at(0), args.at(1));
}

SString LaunchScript::ifExistsFunction(const SString&, const StringDeque& args) const {
    // The first argument is taken as a tag name without macro resolution; a tag with an empty
    // value counts as absent.
    if (jvmTag(m_jvm, args.at(0).c_str()).empty())
        return SString();
    return jvmResolve(m_jvm, args.at(1));
}

// Authors put these paths between their own double quotes, so they go in
// as they are, once checked that nothing in them ends the quotes or expands.
SString LaunchScript::launcherFileFunction(const SString& text, const StringDeque&) const {
    // A failing check throws, naming the launcher file in the message.
    return pathToken(text, m_launcherFile.getLauncherFileName(), "The launcher file ");
}

SString LaunchScript::tempDirFunction(const SString& text, const StringDeque&) const {
    // No trailing backslash to drop: a directory holding one is never taken.
    return pathToken(text, PlatformImpl::getSystemTempDirectory(), "The temporary directory ");
}

SString LaunchScript::classpathFunction(const SString&, const StringDeque& args) const {
    const JVMDescriptor* jvm = m_jvm;
    // Only the exact value "1" selects the environment variable.
    bool useEnvironment = jvmTag(jvm, "USE_CP_ENV_VAR") == "1";
    // The pieces that are data (companion file entries, extracted archives)
    // go into a command line as one shell word each: glued to the others by
    // the separator, the class path stays one word whatever they hold. The
    // environment takes them as they are.
    auto addData = [&](SString& classpath, const SString& entries) {
        if (entries.empty())
            return;
        addToClasspath(jvm, classpath,
                       useEnvironment ? entries : CommandWords::token(entries, CommandWords::SHELL_WORD));
    };
    // The class path is built in this order: .cp1 entries, JVM_CLASSPATH, .cp entries, the
    // function's arguments, extracted archives, .cp2 entries, joined by CLASSPATH_SEPARATOR.
    // Example: CLASSPATH "-cp ", separator ":", JVM_CLASSPATH "x.jar", one argument "y.jar" and no
    // companion files or archives give "-cp x.jar:y.jar".
    SString cp;
    addData(cp, buildRuntimeClasspath(jvm, ".cp1"));
    addToClasspath(jvm, cp, buildJVMClasspath());
    addData(cp, buildRuntimeClasspath(jvm, ".cp"));
    for (const SString& arg : args) {
        SString entry(arg);
        if (useEnvironment) {
            // Quotes that protect blanks on a command line would end up
            // inside the variable's value.
            if (!entry.empty() && entry[0] == '"')
                entry.erase(0, 1);
            if (!entry.empty() && entry[entry.length() - 1] == '"')
                entry.erase(entry.length() - 1);
            // Example: the argument "a b.jar" with its quotes loses both and goes on to toData as
            // a b.jar.
            entry = CommandWords::toData(entry);
        }
        addToClasspath(jvm, cp, entry);
    }
    addData(cp, buildJARClasspath());
    addData(cp, buildRuntimeClasspath(jvm, ".cp2"));
    if (useEnvironment) {
        SString variable = jvmTag(jvm, "CP_ENV_VAR");
        // Without CP_ENV_VAR only an error is logged; the function yields nothing in either case,
        // so the command gets no class path text.
        if (variable.empty()) {
            Log::write(
                "If USE_CP_ENV_VAR is set to 1 in the jvm file, then the jvm file should also define CP_ENV_VAR.",
                LOG_ERROR);
        } else {
            PlatformImpl::setEnvironmentVariable(variable, cp);
            Log::write("Set env var " + escapeControlChars(variable) + " to " + escapeControlChars(cp) + "\n",
                       LOG_INFO);
        }
        return SString();
    }
    // An empty class path leaves out the CLASSPATH tag's text too.
    if (cp.empty())
        return SString();
    return jvmTag(jvm, "CLASSPATH") + cp;
}

// Parses "(", zero or more double-quoted arguments separated by commas, then ")", skipping
// whitespace between them; pos enters just after the function name's closing delimiter and leaves
// just past ")". A comma before ")" is accepted, so ("a",) gives one argument.
void LaunchScript::getArguments(const SString& text, unsigned& pos, StringDeque& args) const {
    enum State { BEFORE_LIST, ARGUMENT, AFTER_ARGUMENT };
    State state = BEFORE_LIST;
    unsigned lastGood = pos;
    unsigned length = text.length();
    while (pos < length) {
        while (pos < length && isWhitespace(text[pos]))
            ++pos;
        bool atEnd = pos >= length;
        char c = atEnd ? '\0' : text[pos];
        const char* error = nullptr;
        bool done = false;
        switch (state) {
        case BEFORE_LIST:
            if (!atEnd && c == '(') {
                ++pos;
                state = ARGUMENT;
            } else {
                error = "Expected left parenthesis.";
            }
            break;
        case ARGUMENT:
            if (!atEnd && c == '"') {
                ++pos;
                // pos is already past the opening quote when parseStringArgument takes over.
                args.push_back(parseStringArgument(text, pos, true));
                state = AFTER_ARGUMENT;
            } else if (!atEnd && c == ')') {
                ++pos;
                done = true;
            } else {
                error = "Expected string arg.";
            }
            break;
        case AFTER_ARGUMENT:
            if (!atEnd && c == ',') {
                ++pos;
                state = ARGUMENT;
            } else if (!atEnd && c == ')') {
                ++pos;
                done = true;
            } else {
                error = "Expected right parenthesis.";
            }
            break;
        }
        if (error)
            throwException(text, SString(error) + " (near character " + convertToString(lastGood) + ")");
        lastGood = pos;
        if (done)
            return;
    }
}

SString LaunchScript::makeSystemProp(const JVMDescriptor* jvm, const SString& name, const SString& value) const {
    // Example: SYSTEM "-D" and SYSTEM_SEPARATOR "=" turn name a and value b into -Da=b; only the
    // value gets its @TAG@ macros resolved.
    return jvmTag(jvm, "SYSTEM") + name + jvmTag(jvm, "SYSTEM_SEPARATOR") + jvmResolve(jvm, value);
}

SString LaunchScript::buildJVMClasspath() const { return jvmTag(m_jvm, "JVM_CLASSPATH"); }

SString LaunchScript::buildRuntimeClasspath(const JVMDescriptor* jvm, const char* suffix) const {
    SString cp;
    for (const SString& line : readCompanionLines(m_launcherFile, suffix))
        addToClasspath(jvm, cp, CommandWords::toData(jvmResolve(jvm, line)));
    return cp;
}

SString LaunchScript::buildRuntimeSystemProps(const JVMDescriptor* jvm) const {
    SString props;
    for (const SString& line : readCompanionLines(m_launcherFile, ".sp")) {
        // Only the first '=' splits, so "a=b=c" gives name a and value b=c; lines without '=' are
        // skipped.
        unsigned equals = line.find('=');
        if (equals == SString::npos)
            continue;
        SString prop = makeSystemProp(jvm, line.substr(0, equals), line.substr(equals + 1));
        if (!prop.empty())
            appendWord(props, CommandWords::token(prop, CommandWords::SHELL_WORD));
    }
    return props;
}

SString LaunchScript::buildRuntimeJavaArgs(const JVMDescriptor* jvm) const {
    SString javaArgs;
    for (const SString& line : readCompanionLines(m_launcherFile, ".ja")) {
        SString arg = jvmResolve(jvm, line);
        // Lines that resolve to nothing are dropped; the others go in as one shell word each,
        // joined by single blanks.
        if (!arg.empty())
            appendWord(javaArgs, CommandWords::token(arg, CommandWords::SHELL_WORD));
    }
    return javaArgs;
}

SString LaunchScript::buildJARClasspath() const {
    SString cp;
    // With extraction off, as the second constructor can choose, no archive is extracted.
    if (!m_extractArchives)
        return cp;
    // One temporary directory is made for all class path entries; each entry extracted there adds
    // the path extract returns, in the launcher's file order.
    SString directory =
        ExtractionCheck::makeTempDirectoryFor(ExtractionCheck::entriesOfType(m_launcherFile, FILE_TYPE_CLASSPATH));
    for (long i = 0; i < m_launcherFile.getFileCount(); ++i) {
        const FileIndexEntry* entry = m_launcherFile.getFileAt(i);
        if (entry && entry->getFileType() == FILE_TYPE_CLASSPATH)
            addToClasspath(m_jvm, cp, entry->extract(directory));
    }
    return cp;
}

void LaunchScript::addToClasspath(const JVMDescriptor* jvm, SString& classpath, const SString& entry) const {
    // Empty entries are skipped and the separator goes only between entries; without a descriptor
    // it is empty, so entries run together.
    if (entry.empty())
        return;
    if (!classpath.empty())
        classpath += jvmTag(jvm, "CLASSPATH_SEPARATOR");
    classpath += entry;
}

void LaunchScript::throwException(const SString& text, const char* message) const {
    throwException(text, SString(message));
}

void LaunchScript::throwException(const SString& text, const SString& message) const {
    logCommand(text);
    // Every launch script error logs the command first, then throws with the prefix "Launch script
    // error: ".
    throw LauncherException("Launch script error: " + message);
}

void LaunchScript::expansionLimitReached(const SString& text, const SString& message) const {
    throwException(text, message);
}

SString LaunchScript::companionFileName(const SString& launcherFile, const char* suffix) {
    SString base = launcherFile;
    // Without a launcher file there is nothing for companion files to lie beside.
    if (base.empty())
        return base;
    unsigned dot = base.rfind('.');
    unsigned separator = base.find_last_of("/\\");
    if (dot != SString::npos && (separator == SString::npos || dot > separator))
        base.erase(dot);
    return base + suffix;
}

SString LaunchScript::jvmTag(const JVMDescriptor* jvm, const char* name) const {
    // Without a descriptor every tag reads as empty.
    return jvm ? jvm->getTagValue(name) : SString();
}

SString LaunchScript::jvmResolve(const JVMDescriptor* jvm, const SString& text) const {
    if (!jvm)
        return text;
    // The Java home and JVM file go through DescriptorMacros as path tokens; all other tags take
    // the descriptor's own replacement.
    return DescriptorMacros(*this, *jvm).resolve(text, '@');
}

SString LaunchScript::pathToken(const SString& text, const SString& path, const char* what) const {
    // The message reads as `what`, the path, " cannot be put into the command: " and the
    // platform's reason.
    if (!PlatformImpl::isSafeInDoubleQuotes(path))
        throwException(text, what + path + " cannot be put into the command: " +
                                 PlatformImpl::unsafeInDoubleQuotesReason() + ".");
    return CommandWords::token(path, CommandWords::AS_IS);
}
