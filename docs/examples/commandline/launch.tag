DESC: Greeter
COMMAND: exec "@JVM_HOME@/@JVM_EXE@" %CP%() Greeter
