#!/bin/sh
# Runs an installer data file under the X display of xvfb-run as a user
# runs it, and types the keys of one run:
#   drive-installer.sh <program> <state dir> <picture prefix> <wait> <keys> [arguments...]
# <wait> is "exists:<path>", "gone:<path>" or "again:<path>" (gone, then
# there again): the condition that says the run has ended (the record
# written, the installation gone, or the record moved aside and written
# anew); or "kill:<path>" or "term:<path>": once <path> exists the program
# is sent SIGKILL or SIGTERM in the middle of its run, and its end is
# waited for.  The keys
# are typed once the wizard shows; Enter then ends the complete page.  The
# program's exit status goes to <state dir>/status, that of a second start
# made while the first runs to <state dir>/second.
set -u
program=$1 state=$2 picture=$3 wait=$4 keys=$5
shift 5
export HOME="$state/home" XDG_DATA_HOME="$state/home/data" XDG_CONFIG_HOME="$state/home/config"
export XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A question nobody expects is answered No and shows in the log.
export MORVALEN_ANSWER_MESSAGE_BOXES=16
rm -f "$state/status" "$state/second"

"$program" "$@" > "$state/installer.log" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Morvalen for ARM 3.7 Setup" 2>/dev/null | head -1)
if [ -z "$window" ]; then
  echo "the wizard never showed" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
# A second start hands over to the first and ends.
timeout 60 "$program" "$@" > "$state/second.log" 2>&1
echo $? > "$state/second"

xdotool windowfocus --sync "$window"
# The window may be mapped before it is first drawn: the first picture once
# the screen is no longer all black.
for _ in $(seq 1 100); do
  [ "$(import -window root -colorspace gray -format '%[fx:mean>0]' info: 2>/dev/null)" = 1 ] && break
  sleep 0.05
done
import -window root "$picture-first.png"
# One key at a time, each once the screen shows what the one before did.
screen() { import -window root png:- 2>/dev/null | md5sum; }
for key in $keys; do
  before=$(screen)
  xdotool key "$key"
  for _ in $(seq 1 300); do
    [ "$(screen)" != "$before" ] && break
    sleep 0.1
  done
done

kind=${wait%%:*} path=${wait#*:}
case $kind in
kill|term)
  for _ in $(seq 1 6000); do
    [ -e "$path" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  reached=1
  [ -e "$path" ] || { reached=; echo "the run never wrote $path" >&2; }
  if [ "$kind" = kill ]; then kill -KILL "$pid"; else kill -TERM "$pid"; fi
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the installer did not end on SIG$(echo $kind | tr a-z A-Z)" >&2
    kill -KILL "$pid"
  fi
  wait "$pid"
  echo $? > "$state/status"
  import -window root "$picture-last.png"
  [ -n "$reached" ]
  exit
  ;;
esac
if [ "$kind" = again ]; then
  for _ in $(seq 1 600); do
    [ -e "$path" ] || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kind=exists
fi
ended=
for _ in $(seq 1 600); do
  if [ "$kind" = exists ] && [ -e "$path" ]; then ended=1; break; fi
  if [ "$kind" = gone ] && [ ! -e "$path" ]; then ended=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$ended" ] || echo "the run did not end: $wait" >&2
import -window root "$picture-last.png"
# Finish: Enter until the program has ended.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool key Return 2>/dev/null
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the installer did not end" >&2
  kill "$pid"
fi
wait "$pid"
echo $? > "$state/status"
