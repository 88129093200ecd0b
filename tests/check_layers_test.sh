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
    out=$(sh "$checker" "$work/root" 2>&1 </dev/null)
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

# One include planted as line 2 of a file per row:
#   what | file | planted include | exit status | the report's line
while IFS='|' read -r what file include status expected; do
    fresh_copy
    plant "$file" "$include"
    expect "$what" "$status" "$expected"
done <<'EOF'
the JVM search reaching for the launcher's run state|launcher/jvm/jvm_files.cpp|#include "launcher.h"|1|launcher/jvm/jvm_files.cpp:2: includes "launcher.h" from launcher, a folder above launcher/jvm
the launch script reaching back into the JVM code|launcher/launchscript/launch_script.cpp|#include "jvm/jvm_file.h"|1|launcher/launchscript/launch_script.cpp:2: includes "jvm/jvm_file.h" from launcher/jvm, a folder above launcher/launchscript
a test reaching up: tests follow the layers too|launcher/tagfile/tag_file_test.cpp|#include "platform/platform_impl.h"|1|launcher/tagfile/tag_file_test.cpp:2: includes "platform/platform_impl.h" from launcher/platform, a folder above launcher/tagfile
down, but to a folder its line does not name|launcher/instructions/variable_ref.cpp|#include "platform/platform_impl.h"|1|launcher/instructions/variable_ref.cpp:2: includes "platform/platform_impl.h" from launcher/platform, a folder that launcher/instructions may not use (launcher/layers.txt)
the test support folder in production code|launcher/payload/launcher_layout.cpp|#include "testing/temp_dir.h"|1|launcher/payload/launcher_layout.cpp:2: includes "testing/temp_dir.h", test support, into the production code of launcher/payload
a test support header of its own folder in production code|launcher/jvm/jvm_match.cpp|#include "jvm/jvm_test_support.h"|1|launcher/jvm/jvm_match.cpp:2: includes "jvm/jvm_test_support.h", test support, into the production code of launcher/jvm
test support in a test, what it is for|launcher/base/sstring_test.cpp|#include "testing/scoped_env.h"|0|
the packer reaching for the launcher's run instead of the layout code|tools/launcher_packer.cpp|#include "launcher_input_files.h"|1|tools/launcher_packer.cpp:2: includes "launcher_input_files.h" from launcher, a folder above tools
EOF

# A new folder must take its place in the table before its code counts.
fresh_copy
mkdir "$work/root/launcher/extra"
echo '#include "launcher.h"' >"$work/root/launcher/extra/extra.cpp"
expect "a folder the table does not name" 1 \
    'launcher/extra: a folder with sources that launcher/layers.txt does not name'

# A layer that uses one on a line below its own would let the table hold a cycle.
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
