DESC:  Java 21
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=21
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/java-21-openjdk-amd64
  usr/lib/jvm/temurin-21-jdk-amd64
  usr/lib/jvm/java-21-openjdk-arm64
  usr/lib/jvm/temurin-21-jdk-arm64
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
