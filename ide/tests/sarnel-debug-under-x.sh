#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution,
# starts debugging by the Go key (F5: the project is built first), then
# steps into (F11), over (F10) and out (Shift+F11), waiting for each stop in
# the stop log, takes a picture stopped with the variable windows open,
# restarts (Ctrl+Shift+F5), stops debugging (Shift+F5) and exits (Alt+F4).
#   sarnel-debug-under-x.sh <sarnel> <solution> <stop log> <picture>
. "$(dirname "$0")/sarnel-x-exit.sh"
sarnel=$1 solution=$2 stops=$3 picture=$4
rm -f "$stops"
MORVALEN_DEBUG_STOP_LOG="$stops" MORVALEN_ANSWER_MESSAGE_BOXES=3 "$sarnel" -disable-launcher \
  -set-setting "Environment/Splash Screen=0" -set-setting "Environment/Build/Build Before Debug=Yes" "$solution" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
# Waits (at most 120 s) until the stop log has the given number of stops.
wait_stops() {
  for i in $(seq 1 600); do
    [ -f "$stops" ] && [ "$(grep -c '^stop ' "$stops")" -ge "$1" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key --window "$window" "$1"
}
sleep 2
key F5
wait_stops 1 || { echo "no stop at main"; kill $pid; exit 1; }
sleep 1
key F11
wait_stops 2 || { echo "no stop after step into"; kill $pid; exit 1; }
sleep 0.5
key F10
wait_stops 3 || { echo "no stop after step over"; kill $pid; exit 1; }
sleep 1
import -window root "$picture"
key shift+F11
wait_stops 4 || { echo "no stop after step out"; kill $pid; exit 1; }
sleep 0.5
key F10
wait_stops 5 || { echo "no stop after the second step over"; kill $pid; exit 1; }
sleep 0.5
key ctrl+shift+F5
wait_stops 6 || { echo "no stop after restart"; kill $pid; exit 1; }
sleep 0.5
key shift+F5
sleep 1
xdotool getwindowname "$window"
exit_sarnel || exit 1
exit 0
