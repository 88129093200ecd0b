#!/bin/sh
# Stands in for a real JVM installer in the examples: it "installs" the JVM
# in JAVA_HOME by linking its parts into the current directory, which is
# the installation directory the launcher chose. Like a real installer, it
# leaves a JVM descriptor named "jvm" there.
for part in "$JAVA_HOME"/*; do
    ln -s "$part" . || exit 1
done
cat >jvm <<'DESCRIPTOR'
DESC: Bundled Java
JVM_EXE: bin/java
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
DESCRIPTOR
