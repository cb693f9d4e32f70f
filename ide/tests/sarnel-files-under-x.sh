#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution
# and a file to edit on its command line, waits for its window, takes a
# picture of the screen and exits (Alt+F4); the session file it leaves
# names the editors that were open.
#   sarnel-files-under-x.sh <sarnel> <picture> <solution> <file>...
. "$(dirname "$0")/sarnel-x-exit.sh"
sarnel=$1 picture=$2
shift 2
MORVALEN_ANSWER_MESSAGE_BOXES=4 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" "$@" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 4
xdotool getwindowname "$window" | sed 's/^/title /'
import -window root "$picture"
exit_sarnel || exit 1
exit 0
