DESC: The system's Java
JVM_EXE: bin/java
JVM_HOME: /usr
JVM_PROPERTIES:
  java.class.version=...
/:
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
