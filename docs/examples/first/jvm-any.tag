DESC: Any Java
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.class.version=...
/:
PATH_HINT:
  usr
  usr/lib/jvm/default-java
/:
SEARCH_ALL: 1
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
