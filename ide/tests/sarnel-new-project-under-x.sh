#!/bin/sh
# Walks a new user's first road on the installed sarnel under the X server
# xvfb-run made, by keys and mouse: no solution at start; File > New
# Project, the first template (the Cortex-M program), the name, Next,
# Next, Finish; main.c opened from the Project Explorer and typed over
# with a program whose twice() has an error; Ctrl+S; F7; the error row of
# the build log opened by Return and its line typed over with the mended
# statement; Ctrl+S; F7 again; F5 (stops in main), F11 (into twice), F9 on
# the line after the stop, F5 to that breakpoint, Locals shown from the
# View menu, F10, a watch typed into Watch 1, F10 back into main,
# Shift+F5, File > Close Solution and Exit.  Keys do what a user does by
# keys; a click goes to a pane by where the window's layout puts it, or to
# a button found by its frame, never to where the texts of the fonts in use
# happen to put a word.  Pictures are taken along the way; the stop log
# records every stop with the variable windows shown.
#   sarnel-new-project-under-x.sh <sarnel> <solution directory> <stop log> <picture prefix>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 where=$2 stops=$3 shots=$4
project="$where/blinky"
source="$project/main.c"
rm -f "$stops"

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
# The search box has the focus and steers the template list: Down makes
# the first group's row current, Down again its first template.
xdotool key Down Down
sleep 0.5
xdotool key alt+n ctrl+a         # the Name field
xdotool type --delay 40 blinky
sleep 0.5
picture "$shots-02-template.png"
xdotool key alt+Right            # Next
sleep 1
picture "$shots-03-files.png"
xdotool key alt+Right            # Next
sleep 1
picture "$shots-04-configurations.png"
click_button "$dialog" 2         # Finish, left of Cancel
wait_title "^blinky - " || fail "the new solution is not loaded: $(xdotool getwindowname "$window")"
[ -f "$project/blinky.kqp" ] || fail "no blinky.kqp"
[ -f "$source" ] || fail "no main.c"
echo "solution $project/blinky.kqp"
sleep 2

# main.c from the Project Explorer, which fills the top of the right-hand
# column: a click below its rows, then Home (the solution), Down to the
# project and to Source Files, Right opens it, Down to main.c, Return.
click_at "$window" 89 30
xdotool key Home Down Down Right
sleep 0.5
xdotool key Down Return
sleep 1
picture "$shots-05-main.png"
click_at "$window" 33 50        # the editor, in the middle of the window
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
# The build log fills the bottom of the editor's column: a click in it,
# then Home (the build's group row), Right opens it, Down to its main.c
# row, Right opens that, Down to the error, the first row under it, and
# Return goes to the error's line as a double click does.
click_at "$window" 20 93
xdotool key Home Right
sleep 0.5
xdotool key Down Right
sleep 0.5
xdotool key Down
sleep 1
picture "$shots-06-failed.png"
xdotool key Return
sleep 1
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
# The line after the stop, twice's return: the editor clicked, then its
# fourth line by Ctrl+Home and Down.
click_at "$window" 33 50
xdotool key ctrl+Home Down Down Down
key F9
sleep 1
key F5
wait_stops 3 || fail "no stop at the breakpoint"
sleep 1
menu_keys v d l                  # View > Debug Windows > Locals
picture "$shots-09-breakpoint.png"
key F10
wait_stops 4 || fail "no stop after step over"
sleep 1
menu_keys v d 1 Return           # View > Debug Windows > Watch 1
# Watch 1 fills the top of the right-hand column: a click below its rows,
# Home to its empty row and F2 to type the expression.
click_at "$window" 89 40
xdotool key Home F2
sleep 0.5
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

# File > Close Solution (the eleventh item, after the recent solutions and files).
focus
xdotool key --window "$window" alt+f
sleep 1
xdotool key Down Down Down Down Down Down Down Down Down Down Return
wait_title "^Sarnel for ARM$" || fail "the solution is still open: $(xdotool getwindowname "$window")"
sleep 1
picture "$shots-11-closed.png"
exit_sarnel || exit 1
exit 0
