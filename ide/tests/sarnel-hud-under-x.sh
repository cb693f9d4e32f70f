#!/bin/sh
# Two runs of the installed sarnel on the X server xvfb-run made, both with
# the same root user directory.
#   sarnel-hud-under-x.sh <sarnel> <root user dir> drag
#     makes the main window 700 x 650, drags the start page's heading button
#     out of the window and drops it beside it (a new head-up window holds
#     the page), then exits by its key.
#   sarnel-hud-under-x.sh <sarnel> <root user dir> show <picture>
#     starts again, lists the program's visible windows ("window X,Y WxH"),
#     takes a picture with the head-up window raised (no window manager
#     keeps a tool window above its main window here) and exits.
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 root=$2 phase=$3 shot=$4
start_sarnel -rootuserdir "$root"
wait_window
sleep 2
visible() {
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "window $X,$Y ${WIDTH}x$HEIGHT $(xdotool getwindowname "$w")"
  done
}
if [ "$phase" = drag ]; then
  xdotool windowsize --sync "$window" 700 650
  sleep 1
  # The page's heading button sits at the top left of the edit area, framed
  # in the orange of the current page; the drag starts in its middle.
  set -- $(colour_box "$window" "#FB8C3C" 200 400)
  xdotool mousemove $1 $2 mousedown 1
  sleep 0.3
  xdotool mousemove $(($1 + 15)) $(($2 + 6))
  sleep 0.3
  xdotool mousemove 400 200
  sleep 0.3
  xdotool mousemove 715 200
  sleep 0.5
  xdotool mouseup 1
  sleep 1
  visible
else
  visible
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    [ "$w" = "$window" ] || xdotool windowraise "$w"
  done
  sleep 1
  picture "$shot"
fi
exit_sarnel || exit 1
exit 0
