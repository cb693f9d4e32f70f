#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made, waits until its
# frame is shown, takes a picture of the screen (the start page shows in
# the Welcome layout) and ends it.
#   sarnel-dashboard-under-x.sh <sarnel> <picture> [arguments...]
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 picture=$2
shift 2
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$@"
wait_window
sleep 3
picture "$picture"
echo "picture taken"
kill $pid
wait 2>/dev/null
exit 0
