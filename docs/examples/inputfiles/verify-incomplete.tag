ACTION: VERIFY_JVM
VERIFY_JVM_FILE: ../first/jvm-any.tag
LOGFILE: verify.log
