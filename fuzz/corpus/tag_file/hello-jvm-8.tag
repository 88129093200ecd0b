DESC:  Java 8
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=1.8
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/java-8-openjdk-amd64/jre
  usr/lib/jvm/java-8-openjdk-amd64
  usr/lib/jvm/temurin-8-jdk-amd64
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
