#!/bin/sh
# Starts the installed sarnel with a solution file on its command line on
# the X server xvfb-run made, waits for its window, takes a picture of the
# screen, closes sarnel by its Exit key and prints how it ended.
#   sarnel-solution-under-x.sh <sarnel> <solution> <picture>
. "$(dirname "$0")/sarnel-x-exit.sh"
sarnel=$1 solution=$2 picture=$3
MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -permit-multiple-tolm-instances \
  -set-setting "Environment/Splash Screen=0" "$solution" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
import -window root "$picture"
exit_sarnel || exit 1
exit 0
