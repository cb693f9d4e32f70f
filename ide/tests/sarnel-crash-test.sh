#!/bin/sh
# Starts a sarnel with "-enable-crash-test" on the X server xvfb-run made,
# chooses the first entry of its first menu (the description the test
# wrote puts the crash-test command there) and prints the program's exit
# status.
#   sarnel-crash-test.sh <sarnel>
sarnel=$1
"$sarnel" -disable-launcher -enable-crash-test -set-setting "Environment/Splash Screen=0" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid $pid --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" alt+c
sleep 1
xdotool key Return
for i in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
if kill -0 $pid 2>/dev/null; then
  echo "still running"
  kill $pid
  exit 1
fi
wait $pid
echo "status $?"
exit 0
