#!/bin/sh
# Starts the installed sarnel with a solution file on its command line on
# the X server xvfb-run made, waits for its window, takes a picture of the
# screen, closes sarnel by its Exit key and prints how it ended.
#   sarnel-solution-under-x.sh <sarnel> <solution> <picture>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 solution=$2 shot=$3
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel -permit-multiple-tolm-instances "$solution"
wait_window
sleep 2
picture "$shot"
exit_sarnel || exit 1
exit 0
