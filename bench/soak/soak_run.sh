#!/usr/bin/env bash
# The soak run: the real client against the demo servers at a high time scale for half an hour, in a network
# namespace of its own, with the tips server killed and started again every five minutes and the path to it
# dropped once for four minutes. It reports the client's memory at the start and the end, its CPU time, the
# reconnections with how long each took, and whether every history record the server pushed is in the
# client's history file. Not part of the test command; needs root (the namespace and the packet-dropping
# rule) and the Release build.
#
# usage: bench/soak/soak_run.sh [BUILD_DIR]     (default build/dev)
#   SOAK_MINUTES   length of the run before the path is dropped (default 26: kills at 5, 10, 15, 20 and 25
#                  minutes, then the drop, so the whole run takes about half an hour)
#   SOAK_DROP      seconds the path is dropped (default 240)
#   SOAK_SCALE     the demo schedule's time scale (default 60)
#   SOAK_REPORT    where the report goes (default soak-report.txt in the current folder)
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/dev}" && pwd)
MINUTES=${SOAK_MINUTES:-26}
DROP=${SOAK_DROP:-240}
SCALE=${SOAK_SCALE:-60}
REPORT=${SOAK_REPORT:-$PWD/soak-report.txt}
PYTHON=/usr/bin/python3

fail() {
  echo "SOAK FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root for its own network namespace and the packet-dropping rule"
# Everything below runs in a network namespace of its own: its loopback, its port 19828, its rules.
if [ -z "${SOAK_IN_NAMESPACE:-}" ]; then
  exec unshare -n env SOAK_IN_NAMESPACE=1 "$0" "$@"
fi
ip link set lo up || fail "cannot bring up loopback"
for tool in Xvfb xdotool iptables "$PYTHON"; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
CLIENT=$BUILD/src/app/qarnis
TIPS=$BUILD/tools/qarnis_demo_tips_server
FEED=$BUILD/tools/qarnis_demo_feed_server
for program in "$CLIENT" "$TIPS" "$FEED"; do [ -x "$program" ] || fail "no $program: build it first"; done

WORK=$(mktemp -d /tmp/qarnis-soak.XXXXXX)
PIDS=()
cleanup() {
  local pid
  iptables -w -D INPUT -p tcp --dport 19828 -j DROP 2>/dev/null
  iptables -w -D INPUT -p tcp --sport 19828 -j DROP 2>/dev/null
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

now() { date +%s.%N; }
log() { printf '%8.1f s  %s\n' "$(echo "$(now) - $START" | bc)" "$*" | tee -a "$WORK/events.txt"; }
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local deadline
  deadline=$(echo "$(now) + $1" | bc)
  shift
  until "$@"; do
    (($(echo "$(now) > $deadline" | bc))) && return 1
    sleep 0.05
  done
}
logins() { grep -c '^QARNYongHuDengLu' "$WORK/received.txt" 2>/dev/null || echo 0; }
more_logins_than() { [ "$(logins)" -gt "$1" ]; }
nonempty() { [ -s "$1" ]; }
# utime + stime of the client in clock ticks, and its resident memory in kB.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$CLIENT_PID/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$CLIENT_PID/status"; }

START=$(now)
: >"$WORK/events.txt"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY
# A display number of its own, away from the low ones other X servers on the machine take.
# Ours answers: a number already taken makes our server end, and the answer would come from the other one.
alive() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = S ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = R ]; }
display_answers() { alive "$XVFB_PID" && xdotool getdisplaygeometry >/dev/null 2>&1; }
for _ in $(seq 10); do
  export DISPLAY=":$((200 + RANDOM % 700))"
  Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  if wait_for 10 display_answers && alive "$XVFB_PID"; then break; fi
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
done
[ -n "$XVFB_PID" ] || fail "no X server: $(cat "$WORK/xvfb.log")"
PIDS+=("$XVFB_PID")

start_tips() {
  rm -f "$WORK/tips.ready"
  "$TIPS" --host 127.0.0.1 --port 19828 --accounts "$WORK/accounts.txt" --push-interval 1 --time-scale "$SCALE" \
    --received "$WORK/received.txt" --sent "$WORK/sent.txt" --ready-file "$WORK/tips.ready" 2>>"$WORK/tips.log" &
  TIPS_PID=$!
  PIDS+=("$TIPS_PID")
  wait_for 10 nonempty "$WORK/tips.ready" || fail "the tips server did not listen"
}
start_tips
"$FEED" --port 19829 --matches 300 --time-scale "$SCALE" 2>"$WORK/feed.log" &
PIDS+=($!)

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_RUNTIME_DIR="$WORK/runtime"
(umask 077 && mkdir -p "$XDG_CONFIG_HOME/qarnis" "$XDG_DATA_HOME/qarnis" "$XDG_RUNTIME_DIR")
# The saved account fills the login boxes at start; Enter in the account box logs in.
printf '[set]\r\nZDTXZM=\xd5\xe6\r\nDQZH=demo\r\nDQMM=demo123\r\n' >"$XDG_CONFIG_HOME/qarnis/Winsetb.ini"
HISTORY="$XDG_DATA_HOME/qarnis/LTLiShiJiLu.txt"

