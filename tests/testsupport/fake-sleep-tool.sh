#!/bin/sh
# Plays the sleep tool in tests, keeping its state in files beside itself: "state" holds the setting;
# "fail" makes switching fail, "hang" makes every call hang, "chatty" prints a mebibyte first.
# Shell built-ins only where it can, so that a call stays cheap on a busy machine.
dir=${0%/*}
echo "$*" >> "$dir/calls"
if [ -e "$dir/hang" ]; then
    exec sleep 600
fi
if [ -e "$dir/chatty" ]; then
    head -c 1048576 /dev/zero | tr '\0' 'x'
    echo
fi
case "$1" in
-g)
    state=0
    [ -e "$dir/state" ] && read -r state < "$dir/state"
    printf 'System-wide power settings:\n SleepDisabled\t\t%s\n' "${state:-0}"
    ;;
-a)
    [ -e "$dir/fail" ] && exit 1
    echo "$3" > "$dir/state"
    ;;
sleepnow)
    echo now >> "$dir/slept"
    ;;
*)
    exit 64
    ;;
esac
