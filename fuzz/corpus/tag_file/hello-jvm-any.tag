DESC:  Java 8 or later
JVM_EXE:  bin/java
JVM_PROPERTIES:
  java.class.version=...
  java.vendor=...
/:
PATH_HINT:
  usr/lib/jvm/default-java
  usr
/:
CLASSPATH:  "-classpath "
CLASSPATH_SEPARATOR:  :
SYSTEM:  -D
SYSTEM_SEPARATOR:  =
SEARCH_ALL:  1
