DESC: Acme private runtime
JVM_EXE: acme-jre/bin/java
JVM_PROPERTIES:
  java.class.version=...
/:
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
