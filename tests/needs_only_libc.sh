#!/bin/sh
# needs_only_libc.sh READELF FILE...
# A launcher file and the JNI libraries travel to machines with nothing but
# glibc: each FILE may need the C library (and its loader), no other shared
# library.
readelf=$1
shift
status=0
for file in "$@"; do
  [ -f "$file" ] || { echo "$file: missing"; status=1; continue; }
  needed=$("$readelf" -d "$file" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' |
           grep -v -e '^libc\.so\.6$' -e '^ld-linux' -e '^ld64\.so')
  if [ -n "$needed" ]; then
    echo "$file: unexpected shared libraries: $needed"
    status=1
  else
    echo "$file: only libc"
  fi
done
exit $status
