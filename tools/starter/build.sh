#!/bin/sh
# Builds setup.bin in this directory: compiles Installer.java into
# installer.jar and packs it with the instructions, the launch script and
# the JVM descriptor. mklauncher adds the launcher stub for this machine and
# the verify class. Run ./setup.bin afterwards to try it.
#
# MKLAUNCHER names the mklauncher to use; by default the one that made this
# project, else the one on the PATH.
set -eu
cd "$(dirname "$0")"

mklauncher=${MKLAUNCHER:-@MKLAUNCHER@}
if [ ! -x "$mklauncher" ]; then
    mklauncher=mklauncher
fi
for tool in javac jar; do
    if ! command -v "$tool" >/dev/null; then
        echo "build.sh: $tool is missing: install a JDK 17 or later" >&2
        exit 1
    fi
done

rm -rf classes
mkdir classes
javac --release 17 -d classes Installer.java
jar cf installer.jar -C classes .
"$mklauncher" -o setup.bin instructions=instructions.tag launchscript=launch.tag jvm=jvm.tag \
    classpath=installer.jar
echo "build.sh: wrote setup.bin; run it with ./setup.bin"
