#!/bin/sh
# Peak RSS of zazize at its main menu: RUNS sessions, each in a fresh tmux of
# 80x25 (TERM=xterm-256color, LANG=C.UTF-8) in an empty directory; once the
# menu is on the screen, VmHWM is read from /proc and the session quit with
# Esc, Up, Enter. Prints each figure in KiB, then the median.
#
# Usage: bench/menu_rss.sh [ZAZIZE [RUNS]]   (default build-bench/zazize, 15)
set -eu
zazize=$(realpath "${1:-build-bench/zazize}")
runs=${2:-15}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/menu_rss.XXXXXX")
socket=menu-rss-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

figures=""
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    mkdir "$scratch/$i"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$scratch/$i" \
        "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $zazize"
    tries=0
    until tmux -L "$socket" capture-pane -p -t 0 | grep -q 'Main Menu'; do
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || { echo "no main menu" >&2; exit 1; }
        sleep 0.02
    done
    pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}' -t 0)
    # The pane's shell may exec zazize or run it as its child.
    [ "$(cat "/proc/$pid/comm")" = zazize ] || pid=$(pgrep -P "$pid" -x zazize)
    hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")
    figures="$figures $hwm"
    echo "$hwm"
    tmux -L "$socket" send-keys -t 0 Escape Up Enter
    tries=0
    while tmux -L "$socket" has-session 2>/dev/null && [ "$tries" -lt 500 ]; do
        tries=$((tries + 1))
        sleep 0.02
    done
    tmux -L "$socket" kill-server 2>/dev/null || true
done
median=$(printf '%s\n' $figures | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median VmHWM at the main menu: $median KiB ($(awk "BEGIN { printf \"%.2f\", $median / 1024 }") MiB) over $runs runs"
