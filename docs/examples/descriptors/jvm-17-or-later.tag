DESC: Java 17 or later
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.specification.version=[17,)
/:
PATH_HINT:
  opt/java-17
/:
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
