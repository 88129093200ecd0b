JVM_HOME: /opt/java
JVM_FILE:  "my ""best"" jvm"
INSTRUCTIONS:
FIND_JVM 1 1

/:
