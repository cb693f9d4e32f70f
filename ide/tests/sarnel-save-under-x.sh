#!/bin/sh
# Drives the installed sarnel on the X server xvfb-run made as a user would,
# over the example solution in <work>/hello: opens stats.c by starting
# sarnel again with it (the running one opens it), types a comment at its
# top and saves with Ctrl+S; then types a planted error and, without
# saving, builds by F7.  Prints "saved by Ctrl+S" once the file holds the
# comment, "saved before the build" when the build found the error in the
# file, "built despite the error" when the executable appeared, and the
# exit status; takes a picture after each step.
#   sarnel-save-under-x.sh <sarnel> <work> <picture prefix> <executable>
. "$(dirname "$0")/sarnel-x-exit.sh"
sarnel=$1 work=$2 pictures=$3 executable=$4
solution=$work/hello/hello.kqp
source=$work/hello/stats.c

# Waits until a file holds a text.
wait_text() {
  for i in $(seq 1 250); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}
# Waits (at most 120 s) until the title no longer says a build runs, after
# it said so or 10 s passed.
wait_build() {
  for i in $(seq 1 50); do
    xdotool getwindowname "$window" | grep -q "(Building)" && break
    sleep 0.2
  done
  for i in $(seq 1 600); do
    xdotool getwindowname "$window" | grep -q "(Building)" || return 0
    sleep 0.2
  done
  return 1
}
focus() { xdotool windowactivate --sync "$window" 2>/dev/null; xdotool windowfocus --sync "$window" 2>/dev/null; sleep 0.5; }

MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" \
  "$solution" 2>"$work/sarnel.err" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Sarnel for ARM" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
sleep 1
"$sarnel" -disable-launcher "$source" >/dev/null 2>&1
sleep 2
focus
xdotool key --clearmodifiers ctrl+Home
xdotool type --delay 20 "/* saved by Ctrl+S */"
xdotool key --clearmodifiers Return
xdotool key --clearmodifiers ctrl+s
wait_text "$source" "saved by Ctrl+S" && echo "saved by Ctrl+S"
sleep 1
import -window root "${pictures}-saved.png"
focus
xdotool type --delay 20 "int broken = undeclared_name;"
xdotool key --clearmodifiers Return
xdotool key --clearmodifiers F7
wait_build || { echo "the build did not end"; kill $pid; exit 1; }
sleep 1
import -window root "${pictures}-built.png"
grep -q "undeclared_name" "$source" && echo "saved before the build"
[ -f "$executable" ] && echo "built despite the error"
exit_sarnel || exit 1
exit 0
