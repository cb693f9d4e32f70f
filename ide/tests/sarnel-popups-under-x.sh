#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made: it opens the
# example solution in <work>/hello and debugio_main.c in it; Alt and a
# middle click in the editor open the method popup, "main" and Return go
# to main; Shift and a middle click open the include popup, "stats" and
# Return open stats.h.  After each step Save All writes the session file,
# kept as session-method.kqs and session-include.kqs.  Waits are for
# conditions (the session file written, the popup's window shown).
#   sarnel-popups-under-x.sh <sarnel> <work> <picture>
sarnel=$1 work=$2 picture=$3
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs

stamp() { stat -c '%i %y' "$1" 2>/dev/null; }
focus() { xdotool windowactivate --sync "$window" 2>/dev/null; xdotool windowfocus --sync "$window" 2>/dev/null; }
# Save All, then wait until the session file is written again.
save_all() {
  before=$(stamp "$session")
  focus
  xdotool key --clearmodifiers ctrl+shift+s
  for i in $(seq 1 250); do
    [ "$(stamp "$session")" != "$before" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  echo "session not written"
  return 1
}
# Waits for the popup window of that name.
wait_popup() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
  echo "no popup '$1'"
  return 1
}
quit() {
  for i in $(seq 1 150); do
    if [ $((i % 25)) -eq 1 ]; then
      focus
      xdotool key --clearmodifiers alt+F4
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 $pid 2>/dev/null; then
    echo "still running after Exit"
    kill $pid
    return 1
  fi
  wait $pid
  echo "status $?"
}

MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" \
  -set-setting "Environment/Project Explorer/Alt+Middle Click Action=Go To Method" \
  -set-setting "Environment/Project Explorer/Shift+Middle Click Action=Go To Include" \
  "$solution" 2>"$work/run.err" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
# The running sarnel opens the file; Save All until the session lists it.
"$sarnel" -disable-launcher "$work/hello/debugio_main.c" >/dev/null 2>&1
opened=""
for i in $(seq 1 20); do
  save_all || { kill $pid; exit 1; }
  grep -q 'debugio_main.c' "$session" && { opened=1; break; }
done
[ -n "$opened" ] || { echo "the file did not open"; kill $pid; exit 1; }
# The editor fills the middle of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 3))
focus
xdotool mousemove --sync $x $y click 1
xdotool keydown alt click 2 keyup alt
wait_popup "Search Methods" || { kill $pid; exit 1; }
xdotool type --delay 30 main
import -window root "$picture"
xdotool key Return
save_all || { kill $pid; exit 1; }
cp "$session" "$work/session-method.kqs"
focus
xdotool mousemove --sync $x $y
xdotool keydown shift click 2 keyup shift
wait_popup "Search Includes" || { kill $pid; exit 1; }
xdotool type --delay 30 stats
xdotool key Return
save_all || { kill $pid; exit 1; }
cp "$session" "$work/session-include.kqs"
quit || exit 1
exit 0
