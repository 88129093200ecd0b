DESC:  Java 17 or later
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.specification.version=[17,)
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/default-java
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
