DESC: Example runtime
   JVM_EXE:    bin/java
NOTE: a "quoted" word keeps its quotes
TITLE: "  padded, with ""quotes""  " and this text is dropped
EMPTY: ""
PATH: C:/Program Files/Java
LIST:
  first value
  ""

  "  second value, padded  "
  third: not a tag
/:
DESC: The second DESC replaces the first
GONE: 1
GONE:
/:
ONE:
  only value
/:
