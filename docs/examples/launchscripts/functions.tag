DESC: Greeter
DISPLAY_CONSOLE: 1
COMMAND: exec "@JVM_HOME@/@JVM_EXE@" "%SYSTEMPROP%("demo.launcher","%LAUNCHER_FILE%()")" "%SYSTEMPROP%("demo.temp","%TEMP_DIR%()")" -Ddemo.path=%REPLACE%(",",":","#DEMO_JARS#") %IF_EXISTS%("JVM_OPTIONS","@JVM_OPTIONS@") %CP%("lib/extra.jar") Greeter --classpath
