DESC:  Java 17
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=17
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/java-17-openjdk-amd64
  usr/lib/jvm/temurin-17-jdk-amd64
  usr/lib/jvm/java-17-openjdk-arm64
  usr/lib/jvm/temurin-17-jdk-arm64
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
