DESC:  Java 11
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=11
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/java-11-openjdk-amd64
  usr/lib/jvm/temurin-11-jdk-amd64
  usr/lib/jvm/java-11-openjdk-arm64
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
