#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution
# whose session holds a breakpoint, starts debugging by the Go key (F5: the
# project is built first, the program stops at main), goes on (F5) to the
# session's breakpoint, takes a picture of the Debug layout with its
# debugger windows, stops debugging (Shift+F5) and exits (Alt+F4).
#   sarnel-windows-under-x.sh <sarnel> <solution> <stop log> <picture>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 solution=$2 stops=$3 shot=$4
rm -f "$stops"
MORVALEN_DEBUG_STOP_LOG="$stops" MORVALEN_ANSWER_MESSAGE_BOXES=3 \
  start_sarnel -set-setting "Environment/Build/Build Before Debug=Yes" "$solution"
wait_window
sleep 2
key F5
wait_stops 1 || fail "no stop at main"
sleep 1
key F5
wait_stops 2 || fail "no stop at the session's breakpoint"
sleep 1.5
picture "$shot"
key shift+F5
sleep 1
exit_sarnel || exit 1
exit 0
