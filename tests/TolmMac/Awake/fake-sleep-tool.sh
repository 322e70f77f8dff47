#!/bin/sh
# Stands in for the sleep tool: the setting lives in "state" beside this script, every call is appended
# to "calls".
dir=$(dirname "$0")
echo "$*" >> "$dir/calls"
case "$1" in
-g)
    printf 'System-wide power settings:\n SleepDisabled\t\t%s\n' "$(cat "$dir/state" 2>/dev/null || echo 0)"
    ;;
-a)
    echo "$3" > "$dir/state"
    ;;
sleepnow)
    ;;
*)
    exit 64
    ;;
esac
