#!/bin/sh
# machines_posix_only.sh NM LAUNCHER
# The LAUNCHER_PORTABLE launcher calls none of the Linux-only functions that
# the Linux build reads directories, recognises file systems and copies files
# with, and never names /proc/self.
nm=$1
launcher=$2
status=0
linux_only='copy_file_range sendfile sendfile64 statfs fstatfs statfs64 fstatfs64 getdents getdents64'
imported=$("$nm" -D --undefined-only "$launcher" | awk '{ sub(/@.*/, "", $2); print $2 }') || exit 1
for call in $linux_only; do
  if printf '%s\n' "$imported" | grep -qx "$call"; then
    echo "$launcher calls $call"
    status=1
  fi
done
if grep -q '/proc/self' "$launcher"; then
  echo "$launcher names /proc/self"
  status=1
fi
[ $status = 0 ] && echo "$launcher: none of $linux_only, no /proc/self"
exit $status
