#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made: it opens the
# example solution in <work>/hello and debugio_main.c in it; Alt and a
# middle click in the editor open the method popup, "main" and Return go
# to main; Shift and a middle click open the include popup, "stats" and
# Return open stats.h.  After each step Save All writes the session file,
# kept as session-method.kqs and session-include.kqs.  Waits are for
# conditions (the session file written, the popup's window shown).
#   sarnel-popups-under-x.sh <sarnel> <work> <picture>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2 shot=$3
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs

# Waits for the popup window of that name.
wait_popup() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
  echo "no popup '$1'"
  return 1
}

MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel \
  -set-setting "Environment/Project Explorer/Alt+Middle Click Action=Go To Method" \
  -set-setting "Environment/Project Explorer/Shift+Middle Click Action=Go To Include" \
  "$solution" 2>"$work/run.err"
wait_window
# The running sarnel opens the file; Save All until the session lists it.
"$sarnel" -disable-launcher "$work/hello/debugio_main.c" >/dev/null 2>&1
opened=""
for i in $(seq 1 20); do
  save_all || exit 1
  grep -q 'debugio_main.c' "$session" && { opened=1; break; }
done
[ -n "$opened" ] || fail "the file did not open"
# The editor fills the middle of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 3))
focus
xdotool mousemove --sync $x $y click 1
xdotool keydown alt click 2 keyup alt
wait_popup "Search Methods" || exit 1
xdotool type --delay 30 main
picture "$shot"
xdotool key Return
save_all || exit 1
cp "$session" "$work/session-method.kqs"
focus
xdotool mousemove --sync $x $y
xdotool keydown shift click 2 keyup shift
wait_popup "Search Includes" || exit 1
xdotool type --delay 30 stats
xdotool key Return
save_all || exit 1
cp "$session" "$work/session-include.kqs"
exit_sarnel || exit 1
exit 0
