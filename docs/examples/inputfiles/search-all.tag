ACTION: SEARCH_ALL
JVM: runtime.tag
LOGFILE: scan.log
