#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution
# whose main.c has a planted error, builds the active project by its key
# (F7), takes a picture, mends the file, builds again until the executable
# exists, takes a second picture and closes sarnel by its Exit key.
#   sarnel-build-under-x.sh <sarnel> <solution> <main.c> <fixed main.c> <executable> <picture prefix> [title]
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 solution=$2 source=$3 fixed=$4 executable=$5 pictures=$6 title=${7:-Sarnel for ARM}
shift 7 2>/dev/null
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$@" "$solution"
wait_window "$title"
echo "title: $(xdotool getwindowname "$window")"
sleep 1
key F7
wait_build || fail "the first build did not end"
sleep 1
picture "${pictures}-failed.png"
[ -f "$executable" ] && echo "built despite the error"
cp "$fixed" "$source"
key F7
for i in $(seq 1 600); do
  [ -f "$executable" ] && break
  sleep 0.2
done
[ -f "$executable" ] || fail "the second build made no executable"
wait_build
sleep 1
picture "${pictures}-complete.png"
exit_sarnel || exit 1
exit 0
