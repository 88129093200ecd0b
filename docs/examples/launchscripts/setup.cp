@JVM_HOME@/share/java/tools.jar
a folder with blanks/$name.jar
