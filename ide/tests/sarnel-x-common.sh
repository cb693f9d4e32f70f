# Sourced by the scripts that drive the installed sarnel on the X server
# xvfb-run made (there is no window manager: a window is focused, never
# activated).  They set $sarnel, start it by start_sarnel (its process is
# $pid), wait for its main window by wait_window ($window) and send it keys;
# what they share is here.  A script that ends, however it ends, leaves no
# program of $pid running.
#   . "$(dirname "$0")/sarnel-x-common.sh"

pid= window=
# sarnel's single-instance channel lives in the user's runtime directory:
# each run has one of its own, so that runs side by side (tests in
# parallel) never hand their files to each other's IDE.
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/sarnel-runtime.XXXXXX")
export XDG_RUNTIME_DIR
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT

# Prints the message and ends the script with status 1 (the program of
# $pid is killed on the way out).
fail() {
  echo "$1"
  exit 1
}

# Starts $sarnel in the background with the launcher off, the splash
# screen off and the given arguments; the environment and redirections of
# the call are its own.
start_sarnel() {
  "$sarnel" -disable-launcher -set-setting "Environment/Splash Screen=0" "$@" &
  pid=$!
}

# Waits (at most 60 s) for a visible window whose name holds the title
# ("Sarnel for ARM" unless given) and sets $window to it; fails with "no
# window" when there is none, at once when the program ended.
wait_window() {
  window=""
  for i in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "${1:-Sarnel for ARM}" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  fail "no window"
}

# The screen into a picture file.
picture() {
  import -window root "$1"
}

# Gives $window the keyboard focus (with a window manager, activates it).
focus() {
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
}

# Sends keys to $window.
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key --window "$window" "$@"
}

# Clicks at a place of window $1 given as fractions of its width and
# height in per cent ($2, $3), with mouse button $4 (1 unless given).  A
# place chosen so lies where the window's layout puts a pane, wherever the
# texts of the fonts in use put the words inside it.
click_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH * $2 / 100)) $((Y + HEIGHT * $3 / 100)) click ${4:-1}
  sleep 0.7
}

# The runs of dark pixels (a grey level below 160) along one line of a
# picture, a "first last" pair of positions each; the line is an
# ImageMagick crop geometry one pixel wide or one pixel high.
dark_runs() {
  convert "$1" -crop "$2" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' 'BEGIN { first = -1 }
      NR > 1 { p = $1 + $2
        if ($5 < 160) { if (first < 0) first = p; last = p }
        else if (first >= 0) { print first, last; first = -1 } }
      END { if (first >= 0) print first, last }'
}

# Clicks the push button $2 places from the right (1: the rightmost) of the
# button row at the bottom right of dialog $1.  The buttons are found by
# their frames in a picture of the dialog, never by where their texts
# would put them: up the column 20 pixels in from the right edge the lowest
# frame line (the dialog's own edge aside) is the rightmost button's
# bottom edge, and along that line every button's bottom edge is a run of
# dark pixels.  The click goes a few pixels above the middle of the run,
# inside the button whatever its height.
click_button() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  grab=$(mktemp --suffix=.png)
  import -window "$1" "$grab"
  bottom=$(dark_runs "$grab" 1x$HEIGHT+$((WIDTH - 20))+0 | awk -v h=$HEIGHT '$1 < h - 3 { b = $1 } END { print b }')
  edges=
  [ -n "$bottom" ] &&
    edges=$(dark_runs "$grab" ${WIDTH}x1+0+$bottom | awk -v w=$WIDTH '$2 - $1 >= 16 && $2 < w - 3' | tail -n $2)
  rm -f "$grab"
  [ $(echo $edges | wc -w) -eq $((2 * $2)) ] || fail "no button $2 in the button row"
  set -- $edges
  xdotool mousemove $((X + ($1 + $2) / 2)) $((Y + bottom - 6)) click 1
  sleep 0.7
}

