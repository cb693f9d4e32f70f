#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution,
# starts debugging by the Go key (F5: the project is built first), then
# steps into (F11), over (F10) and out (Shift+F11), waiting for each stop in
# the stop log, takes a picture stopped with the variable windows open,
# restarts (Ctrl+Shift+F5), stops debugging (Shift+F5) and exits (Alt+F4).
#   sarnel-debug-under-x.sh <sarnel> <solution> <stop log> <picture>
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
key F11
wait_stops 2 || fail "no stop after step into"
sleep 0.5
key F10
wait_stops 3 || fail "no stop after step over"
sleep 1
picture "$shot"
key shift+F11
wait_stops 4 || fail "no stop after step out"
sleep 0.5
key F10
wait_stops 5 || fail "no stop after the second step over"
sleep 0.5
key ctrl+shift+F5
wait_stops 6 || fail "no stop after restart"
sleep 0.5
key shift+F5
sleep 1
xdotool getwindowname "$window"
exit_sarnel || exit 1
exit 0
