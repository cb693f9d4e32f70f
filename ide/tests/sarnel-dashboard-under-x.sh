#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made, waits until its
# frame is shown, takes a picture of the screen (the start page shows in
# the Welcome layout) and ends it.
#   sarnel-dashboard-under-x.sh <sarnel> <picture> [arguments...]
sarnel=$1 picture=$2
shift 2
MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" "$@" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 3
import -window root "$picture"
echo "picture taken"
kill $pid
wait 2>/dev/null
exit 0
