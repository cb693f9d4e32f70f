#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with a script
# file on its command line.  The script waits (the window keeps running),
# opens the View menu by a key, takes a picture of the screen, closes the
# menu and ends itself with an error, which is reported and answered
# through the answer seam.  This script then closes sarnel by its Exit key
# and prints how it ended.
#   sarnel-script-under-x.sh <sarnel> <picture> <work directory>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 shot=$2 work=$3
# The picture's path is one word of MVSys.run's command line in double
# quotes (it may hold blanks).
cat > "$work/drive.js" <<END
Tolm.Delay(1500);
MVSys.writeStringToFile("$work/started.txt", "running");
MVSys.run("xdotool key --clearmodifiers alt+v", true);
Tolm.Delay(1000);
MVSys.run("import -window root \"$shot\"", true);
MVSys.run("xdotool key Escape", true);
Tolm.Delay(300);
MVSys.writeStringToFile("$work/done.txt", "done");
Tolm.SetError("drive script finished");
END
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$work/drive.js"
wait_window
for i in $(seq 1 300); do
  [ -f "$work/done.txt" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
[ -f "$work/started.txt" ] || fail "the script did not run"
[ -f "$work/done.txt" ] || fail "the script did not finish"
sleep 1
exit_sarnel || exit 1
exit 0
