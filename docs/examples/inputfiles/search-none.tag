ACTION: SEARCH
JVM: ../instructions/jvm-acme.tag
