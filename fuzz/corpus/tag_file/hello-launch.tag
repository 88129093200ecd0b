DESC:  Hello World
DISPLAY_CONSOLE:  1
COMMAND:  exec "@JVM_HOME@/@JVM_EXE@" "%SYSTEMPROP%("hello.launcher.file","%LAUNCHER_FILE%()")" %RUNTIME_JAVAARGS%() %CP%() HelloInstaller
