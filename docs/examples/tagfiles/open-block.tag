DESC: Java 17
PATH_HINT:
  usr/lib/jvm/java-17-openjdk-amd64
  opt/java-17
JVM_EXE: bin/java
