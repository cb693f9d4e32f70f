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
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2 pictures=$3 executable=$4
solution=$work/hello/hello.kqp
source=$work/hello/stats.c

MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$solution" 2>"$work/sarnel.err"
wait_window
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
picture "${pictures}-saved.png"
focus
xdotool type --delay 20 "int broken = undeclared_name;"
xdotool key --clearmodifiers Return
xdotool key --clearmodifiers F7
wait_build || fail "the build did not end"
sleep 1
picture "${pictures}-built.png"
grep -q "undeclared_name" "$source" && echo "saved before the build"
[ -f "$executable" ] && echo "built despite the error"
exit_sarnel || exit 1
exit 0
