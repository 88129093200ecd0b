#!/bin/sh
# What an installer author does with an installed toolkit: install the build
# into a new prefix, move the prefix elsewhere, and from a directory outside
# the source and build trees start a new project with the moved mklauncher,
# build it and run it on the machine's JVM.
#
# Usage: toolkit_install.sh BUILD_DIR PLATFORM
# Exit status: 0 when the project runs, 1 when something fails (each failure
# is reported), 77 when the machine has no JDK 17 or later to build it with.

set -u
build=${1:?usage: toolkit_install.sh BUILD_DIR PLATFORM}
platform=${2:?usage: toolkit_install.sh BUILD_DIR PLATFORM}

for tool in javac jar java; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing"
        exit 77
    fi
done
if ! javac --release 17 -version >/dev/null 2>&1; then
    echo "SKIP: javac cannot compile for Java 17"
    exit 77
fi

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
fail() {
    echo "FAIL: $*"
    exit 1
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install"; }

for file in bin/mklauncher \
    "lib/launcher/stubs/$platform/launcher" \
    lib/launcher/verify/JVMVerify.class \
    "lib/launcher/jni/$platform/liblinuxcommands.so" \
    "lib/launcher/jni/$platform/libsolarisfileservice.so" \
    share/man/man1/launcher.1 share/man/man1/mklauncher.1 \
    share/doc/launcher/README.md share/doc/launcher/guide/README.md; do
    [ -f "$prefix/$file" ] || fail "the installation has no $file"
done
[ -x "$prefix/bin/mklauncher" ] && [ -x "$prefix/lib/launcher/stubs/$platform/launcher" ] ||
    fail "mklauncher or the stub is not executable"

# Nothing may point back into the prefix it was installed to, nor into the build.
moved=$scratch/elsewhere/toolkit
mkdir -p "$scratch/elsewhere" "$scratch/work"
mv "$prefix" "$moved" || fail "moving the installation"

cd "$scratch/work" || fail "cd"
"$moved/bin/mklauncher" --targets >targets.out 2>&1 || { cat targets.out; fail "mklauncher --targets"; }
grep -qx "$platform  (this machine)" targets.out || { cat targets.out; fail "--targets does not list $platform"; }

"$moved/bin/mklauncher" --new hello >new.out 2>&1 || { cat new.out; fail "mklauncher --new hello"; }
(cd hello && ./build.sh) >build.out 2>&1 || { cat build.out; fail "hello/build.sh"; }
(cd hello && ./setup.bin -qf:silent "one argument") >run.out 2>&1
status=$?
[ "$status" -eq 0 ] || { cat run.out; fail "hello/setup.bin ended with status $status"; }
grep -qx "Hello from the installer." run.out || { cat run.out; fail "the installer did not run"; }
grep -qx "argument: one argument" run.out || { cat run.out; fail "the argument did not arrive"; }

"$moved/bin/mklauncher" --list hello/setup.bin >list.out 2>&1 || { cat list.out; fail "--list"; }
grep -q "^platform: $platform " list.out || { cat list.out; fail "--list names another platform"; }
grep -q " JVMVerify.class$" list.out || { cat list.out; fail "the verify class was not packed"; }

echo "installed, moved, built a new project and ran it: $(grep '^Running on' run.out)"
exit 0
