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
sarnel=$1 work=$2 picture=$3
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs

wait_window() {
  window=""
  for i in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "Sarnel for ARM" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# Waits until a file holds a text.
wait_text() {
  for i in $(seq 1 250); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "no '$2' in $1"
  return 1
}

focus() { xdotool windowfocus --sync "$window" 2>/dev/null; sleep 0.5; }
# The window loses the focus to the root window and gets it back.
refocus() {
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null
  sleep 0.5
  focus
}

stamp() { stat -c '%i %y' "$1" 2>/dev/null; }

# Waits until the file is written again.
wait_written() {
  for i in $(seq 1 250); do
    [ "$(stamp "$1")" != "$2" ] && return 0
    sleep 0.2
  done
  echo "$1 not written"
  return 1
}

save_all() {
  before=$(stamp "$session")
  focus
  xdotool key --clearmodifiers ctrl+shift+s
  wait_written "$session" "$before"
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
  echo "run $1 status $?"
}

# Run 1.
MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" \
  "$solution" 2>"$work/run1.err" &
pid=$!
wait_window || { echo "no window"; kill $pid; exit 1; }
sleep 1
for f in main.c stats.h stats.c; do
  "$sarnel" -disable-launcher "$work/hello/$f" >/dev/null 2>&1
done
sleep 1
focus
xdotool type --delay 20 "/* typed in the IDE */"
save_all || { kill $pid; exit 1; }
cp "$session" "$work/session-1.kqs"
quit 1 || exit 1

# Run 2: the reload of an unchanged editor is silent, the question about an
# edited one is answered No.
MORVALEN_ANSWER_MESSAGE_BOXES=4 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" \
  -set-setting "Text Editor/Confirm Modified File Reload=No" "$solution" 2>"$work/run2.err" &
pid=$!
wait_window || { echo "no window"; kill $pid; exit 1; }
sleep 1
save_all || { kill $pid; exit 1; }
cp "$session" "$work/session-2.kqs"
import -window root "$picture"
# Changed outside, while the editor has no changes: reloaded.
echo "/* changed outside */" >> "$work/hello/stats.c"
touch -d "+5 seconds" "$work/hello/stats.c"
refocus
sleep 1
xdotool type --delay 20 "/* after the reload */"
save_all || { kill $pid; exit 1; }
wait_text "$work/hello/stats.c" "after the reload" || { kill $pid; exit 1; }
# Changed outside while the editor has an unsaved edit: asked, and No.
xdotool type --delay 20 "/* unsaved */"
sleep 0.5
echo "/* changed outside again */" >> "$work/hello/stats.c"
touch -d "+10 seconds" "$work/hello/stats.c"
refocus
sleep 1
save_all || { kill $pid; exit 1; }
wait_text "$work/hello/stats.c" "unsaved" || { kill $pid; exit 1; }
quit 2 || exit 1
exit 0
