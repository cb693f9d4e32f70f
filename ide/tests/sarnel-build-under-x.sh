#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution
# whose main.c has a planted error, builds the active project by its key
# (F7), takes a picture, mends the file, builds again until the executable
# exists, takes a second picture and closes sarnel by its Exit key.
#   sarnel-build-under-x.sh <sarnel> <solution> <main.c> <fixed main.c> <executable> <picture prefix> [title]
. "$(dirname "$0")/sarnel-x-exit.sh"
sarnel=$1 solution=$2 source=$3 fixed=$4 executable=$5 pictures=$6 title=${7:-Sarnel for ARM}
shift 7 2>/dev/null
MORVALEN_ANSWER_MESSAGE_BOXES=1 "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" "$@" "$solution" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 1; }
echo "title: $(xdotool getwindowname "$window")"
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
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" F7
wait_build || { echo "the first build did not end"; kill $pid; exit 1; }
sleep 1
import -window root "${pictures}-failed.png"
[ -f "$executable" ] && echo "built despite the error"
cp "$fixed" "$source"
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" F7
for i in $(seq 1 600); do
  [ -f "$executable" ] && break
  sleep 0.2
done
[ -f "$executable" ] || { echo "the second build made no executable"; kill $pid; exit 1; }
wait_build
sleep 1
import -window root "${pictures}-complete.png"
exit_sarnel || exit 1
exit 0
