DESC: Any Java, tuned
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.class.version=...
/:
PATH_HINT:
  usr
/:
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
JVM_CLASSPATH: @JVM_HOME@/share/java/demo.jar
JVM_OPTIONS: -Ddemo.tuned=yes
