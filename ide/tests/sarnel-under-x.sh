#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made, takes a picture
# of the screen once its frame is shown, restores the default window layout
# from its Tools menu (which restarts it; the message boxes are answered Yes
# and OK through the answer seam) and prints the command line of the
# program that the restart started.
#   sarnel-under-x.sh <sarnel> <picture> <marker>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 shot=$2 marker=$3
MORVALEN_ANSWER_MESSAGE_BOXES=3 start_sarnel -D "MARKER=$marker"
first=$pid
wait_window
sleep 2
picture "$shot"
echo "first $first"
tr '\0' ' ' < /proc/$first/cmdline; echo
key alt+t
sleep 1
xdotool key w
# The first program ends; the one it started carries the same words.
for i in $(seq 1 100); do
  kill -0 $first 2>/dev/null || break
  sleep 0.2
done
second=""
for i in $(seq 1 100); do
  second=$(pgrep -f "MARKER=$marker" | grep -v "^$first\$" | head -n 1)
  [ -n "$second" ] && break
  sleep 0.2
done
[ -n "$second" ] || fail "no restarted program"
pid=$second
echo "second $second"
tr '\0' ' ' < /proc/$second/cmdline; echo
sleep 3
kill $second || fail "the restarted program ended by itself"
pid=
wait 2>/dev/null
exit 0
