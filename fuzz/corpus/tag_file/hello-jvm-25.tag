DESC:  Java 25
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=25
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/java-25-openjdk-amd64
  usr/lib/jvm/temurin-25-jdk-amd64
  usr/lib/jvm/java-25-openjdk-arm64
  usr/lib/jvm/temurin-25-jdk-arm64
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