# Clicks the middle of the first white box at least $2 pixels wide and 8
# pixels high (a text field's base) found from the top of window $1 down to
# $3 per cent of its height: the box is found in a picture of the window by
# its colour and its size, never by where the texts of the tool bars
# before it happen to put it.  A run of white on one row is a box when the
# white of each of the 7 rows below covers it (give or take 4 pixels at
# either end, for the slant of a letter); beside a text in the field the
# box is the white right of the text.
click_white_box() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  grab=$(mktemp --suffix=.png)
  import -window "$1" "$grab"
  box=$(convert "$grab" -crop ${WIDTH}x$((HEIGHT * $3 / 100))+0+0 +repage -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' -v min=$2 '
      function close_run() { if (first >= 0 && last - first + 1 >= min) runs[row] = runs[row] " " first ":" last; first = -1 }
      NR > 1 { if ($2 != row) { close_run(); row = $2; rows = row }
               if ($5 >= 250) { if (first < 0) first = $1; last = $1 } else close_run() }
      END { close_run()
        for (r = 0; r <= rows - 7; r++) {
          n = split(runs[r], list, " ")
          for (i = 1; i <= n; i++) {
            split(list[i], se, ":"); ok = 1
            for (k = 1; k <= 7 && ok; k++) {
              covered = 0; m = split(runs[r + k], next_, " ")
              for (j = 1; j <= m; j++) { split(next_[j], t, ":"); if (t[1] <= se[1] + 4 && t[2] >= se[2] - 4) covered = 1 }
              ok = covered
            }
            if (ok) { print se[1], se[2], r; exit }
          }
        }
      }')
  rm -f "$grab"
  [ -n "$box" ] || fail "no white box at the top of the window"
  set -- $box
  xdotool mousemove $((X + ($1 + $2) / 2)) $((Y + $3 + 5)) click 1
  sleep 0.7
}

# Prints the middle "x y", in screen coordinates, of what window $1 shows
# framed in colour $2 ("#RRGGBB") within its top left $3 x $4 pixels: the
# bounding box of the pixels of exactly that colour, found in a picture of
# the window, whatever the fonts make the frame's size and place.
colour_box() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  grab=$(mktemp --suffix=.png)
  import -window "$1" "$grab"
  box=$(convert "$grab" -crop ${3}x$4+0+0 +repage -depth 8 txt:- |
    awk -v c="$2" '$3 == c { split($1, p, /[,:]/)
        if (n == 0 || p[1] < x0) x0 = p[1]; if (n == 0 || p[1] > x1) x1 = p[1]
        if (n == 0 || p[2] < y0) y0 = p[2]; if (n == 0 || p[2] > y1) y1 = p[2]; n++ }
      END { if (n > 0 && x1 > x0 && y1 > y0) print int((x0 + x1) / 2), int((y0 + y1) / 2) }')
  rm -f "$grab"
  [ -n "$box" ] || fail "nothing framed in $2"
  set -- $box
  echo $((X + $1)) $((Y + $2))
}

# Opens menu $1 of $window's menu bar by its Alt key and types the keys
# that follow, one at a time: accelerators or arrows and Return.
menu_keys() {
  focus
  xdotool key --window "$window" alt+$1
  shift
  for k in "$@"; do
    sleep 0.7
    xdotool key "$k"
  done
  sleep 0.7
}

# Waits (at most 50 s) until a file holds a text; says so when it does not.
wait_text() {
  for i in $(seq 1 250); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "no '$2' in $1"
  return 1
}

# What changes when a file is written again.
stamp() { stat -c '%i %y' "$1" 2>/dev/null; }

# Save All (Ctrl+Shift+S), then waits (at most 50 s) until the session file
# $session is written again.
save_all() {
  before=$(stamp "$session")
  focus
  xdotool key --clearmodifiers ctrl+shift+s
  for i in $(seq 1 250); do
    [ "$(stamp "$session")" != "$before" ] && return 0
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  echo "session not written"
  return 1
}

# Waits (at most 120 s) until the title of $window no longer says a build
# runs, after it said so or 10 s passed.
wait_build() {
  for i in $(seq 1 50); do
    xdotool getwindowname "$window" | grep -q "(Building)" && break
    sleep 0.2
  done
  for i in $(seq 1 600); do
    xdotool getwindowname "$window" | grep -q "(Building)" || return 0
    sleep 0.2
  done
  return 1
}

# Waits (at most 120 s) until the stop log $stops has the given number of
# stops.
wait_stops() {
  for i in $(seq 1 600); do
    [ -f "$stops" ] && [ "$(grep -c '^stop ' "$stops")" -ge "$1" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# Ends the program of $pid by its Exit key sent to $window (again every 5 s
# should one get lost), then prints "status <exit status>", after the
# words given ("run 1 status 0").  Returns 1 (after killing it) when the
# program still runs after 30 s.
exit_sarnel() {
  for i in $(seq 1 150); do
    if [ $((i % 25)) -eq 1 ]; then
      xdotool windowactivate --sync "$window" 2>/dev/null
      xdotool key --window "$window" alt+F4
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 $pid 2>/dev/null; then
    echo "still running after Exit"
    kill $pid
    return 1
  fi
  wait $pid
  set -- "$1" $?
  pid=
  echo "${1:+$1 }status $2"
}
