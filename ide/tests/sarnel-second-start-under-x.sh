#!/bin/sh
# Starts the installed sarnel with the example solution in <work>/hello on
# the X server xvfb-run made, then starts it again with each of three files
# as another start would hand them over: a copy of the solution named
# x.KQP, a binary file (blob.bin) and main.c. Then Save All keeps the
# session file as <work>/session.kqs and sarnel is closed by its Exit key.
#   sarnel-second-start-under-x.sh <sarnel> <work>
. "$(dirname "$0")/sarnel-x-common.sh"
sarnel=$1 work=$2
solution=$work/hello/hello.kqp
session=$work/hello/hello.kqs
cp "$solution" "$work/hello/x.KQP"
printf '\177ELF\001\001\001\000' > "$work/hello/blob.bin"
MORVALEN_ANSWER_MESSAGE_BOXES=1 start_sarnel "$solution" 2>"$work/run.err"
wait_window
sleep 1
for f in x.KQP blob.bin main.c; do
  "$sarnel" -disable-launcher "$work/hello/$f" >/dev/null 2>&1
done
sleep 1
save_all || exit 1
cp "$session" "$work/session.kqs"
exit_sarnel "run" || exit 1
exit 0
