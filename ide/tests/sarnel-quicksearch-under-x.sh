#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made: the example
# solution in <work>/hello opens, the user clicks the tool bar's search
# field, types the text and Return, takes a picture of the "Search" list
# and double-clicks its first result; Save All then writes the session
# file, kept as session-after-search.kqs, whose open files show what the
# pick opened (session-before-search.kqs, what was open before).  The
# field sits at the right end of the Standard tool bar, left of the
# perspective list; the list's first result is the first row below its
# heading.
#   sarnel-quicksearch-under-x.sh <sarnel> <work> <text> <picture>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2 text=$3 shot=$4
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs

MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$solution" 2>"$work/run.err"
wait_window
# The solution is loaded once Save All writes its session.
sleep 2
save_all || exit 1
cp "$session" "$work/session-before-search.kqs"
eval "$(xdotool getwindowgeometry --shell "$window")"
focus
xdotool mousemove --sync $((X + WIDTH - 308)) $((Y + 35)) click 1
sleep 0.5
xdotool type --delay 40 "$text"
xdotool key Return
sleep 2
picture "$shot"
xdotool mousemove --sync $((X + 126)) $((Y + 147)) click --repeat 2 --delay 80 1
sleep 1
save_all || exit 1
cp "$session" "$work/session-after-search.kqs"
exit_sarnel || exit 1
exit 0
