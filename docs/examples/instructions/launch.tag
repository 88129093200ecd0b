DESC: Greeter
DISPLAY_CONSOLE: 1
COMMAND: exec "@JVM_HOME@/@JVM_EXE@" "%SYSTEMPROP%("demo.jvm","@DESC@")" %CP%() Greeter
