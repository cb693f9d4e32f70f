#!/bin/sh
# Starts the installed sarnel with a solution file on its command line on
# the X server xvfb-run made, waits for its window, takes a picture of the
# screen, closes sarnel by its Exit key and prints how it ended.
#   sarnel-solution-under-x.sh <sarnel> <solution> <picture>
sarnel=$1 solution=$2 picture=$3
MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -permit-multiple-tolm-instances \
  -set-setting "Environment/Splash Screen=0" "$solution" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
import -window root "$picture"
for i in $(seq 1 150); do
  if [ $((i % 25)) -eq 1 ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key --window "$window" alt+F4
  fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
if kill -0 $pid 2>/dev/null; then
  echo "still running after Exit"
  kill $pid
  exit 1
fi
wait $pid
echo "status $?"
exit 0
