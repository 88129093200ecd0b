DESC: Any Java, unchecked
JVM_EXE: bin/java
PATH_HINT:
  usr
/:
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
