#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made: the example
# solution in <work>/hello opens, the user clicks the tool bar's search
# field, types the text and Return, takes a picture of the "Search" list
# and picks its first result by keys; Save All then writes the session
# file, kept as session-after-search.kqs, whose open files show what the
# pick opened (session-before-search.kqs, what was open before).  The
# field is the one white box of the tool bars 120 pixels wide or more; the
# list fills the edit area, where a click gives it the keys: Home is its
# first heading, Down the first result below it and Return picks it as a
# double click does.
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
focus
click_white_box "$window" 120 10
sleep 0.5
xdotool type --delay 40 "$text"
xdotool key Return
sleep 2
picture "$shot"
click_at "$window" 33 60
xdotool key Home Down Return
sleep 1
save_all || exit 1
cp "$session" "$work/session-after-search.kqs"
exit_sarnel || exit 1
exit 0
