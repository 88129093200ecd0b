#!/bin/sh
# Holds the author's guide (docs/) to what the programs really do:
#
#  - every code block of the guide whose info string names a file
#    ("```text file=examples/first/launch.tag") is that file of docs/ byte
#    for byte, and every file under docs/examples/ is shown somewhere;
#  - every row of a table that follows <!-- check: instructions-errors -->
#    or <!-- check: launch-script-errors --> makes the launcher print the
#    message the row shows;
#  - every session docs/examples/*/*.session (commands after "$ ", each
#    followed by what it prints) runs in a fresh copy of its example
#    directory and prints what the session shows, once the parts that
#    differ between machines and runs are replaced by the placeholders the
#    guide explains: <dir>, <tmp>, <java home>, qfjXXXXXX and a line "..."
#    for a progress bar.
#
# Usage: docs_examples.sh DOCS_DIR LAUNCHER MKLAUNCHER VERIFY_CLASS GREETER_JAR
# (GREETER_JAR: docs/examples/installer/Greeter.java compiled into a jar)
# Exit status: 0 when everything matches, 1 when something does not (each
# difference is reported), 77 when the machine has no JVM to run them on.

set -u

if [ $# -ne 5 ]; then
    echo "usage: $0 DOCS_DIR LAUNCHER MKLAUNCHER VERIFY_CLASS GREETER_JAR" >&2
    exit 2
fi
docs=$1
launcher=$2
mklauncher=$3
verify_class=$4
greeter_jar=$5
guide=$docs/guide
examples=$docs/examples

umask 022
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- One run at a time ------------------------------------------------------
# The scan session walks the whole disk for the private runtimes it plants:
# another run's runtimes must not be there, nor those of a run that was
# killed before it could remove its directory.
lock=/tmp/docs-examples.lock
[ -e "$lock" ] || : >"$lock"
exec 9<"$lock"
flock 9
for stale in /tmp/docs-examples.*; do
    [ -d "$stale" ] && rm -rf "$stale"
done

scratch=$(mktemp -d /tmp/docs-examples.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM

# --- A real JVM ---------------------------------------------------------------
java_home=
for dir in /usr/lib/jvm/*; do
    if [ -d "$dir" ] && [ ! -L "$dir" ] && "$dir/bin/java" -version >/dev/null 2>&1; then
        java_home=$dir
        break
    fi
done
if [ -z "$java_home" ] || ! /usr/bin/java -version >/dev/null 2>&1; then
    echo "SKIP: the examples need a JVM below /usr/lib/jvm and a working /usr/bin/java"
    exit 77
fi

# --- What every example directory is given ---------------------------------
tools=$scratch/tools
mkdir -p "$tools/bin"
ln -s "$mklauncher" "$tools/bin/mklauncher"
cp "$verify_class" "$tools/JVMVerify.class" || exit 1
cp "$greeter_jar" "$tools/greeter.jar" || exit 1

# Copies every example (without the sessions) below $1 and puts the bare
# launcher, the verify class and the example installer into the directory
# of example $2, where its sessions run: they reach the files of other
# examples as ../<example>/<file>.
prepare() {
    mkdir -p "$1"
    cp -R "$examples/." "$1"
    find "$1" -name '*.session' -exec rm {} +
    ln -s "$launcher" "$1/$2/launcher"
    cp "$tools/JVMVerify.class" "$tools/greeter.jar" "$1/$2/"
}

# Runs a command with the environment every example gets: English texts,
# its own temporary directory ($1), the JVM in JAVA_HOME, mklauncher on the
# PATH. Output to standard output is line buffered, as on a terminal, so
# that it keeps its order with standard error.
run_example() {
    tmp=$1
    shift
    env -i PATH="$tools/bin:/usr/local/bin:/usr/bin:/bin" HOME="$scratch" LANG=C \
        TMPDIR="$tmp" JAVA_HOME="$java_home" stdbuf -oL "$@"
}

# A path as a sed pattern.
pattern() {
    printf '%s\n' "$1" | sed 's/[].[*^$\/]/\\&/g'
}

# Replaces what differs between machines and runs by the guide's placeholders.
normalize() {
    sed -e "s/$(pattern "$2")/<tmp>/g" \
        -e "s/$(pattern "$1")/<dir>/g" \
        -e "s/$(pattern "$java_home")/<java home>/g" \
        -e 's/qfj[A-Za-z0-9]\{6\}/qfjXXXXXX/g' \
        -e 's/^\.\.*/.../'
}

# --- Code blocks that are files ---------------------------------------------
blocks=$scratch/blocks
mkdir -p "$blocks"
for md in "$guide"/*.md; do
    awk -v dir="$blocks" -v base="$(basename "$md")" '
        /^```/ {
            if (!open) {
                open = 1
                name = ""
                if (match($0, /file=[^ ]+/)) {
                    name = substr($0, RSTART + 5, RLENGTH - 5)
                    out = dir "/" base "-" FNR
                    printf "" > out
                    print out, name, base ":" FNR >> (dir "/index")
                }
            } else {
                open = 0
                if (name != "") close(out)
            }
            next
        }
        open && name != "" { print > out }
    ' "$md"
done
shown=$scratch/shown
: >"$shown"
if [ -f "$blocks/index" ]; then
    while read -r block name where; do
        echo "$name" >>"$shown"
        if [ ! -f "$docs/$name" ]; then
            fail "$where shows $name, which is not a file of docs/"
        elif ! cmp -s "$block" "$docs/$name"; then
            fail "$where differs from $name:"
            diff -u "$docs/$name" "$block" | sed 's/^/    /'
        fi
    done <"$blocks/index"
fi
(cd "$docs" && find examples -type f | sort) | while read -r name; do
    grep -qxF "$name" "$shown" || echo "$name"
done >"$scratch/unshown"
while read -r name; do
    fail "docs/$name is not shown in the guide"
done <"$scratch/unshown"

# --- Tables of error messages ------------------------------------------------
# Each row becomes a directory with its code lines (lines), its message
# (message) and where it stands (where).
rows=$scratch/rows
mkdir -p "$rows"
for md in "$guide"/*.md; do
    awk -v dir="$rows" -v base="$(basename "$md")" '
        function spans(cell, file,    n) {
            n = 0
            while (match(cell, /`[^`]*`/)) {
                print substr(cell, RSTART + 1, RLENGTH - 2) > file
                cell = substr(cell, RSTART + RLENGTH)
                n++
            }
            close(file)
            return n
        }
        /^<!-- check: [a-z-]+ -->$/ {
            kind = $0
            sub(/^<!-- check: /, "", kind)
            sub(/ -->$/, "", kind)
            state = 1
            next
        }
        state == 1 && /^\|/ { state = 2; next }          # header
        state == 2 && /^\|/ { state = 3; next }          # separator
        state == 3 && /^\|/ {
            row = dir "/" kind "-" base "-" FNR
            system("mkdir -p \"" row "\"")
            split($0, cell, "|")
            if (spans(cell[2], row "/lines") < 1 || spans(cell[3], row "/message") != 1)
                print "malformed" > (row "/malformed")
            print base ":" FNR > (row "/where")
            print kind > (row "/kind")
            close(row "/where")
            close(row "/kind")
            next
        }
        state == 3 { state = 0 }
    ' FS='|' "$md"
done

prepare "$scratch/table" first
table=$scratch/table/first
mkdir -p "$table/tmp"
(cd "$table" && "$mklauncher" -o setup.bin --launcher launcher instructions=instructions.tag \
    launchscript=launch.tag jvm=jvm-any.tag classpath=greeter.jar verifyclass=JVMVerify.class) ||
    fail "the first example does not pack"

checked_rows=0
for row in "$rows"/*; do
    [ -d "$row" ] || continue
    where=$(cat "$row/where")
    if [ -f "$row/malformed" ]; then
        fail "$where: the row needs its code and exactly one message, each in backquotes"
        continue
    fi
    kind=$(cat "$row/kind")
    script=$table/script.tag
    {
        echo "ACTION: RUN_INSTRUCTIONS"
        echo "INSTRUCTIONS: script.tag"
    } >"$table/input.tag"
    case $kind in
    instructions-errors)
        { echo "INSTRUCTIONS:"; cat "$row/lines"; echo "/:"; } >"$script"
        ;;
    launch-script-errors)
        { echo "INSTRUCTIONS:"; echo "  ILAUNCH 2 0"; echo "/:"; } >"$script"
        { echo "DESC: Greeter"; printf 'COMMAND: '; cat "$row/lines"; } >"$table/row-launch.tag"
        echo "LAUNCHSCRIPT: row-launch.tag" >>"$table/input.tag"
        ;;
    *)
        fail "$where: no such check: $kind"
        continue
        ;;
    esac
    (cd "$table" && run_example "$table/tmp" ./setup.bin -qf:in input.tag) >"$row/actual" 2>&1
    status=$?
    if ! cmp -s "$row/message" "$row/actual" || [ $status -ne 1 ]; then
        fail "$where: expected exit status 1 and the message"
        sed 's/^/    expected: /' "$row/message"
        echo "    got (exit status $status):"
        sed 's/^/    /' "$row/actual"
    fi
    checked_rows=$((checked_rows + 1))
done

# --- Sessions -----------------------------------------------------------------
# A session becomes a shell script that prints each command the way the
# session shows it, then runs it with standard error joined to standard
# output. A command goes on in the lines after one that ends in a backslash
# and in lines that begin with "> ". The exit status of each command is
# kept for the next one, so that "echo $?" reports the command before it.
to_script() {
    awk '
        function emit() {
            if (!pending) return
            n++
            printf "cat <<'"'"'@@COMMAND_%d@@'"'"'\n%s\n@@COMMAND_%d@@\n", n, shown, n
            printf "__ret $__st; { %s\n} 2>&1\n__st=$?\n", body
            pending = 0
        }
        BEGIN { print "__ret() { return $1; }"; print "__st=0" }
        pending && last ~ /\\$/ { shown = shown "\n" $0; body = body "\n" $0; last = $0; next }
        pending && /^> / { shown = shown "\n" $0; body = body "\n" substr($0, 3); last = $0; next }
        /^\$ / { emit(); pending = 1; shown = $0; body = substr($0, 3); last = $0; next }
        { emit() }
        END { emit() }
    ' "$1"
}

sessions=0
for session in "$examples"/*/*.session; do
    [ -f "$session" ] || continue
    example=$(basename "$(dirname "$session")")
    name=$example-$(basename "$session" .session)
    root=$scratch/run/$name
    tmp=$scratch/tmp/$name
    prepare "$root" "$example"
    mkdir -p "$tmp"
    to_script "$session" >"$scratch/$name.sh"
    (cd "$root/$example" && run_example "$tmp" /bin/sh "$scratch/$name.sh") >"$scratch/$name.out" 2>&1
    normalize "$root/$example" "$tmp" <"$scratch/$name.out" >"$scratch/$name.actual"
    if ! cmp -s "$session" "$scratch/$name.actual"; then
        fail "docs/examples/$example/$(basename "$session") prints something else:"
        diff -u "$session" "$scratch/$name.actual" | sed 's/^/    /'
    fi
    # Whatever a session planted (the scan session's runtimes) goes with it.
    rm -rf "$root" "$tmp"
    sessions=$((sessions + 1))
done

if [ "$sessions" -eq 0 ] || [ "$checked_rows" -eq 0 ]; then
    fail "no sessions or no table rows found below $docs"
fi
if [ "$failures" -ne 0 ]; then
    echo "$failures difference(s) between the guide and the programs"
    exit 1
fi
echo "the guide matches the programs (JVM: $java_home)"
exit 0
