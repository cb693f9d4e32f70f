#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a solution,
# opens the help by its key (F1) and takes a picture, then shows the
# source-control log from the Tools menu and exports the build from the
# Build menu by their keys, taking a picture of each, and exits (Alt+F4).
# Started again with the same solution it brings the help browser back
# with the layout: a last picture shows it, and it exits again.
#   sarnel-help-under-x.sh <sarnel> <solution> <picture prefix>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 solution=$2 pictures=$3
start() {
  MORVALEN_ANSWER_MESSAGE_BOXES=4 start_sarnel "$solution"
  wait_window
  sleep 4
}
keys() {
  for k in "$@"; do
    key "$k"
    sleep 0.6
  done
}
start
keys F1
sleep 2
picture "${pictures}-f1.png"
# Tools > Source Control > Show Log (its own letter h).
keys alt+t c h
sleep 2
picture "${pictures}-show-log.png"
# Build > Export Build.
keys alt+b x
sleep 3
picture "${pictures}-export.png"
exit_sarnel || exit 1
start
sleep 2
picture "${pictures}-restarted.png"
exit_sarnel || exit 1
exit 0
