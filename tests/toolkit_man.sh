#!/bin/sh
# The man pages render with groff's man macros and every warning enabled,
# without a single warning, and say what they are about.
#
# Usage: toolkit_man.sh MAN_DIR
# Exit status: 0 when both render cleanly, 1 when not, 77 without groff
# (the deps step of the Makefile installs groff-base).

set -u
dir=${1:?usage: toolkit_man.sh MAN_DIR}
if ! command -v groff >/dev/null; then
    echo "SKIP: groff is not installed (apt-get install groff-base)"
    exit 77
fi
failures=0
for page in launcher.1 mklauncher.1; do
    warnings=$(groff -ww -man -Tutf8 "$dir/$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: $warnings"
        failures=$((failures + 1))
    fi
    name=${page%.1}
    if ! groff -man -Tutf8 "$dir/$page" 2>/dev/null | sed 's/.\x08//g' | grep -q "^ *$name  *- "; then
        echo "FAIL: $page: no NAME line for $name"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "both man pages render without warnings"
[ "$failures" -eq 0 ]
