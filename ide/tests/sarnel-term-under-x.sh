#!/bin/sh
# Ends the installed sarnel by SIGTERM on the X server xvfb-run made, while
# the example solution in <work>/hello is open with an unsaved edit in
# stats.c: the edit is typed, SIGTERM sent, and the program given at most
# 20 s to end (a hang guard; it is killed after that).  Prints "ended
# status S" or "still running after SIGTERM".
#   sarnel-term-under-x.sh <sarnel> <work>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$work/hello/hello.kqp" 2>"$work/run.err"
wait_window
sleep 1
"$sarnel" -disable-launcher "$work/hello/stats.c" >/dev/null 2>&1
sleep 1
focus
xdotool type --delay 20 "/* not saved */"
sleep 1
kill -TERM $pid
for i in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
if kill -0 $pid 2>/dev/null; then
  echo "still running after SIGTERM"
  kill -KILL $pid
  exit 1
fi
wait $pid
status=$?
pid=
echo "ended status $status"
exit 0
