#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution,
# starts debugging by the Go key (F5: the project is built first, the
# program stops at main) and, in the Debug layout, brings the windows of
# the right-hand group to the front one after another through View > Debug
# Windows (Watch 1, Locals, Globals, Watch 1 again), taking a picture after
# each (tabs-1.png ... tabs-4.png in <pictures>); then stops debugging
# (Shift+F5) and exits (Alt+F4).
#   sarnel-dock-tabs-under-x.sh <sarnel> <solution> <stop log> <pictures>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 solution=$2 stops=$3 pictures=$4
rm -f "$stops"
MORVALEN_DEBUG_STOP_LOG="$stops" MORVALEN_ANSWER_MESSAGE_BOXES=3 \
  start_sarnel -set-setting "Environment/Build/Build Before Debug=Yes" "$solution"
wait_window
# View > Debug Windows > the window of that mnemonic (a mnemonic that two
# items share takes Return after it).
show() {
  key alt+v
  sleep 0.5
  xdotool key d
  sleep 0.5
  xdotool key "$@"
  sleep 1.5
}
sleep 2
key F5
wait_stops 1 || fail "no stop at main"
sleep 1.5
show 1 Return
picture "$pictures/tabs-1.png"
show l
picture "$pictures/tabs-2.png"
show g
picture "$pictures/tabs-3.png"
show 1 Return
picture "$pictures/tabs-4.png"
key shift+F5
sleep 1
exit_sarnel || exit 1
exit 0
