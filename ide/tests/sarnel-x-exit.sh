# Sourced by the scripts that drive the installed sarnel under Xvfb: ends
# the program of $pid by its Exit key sent to $window (again every 5 s
# should one get lost), then prints "status <exit status>".  Returns 1
# (after killing it) when the program still runs after 30 s.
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
  echo "status $?"
}
