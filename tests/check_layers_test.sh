#!/bin/sh
# Runs the layer checker on a copy of the sources, unchanged and then with
# one fault planted per case, and expects it to pass the copy, to fail each
# planted fault, and to name the file, the line and the folders in the
# fault's report.
#
# Usage: check_layers_test.sh CHECK_LAYERS_SH SOURCE_ROOT

set -u
if [ $# -ne 2 ]; then
    echo "usage: $0 CHECK_LAYERS_SH SOURCE_ROOT" >&2
    exit 2
fi
checker=$1
source_root=$2
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

# A fresh copy of the sources the checker reads.
fresh_copy() {
    rm -rf "$work/root"
    mkdir -p "$work/root"
    cp -R "$source_root/launcher" "$source_root/tools" "$work/root/"
}

# Puts `text` as line 2 of `file` in the copy.
plant() {
    sed "1a\\
$2" "$work/root/$1" >"$work/planted" && cat "$work/planted" >"$work/root/$1"
}

# Runs the checker on the copy and expects `status` and, when `expected` is
# given, that exact line among its output.
expect() {
    what=$1 status=$2 expected=$3
    out=$(sh "$checker" "$work/root" 2>&1)
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL: $what: exit status $got, expected $status; output:"
        echo "$out"
        failures=$((failures + 1))
    elif [ -n "$expected" ] && ! printf '%s\n' "$out" | grep -qxF "$expected"; then
        echo "FAIL: $what: no line \"$expected\"; output:"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

fresh_copy
expect "the sources as they are" 0 ""

# An upward include: the JVM search reaching for the launcher's run state.
fresh_copy
plant launcher/jvm/jvm_files.cpp '#include "launcher.h"'
expect "an include of the launcher itself from jvm/" 1 \
    'launcher/jvm/jvm_files.cpp:2: includes "launcher.h" from launcher, a folder above launcher/jvm'

# Upward between two folders below the launcher: the launch script reaching
# back into the JVM code.
fresh_copy
plant launcher/launchscript/launch_script.cpp '#include "jvm/jvm_file.h"'
expect "an include of jvm/ from launchscript/" 1 \
    'launcher/launchscript/launch_script.cpp:2: includes "jvm/jvm_file.h" from launcher/jvm, a folder above launcher/launchscript'

# Upward from a test: tests follow the layers too.
fresh_copy
plant launcher/tagfile/tag_file_test.cpp '#include "platform/platform_impl.h"'
expect "an include of platform/ from a test of tagfile/" 1 \
    'launcher/tagfile/tag_file_test.cpp:2: includes "platform/platform_impl.h" from launcher/platform, a folder above launcher/tagfile'

# Down, but to a folder that its line does not name.
fresh_copy
plant launcher/instructions/variable_ref.cpp '#include "platform/platform_impl.h"'
expect "an include of a lower folder its line does not name" 1 \
    'launcher/instructions/variable_ref.cpp:2: includes "platform/platform_impl.h" from launcher/platform, a folder that launcher/instructions may not use (launcher/layers.txt)'

# Test support in production code, from the test support folder and from a
# header of the folder itself.
fresh_copy
plant launcher/payload/launcher_layout.cpp '#include "testing/temp_dir.h"'
plant launcher/jvm/jvm_match.cpp '#include "jvm/jvm_test_support.h"'
expect "test support in production code" 1 \
    'launcher/payload/launcher_layout.cpp:2: includes "testing/temp_dir.h", test support, into the production code of launcher/payload'
expect "a test support header in production code" 1 \
    'launcher/jvm/jvm_match.cpp:2: includes "jvm/jvm_test_support.h", test support, into the production code of launcher/jvm'

# Test support in a test is what it is for.
fresh_copy
plant launcher/base/sstring_test.cpp '#include "testing/scoped_env.h"'
expect "test support in a test" 0 ""

# The packer's tools use the layout code, never the launcher's run.
fresh_copy
plant tools/launcher_packer.cpp '#include "launcher_input_files.h"'
expect "an include of the launcher itself from tools/" 1 \
    'tools/launcher_packer.cpp:2: includes "launcher_input_files.h" from launcher, a folder above tools'

# A new folder must take its place in the table before its code counts.
fresh_copy
mkdir "$work/root/launcher/extra"
echo '#include "launcher.h"' >"$work/root/launcher/extra/extra.cpp"
expect "a folder the table does not name" 1 \
    'launcher/extra: a folder with sources that launcher/layers.txt does not name'

# A table in which a layer uses one on a line below its own would allow a cycle.
fresh_copy
table=$work/root/launcher/layers.txt
line=$(grep -n '^layer[[:space:]]*log[[:space:]]' "$table" | cut -d: -f1)
sed 's/^\(layer[[:space:]]*log[[:space:]].*\)$/\1 tagfile/' "$table" >"$work/planted" && cat "$work/planted" >"$table"
expect "a layer that uses one above it in the table" 1 \
    "launcher/layers.txt:$line: launcher/log may use only layers on the lines above it, not launcher/tagfile"

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
