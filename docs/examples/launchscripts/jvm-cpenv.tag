DESC: Any Java, class path in CLASSPATH
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.class.version=...
/:
PATH_HINT:
  usr
/:
USE_CP_ENV_VAR: 1
CP_ENV_VAR: CLASSPATH
SYSTEM: -D
SYSTEM_SEPARATOR: =