"$CLIENT" >"$WORK/client.out" 2>"$WORK/client.err" &
CLIENT_PID=$!
PIDS+=("$CLIENT_PID")
find_window() { WINDOW=$(xdotool search --onlyvisible --pid "$CLIENT_PID" --name '^Qarnis-' 2>/dev/null | head -n 1); [ -n "$WINDOW" ]; }
wait_for 30 find_window || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove --sync $((X + 807)) $((Y + 192)) click 1
sleep 0.3
xdotool key Return
wait_for 20 more_logins_than 0 || fail "the first login was not sent"
wait_for 20 nonempty "$HISTORY" || fail "no first-login data"
log "logged in as demo"
sleep 10
RSS_START=$(rss_kb)
CPU_START=$(cpu_ticks)
WALL_START=$(now)

# Kills every five minutes; each measured from the server's return to the client's next login.
RESTARTS=()
for ((minute = 5; minute <= MINUTES; minute += 5)); do
  until (($(echo "$(now) - $WALL_START >= $minute * 60" | bc))); do sleep 1; done
  before=$(logins)
  kill -KILL "$TIPS_PID"
  wait "$TIPS_PID" 2>/dev/null
  log "tips server killed"
  sleep 2
  start_tips
  back=$(now)
  log "tips server listening again"
  if wait_for 120 more_logins_than "$before"; then
    took=$(echo "$(now) - $back" | bc)
    RESTARTS+=("$took")
    log "logged in again, $took s after the restart"
  else
    RESTARTS+=("none")
    log "NO new login within 120 s of the restart"
  fi
done

# The path dropped once: every packet to or from the server's port, both ways.
until (($(echo "$(now) - $WALL_START >= $MINUTES * 60 + 20" | bc))); do sleep 1; done
before=$(logins)
iptables -w -I INPUT -p tcp --dport 19828 -j DROP && iptables -w -I INPUT -p tcp --sport 19828 -j DROP ||
  fail "iptables refused the rule"
log "path dropped for $DROP s"
sleep "$DROP"
iptables -w -D INPUT -p tcp --dport 19828 -j DROP
iptables -w -D INPUT -p tcp --sport 19828 -j DROP
back=$(now)
log "path back"
if wait_for 180 more_logins_than "$before"; then
  PATH_BACK=$(echo "$(now) - $back" | bc)
  log "logged in again, $PATH_BACK s after the path came back"
else
  PATH_BACK="none"
  log "NO new login within 180 s of the path's return"
fi
# A last stretch of pushes on the healed link before the count.
sleep 30

CPU_END=$(cpu_ticks)
RSS_END=$(rss_kb)
WALL_END=$(now)
"$PYTHON" "$ROOT/tests/smoke/wm_close.py" "$WINDOW"
wait_for 10 bash -c "! kill -0 $CLIENT_PID 2>/dev/null" || log "the client did not close within 10 s"
wait "$CLIENT_PID"
CLIENT_STATUS=$?
TICKS=$(getconf CLK_TCK)
{
  echo "Qarnis soak run, $(date -u '+%Y-%m-%d %H:%M UTC'), time scale $SCALE, $(nproc) cores"
  echo "length:            $(echo "($WALL_END - $START) / 60" | bc -l | xargs printf '%.1f') minutes"
  echo "client RSS:        ${RSS_START} kB after the login, ${RSS_END} kB at the end"
  echo "client CPU:        $(echo "($CPU_END - $CPU_START) / $TICKS" | bc -l | xargs printf '%.1f') s over" \
    "$(echo "$WALL_END - $WALL_START" | bc | xargs printf '%.0f') s" \
    "($(echo "100 * ($CPU_END - $CPU_START) / $TICKS / ($WALL_END - $WALL_START)" | bc -l | xargs printf '%.2f') % of one core)"
  echo "logins:            $(logins) (the first by hand, $(($(logins) - 1)) after reconnections)"
  echo "server restarts:   login again after ${RESTARTS[*]} s"
  echo "path back:         login again after $PATH_BACK s"
  echo "client exit:       status $CLIENT_STATUS"
  "$PYTHON" "$HERE/soak_history.py" "$WORK/sent.txt" "$HISTORY"
  echo
  echo "events:"
  cat "$WORK/events.txt"
} | tee "$REPORT"
grep -qE 'ERROR: AddressSanitizer|runtime error:' "$WORK/client.err" && fail "a sanitizer report in the client's output"
rm -rf "$WORK"
