# The helpers of the scripts that drive the installed sarnel under Xvfb,
# exit_sarnel among them, for a script that sources this file.
. "$(dirname "$0")/sarnel-x-common.sh"
