DESC: "Java 17
JVM_EXE: bin/java
