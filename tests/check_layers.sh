#!/bin/sh
# Checks that the launcher's folders form layers that only look down, as
# launcher/layers.txt orders them: every #include "..." line of a folder
# named there reaches its own folder, a folder its line lets it use, or
# (from test code only) a test support folder. It also checks the table
# itself (a folder may use only layers on the lines above its own) and that
# every folder of launcher/ holding sources has a line.
#
# Test code is every *_test.cpp file, every header whose first line after
# "#pragma once" begins with "// Test support", and all of a test support
# folder. An included file is looked for beside the including file, then
# below launcher/ (the include root), as the compiler does; one found in
# neither is left to the compiler.
#
# Usage: check_layers.sh [SOURCE_ROOT]   (default: the directory above tests/)
# Prints one line per fault, "file:line: what", and exits 1 when there is
# any; needs nothing but sh, find, grep, sed and awk.

set -u
root=${1:-$(dirname "$0")/..}
table=launcher/layers.txt
cd "$root" || exit 2
if [ ! -f "$table" ]; then
    echo "$root/$table: missing" >&2
    exit 2
fi

sources=$(find launcher tools -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
headers=$(echo "$sources" | grep '\.h$')

{
    echo "$sources" | sed 's/^/source|/'
    # The lists split into one word per path: source paths hold no blanks.
    awk 'FNR == 1 { seen = 0 }
         seen || /^#pragma once/ { next }
         { seen = 1; if (/^\/\/ Test support/) print "support|" FILENAME }' $headers /dev/null
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $sources /dev/null |
        sed 's/^\([^:]*\):\([0-9]*\):[^"]*"\([^"]*\)".*/include|\1|\2|\3/'
} | awk -v table="$table" '
    # A folder of the table as a path from the root: "." is launcher itself,
    # the others are relative to launcher/.
    function folderPath(name) {
        if (name == ".") return "launcher"
        return normalize("launcher/" name)
    }
    # The path without "." components and with each ".." taking the
    # component before it.
    function normalize(p,    n, i, part, out, kept) {
        n = split(p, part, "/")
        kept = 0
        for (i = 1; i <= n; ++i) {
            if (part[i] == "." || part[i] == "") continue
            if (part[i] == ".." && kept > 0) { --kept; continue }
            out[++kept] = part[i]
        }
        p = ""
        for (i = 1; i <= kept; ++i) p = p (i > 1 ? "/" : "") out[i]
        return p
    }
    function dirOf(p) { sub(/\/[^\/]*$/, "", p); return p }
    function fault(text) { print text; ++faults }

    BEGIN {
        faults = 0
        while ((getline row < table) > 0) {
            ++number
            if (row ~ /^[ \t]*(#|$)/) continue
            n = split(row, field, /[ \t]+/)
            kind = field[1]; folder = folderPath(field[2])
            if (kind != "layer" && kind != "test-support") {
                fault(sprintf("%s:%d: unknown kind \"%s\"", table, number, kind)); continue
            }
            if (folder in rank) {
                fault(sprintf("%s:%d: %s has a line already", table, number, folder)); continue
            }
            rank[folder] = ++folders
            support[folder] = kind == "test-support"
            for (i = 3; i <= n; ++i) {
                used = folderPath(field[i])
                if (!(used in rank) || support[used])
                    fault(sprintf("%s:%d: %s may use only layers on the lines above it, not %s",
                                  table, number, folder, used))
                uses[folder, used] = 1
            }
        }
        FS = "|"
    }
    $1 == "source" {
        exists[$2] = 1
        if (!(dirOf($2) in rank) && !(dirOf($2) in reported)) {
            reported[dirOf($2)] = 1
            fault(sprintf("%s: a folder with sources that %s does not name", dirOf($2), table))
        }
        next
    }
    $1 == "support" { testSupport[$2] = 1; next }
    $1 == "include" {
        file = $2; line = $3; included = $4; from = dirOf(file)
        if (!(from in rank)) next
        target = normalize(from "/" included)
        if (!(target in exists)) target = normalize("launcher/" included)
        if (!(target in exists)) next
        to = dirOf(target)
        isTest = file ~ /_test\.cpp$/ || file in testSupport || support[from]
        if (!(to in rank))
            fault(sprintf("%s:%s: includes \"%s\" from %s, a folder %s does not name",
                          file, line, included, to, table))
        else if (!isTest && (support[to] || target in testSupport))
            fault(sprintf("%s:%s: includes \"%s\", test support, into the production code of %s",
                          file, line, included, from))
        else if (to == from || support[to] || (from, to) in uses)
            ; # its own folder, test support for test code, or a folder its line names
        else if (rank[to] > rank[from])
            fault(sprintf("%s:%s: includes \"%s\" from %s, a folder above %s", file, line, included, to, from))
        else
            fault(sprintf("%s:%s: includes \"%s\" from %s, a folder that %s may not use (%s)",
                          file, line, included, to, from, table))
    }
    END {
        if (faults > 0) exit 1
        printf "every include of the %d folders of %s points down\n", folders, table
    }'
