#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made as a user would,
# in two runs over the example solution in <work>/hello:
#  1. open the solution; open main.c, stats.h and stats.c by starting sarnel
#     again with each file (the running one opens them); type into stats.c;
#     Save All (Ctrl+Shift+S); keep the session file as session-1.kqs; exit.
#  2. open the solution again; Save All at once and keep the session file as
#     session-2.kqs (what came back); take a picture; change stats.c outside
#     the IDE and focus the window again (it reloads the unchanged editor);
#     type and Save All; then type again, change the file outside once more,
#     focus the window again (the question is answered No: the edit stays)
#     and Save All; exit.
# Prints "run N status S" for each run.
#   sarnel-session-under-x.sh <sarnel> <work> <picture>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2 shot=$3
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs

# The window loses the focus to the root window and gets it back.
refocus() {
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null
  sleep 0.5
  focus
}

# Run 1.
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$solution" 2>"$work/run1.err"
wait_window
sleep 1
for f in main.c stats.h stats.c; do
  "$sarnel" -disable-launcher "$work/hello/$f" >/dev/null 2>&1
done
sleep 1
focus
xdotool type --delay 20 "/* typed in the IDE */"
save_all || exit 1
cp "$session" "$work/session-1.kqs"
exit_sarnel "run 1" || exit 1

# Run 2: the reload of an unchanged editor is silent, the question about an
# edited one is answered No.
MORVALEN_ANSWER_MESSAGE_BOXES=4 start_sarnel -set-setting "Text Editor/Confirm Modified File Reload=No" \
  "$solution" 2>"$work/run2.err"
wait_window
sleep 1
save_all || exit 1
cp "$session" "$work/session-2.kqs"
picture "$shot"
# Changed outside, while the editor has no changes: reloaded.
echo "/* changed outside */" >> "$work/hello/stats.c"
touch -d "+5 seconds" "$work/hello/stats.c"
refocus
sleep 1
xdotool type --delay 20 "/* after the reload */"
save_all || exit 1
wait_text "$work/hello/stats.c" "after the reload" || exit 1
# Changed outside while the editor has an unsaved edit: asked, and No.
xdotool type --delay 20 "/* unsaved */"
sleep 0.5
echo "/* changed outside again */" >> "$work/hello/stats.c"
touch -d "+10 seconds" "$work/hello/stats.c"
refocus
sleep 1
save_all || exit 1
wait_text "$work/hello/stats.c" "unsaved" || exit 1
exit_sarnel "run 2" || exit 1
exit 0
