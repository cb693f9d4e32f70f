#!/bin/sh
# Starts the installed sarnel on the X server xvfb-run made with the given
# "Environment/Splash Screen" value and watches the start-up.
#   sarnel-splash-under-x.sh <sarnel> <root user dir> <setting> <picture>
# A top-level window of 642 x 362 (the splash picture in its frame) seen
# mapped before the main window is printed as "splash X,Y"; while it shows
# the program is stopped, the screen taken into <picture> and the program
# let go on, until the picture shows the splash painted ("picture taken
# yes").  Once the main window is up, the program's
# visible windows are listed ("window X,Y WxH name") and it exits by its
# key.
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 root=$2 setting=$3 shot=$4
"$sarnel" -disable-launcher -rootuserdir "$root" -set-setting "Environment/Splash Screen=$setting" &
pid=$!
taken=no seen=
window=
for i in $(seq 1 3000); do
  kill -0 $pid 2>/dev/null || fail "sarnel ended"
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    if [ "${WIDTH}x$HEIGHT" = 642x362 ] && [ "$taken" = no ]; then
      [ "$seen" = "$X,$Y" ] || echo "splash $X,$Y"
      seen="$X,$Y"
      # What the X server shows now, the program standing still; taken
      # again later while the picture's top band is not painted yet.
      kill -STOP $pid
      picture "$shot"
      kill -CONT $pid
      band=$(convert "$shot" -format "%[pixel:p{$((X + 100)),$((Y + 3))}]" info:)
      case "$band" in *58,94,150*) taken=yes ;; esac
    fi
  done
  window=$(xdotool search --onlyvisible --name "Sarnel for ARM" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.02
done
[ -n "$window" ] || fail "no window"
echo "picture taken $taken"
sleep 2
for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  echo "window $X,$Y ${WIDTH}x$HEIGHT $(xdotool getwindowname "$w")"
done
exit_sarnel || exit 1
exit 0
