ACTION: RUN_INSTRUCTIONS
INSTRUCTIONS: ../instructions/instructions.tag
LAUNCHSCRIPT: ../instructions/launch.tag
JVM: ../first/jvm-any.tag
UI_TITLE: Greeter (from an input file)
SHOW_PROGRESS: 1
