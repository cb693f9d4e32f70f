#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made, takes a picture
# of the screen once its frame is shown, restores the default window layout
# from its Tools menu (which restarts it; the message boxes are answered Yes
# and OK through the answer seam) and prints the command line of the
# program that the restart started.
#   sarnel-under-x.sh <sarnel> <picture> <marker>
sarnel=$1 picture=$2 marker=$3
MORVALEN_ANSWER_MESSAGE_BOXES=3 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" -D "MARKER=$marker" &
first=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $first; exit 1; }
sleep 2
import -window root "$picture"
echo "first $first"
tr '\0' ' ' < /proc/$first/cmdline; echo
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" alt+t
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
[ -n "$second" ] || { echo "no restarted program"; exit 1; }
echo "second $second"
tr '\0' ' ' < /proc/$second/cmdline; echo
sleep 3
kill $second || { echo "the restarted program ended by itself"; exit 1; }
wait 2>/dev/null
exit 0
