ACTION: INSTALL_JVM
INSTALL_JVM_EXE: ../../instructions/install-jvm.sh
INSTALL_JVM_DEST: jdk
