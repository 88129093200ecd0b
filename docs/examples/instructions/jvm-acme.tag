DESC: Acme Java 17
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.specification.version=17
  java.vendor=Acme...
/:
PATH_HINT:
  opt/acme/java-17
  usr/lib/jvm/acme-17
/:
SEARCH_INSTALLED: 0
CLASSPATH: "-classpath "
CLASSPATH_SEPARATOR: :
SYSTEM: -D
SYSTEM_SEPARATOR: =
