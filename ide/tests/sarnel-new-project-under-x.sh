#!/bin/sh
# Walks a new user's first road on the installed sarnel under the X server
# xvfb-run made, by keys and mouse: no solution at start; File > New
# Project, the first template (the Cortex-M program), the name, Next,
# Next, Finish; main.c opened from the Project Explorer and typed over
# with a program whose twice() has an error; Ctrl+S; F7; the error row of
# the build log double-clicked and its line typed over with the mended
# statement; Ctrl+S; F7 again; F5 (stops in main), F11 (into twice), F9 on
# the line after the stop, F5 to that breakpoint, the Locals tab, F10, a
# watch typed into Watch 1, F10 back into main, Shift+F5, File > Close
# Solution and Exit.  Pictures are taken along the way; the stop log
# records every stop with the variable windows shown.
#   sarnel-new-project-under-x.sh <sarnel> <solution directory> <stop log> <picture prefix>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 where=$2 stops=$3 shots=$4
project="$where/blinky"
source="$project/main.c"
rm -f "$stops"

# Clicks at a place of a window given relative to its top left corner.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click ${4:-1}
  sleep 0.7
}
double_click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click --repeat 2 --delay 80 1
  sleep 1
}
# Types the lines, each ended by the Return key.
type_lines() {
  for line in "$@"; do
    xdotool type --delay 20 "$line"
    xdotool key Return
  done
}
# Waits (at most 50 s) until the title of $window holds the text.
wait_title() {
  for i in $(seq 1 250); do
    xdotool getwindowname "$window" | grep -q "$1" && return 0
    sleep 0.2
  done
  return 1
}

MORVALEN_DEBUG_STOP_LOG="$stops" \
  start_sarnel -set-setting "Environment/General/Solution Directory=$where"
wait_window
sleep 2
picture "$shots-01-start.png"

# File > New Project (the second item of the File menu).
focus
xdotool key --window "$window" alt+f
sleep 1
xdotool key Down Return
dialog=""
for i in $(seq 1 150); do
  dialog=$(xdotool search --onlyvisible --name '^New Project$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || fail "no New Project dialog"
sleep 1
click_in "$dialog" 194 202       # the first template row (below its group row)
click_in "$dialog" 460 488       # the name field
xdotool key ctrl+a
xdotool type --delay 40 blinky
sleep 0.5
picture "$shots-02-template.png"
click_in "$dialog" 715 577       # Next
picture "$shots-03-files.png"
click_in "$dialog" 628 577       # Next
picture "$shots-04-configurations.png"
click_in "$dialog" 715 577       # Finish
wait_title "^blinky - " || fail "the new solution is not loaded: $(xdotool getwindowname "$window")"
[ -f "$project/blinky.kqp" ] || fail "no blinky.kqp"
[ -f "$source" ] || fail "no main.c"
echo "solution $project/blinky.kqp"
sleep 2

# main.c from the Project Explorer: open Source Files, double-click it.
click_in "$window" 1108 143
double_click_in "$window" 1185 159
sleep 1
picture "$shots-05-main.png"
click_in "$window" 500 500
xdotool key ctrl+a Delete
type_lines 'int twice(int x)' '{' 'int y = x * factor;' 'return y;' '}' \
  'int main(void)' '{' 'int r = twice(21);' 'return r - 42;'
xdotool type --delay 20 '}'
xdotool key ctrl+s
wait_text "$source" factor || fail "main.c was not saved"
sleep 0.5
key F7
wait_build || fail "the first build did not end"
sleep 1
echo "first build: $(ls "$project"/*/blinky.elf 2>/dev/null | wc -l) executable"
# The build log's group row, opened by the Right key, then its main.c row;
# the error is the first row under it.
click_in "$window" 250 785
xdotool key Right
sleep 0.5
xdotool key Down Right
sleep 1
picture "$shots-06-failed.png"
double_click_in "$window" 230 833
picture "$shots-07-located.png"
xdotool key Home shift+End
xdotool type --delay 20 'int y = x * 2;'
xdotool key ctrl+s
wait_text "$source" 'x \* 2' || fail "the mended main.c was not saved"
key F7
wait_build || fail "the second build did not end"
for i in $(seq 1 250); do
  ls "$project"/*/blinky.elf >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
picture "$shots-08-built.png"
echo "second build: $(ls "$project"/*/blinky.elf 2>/dev/null | wc -l) executable"

# Debugging on the simulator.
key F5
wait_stops 1 || fail "no stop at main"
sleep 1
key F11
wait_stops 2 || fail "no stop after step into"
sleep 1
# The line after the stop: twice's return.
click_in "$window" 700 156
key F9
sleep 1
key F5
wait_stops 3 || fail "no stop at the breakpoint"
sleep 1
click_in "$window" 1321 94       # Locals
picture "$shots-09-breakpoint.png"
key F10
wait_stops 4 || fail "no stop after step over"
sleep 1
click_in "$window" 1155 94       # Watch 1
click_in "$window" 1160 232      # its empty row, below the strip
xdotool type --delay 40 r
xdotool key Return
sleep 1
key F10
wait_stops 5 || fail "no stop back in main"
sleep 1
picture "$shots-10-watch.png"
key shift+F5
wait_title "Sarnel for ARM$" || fail "debugging did not stop: $(xdotool getwindowname "$window")"
sleep 2

# File > Close Solution (the tenth item, after the recent solutions and files).
focus
xdotool key --window "$window" alt+f
sleep 1
xdotool key Down Down Down Down Down Down Down Down Down Return
wait_title "^Sarnel for ARM$" || fail "the solution is still open: $(xdotool getwindowname "$window")"
sleep 1
picture "$shots-11-closed.png"
exit_sarnel || exit 1
exit 0
