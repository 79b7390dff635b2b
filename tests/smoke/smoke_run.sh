#!/usr/bin/env bash
# Runs the real client as a user would: its own X server, the demo tips and live-score servers on loopback,
# a fresh home, login typed into the window, a push from the server, then the window manager's close request;
# then a second start closed the same way while the About box is open. Each time the client must end with
# status 0 within two seconds of the close and print no sanitizer report.
#
# usage: smoke_run.sh CLIENT TOOLS_DIR [SHOT.png]
#   CLIENT     the built qarnis binary
#   TOOLS_DIR  the folder holding qarnis_demo_tips_server and qarnis_demo_feed_server
#   SHOT.png   where to keep a screenshot of the screen after the login or at a failure (optional)
set -uo pipefail

CLIENT=$1
TOOLS=$2
SHOT=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
PYTHON=/usr/bin/python3   # Debian's, which has python3-xlib

fail() {
  echo "SMOKE FAILED: $*" >&2
  exit 1
}

for tool in Xvfb xdotool "$PYTHON"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
"$PYTHON" -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing (scripts/setup.sh installs it)"
[ -x "$CLIENT" ] || fail "no client at $CLIENT"

WORK=$(mktemp -d /tmp/qarnis-smoke.XXXXXX) || fail "no temporary folder"
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tenths=$1
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# A child that ended stays a zombie until waited for, and kill -0 still reaches it: read its state instead.
alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
nonempty() { [ -s "$1" ]; }

# --- X server: it picks a free display number and writes it to the descriptor we give ---------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
PIDS+=($!)
wait_for 100 nonempty "$WORK/display" || fail "Xvfb gave no display number: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n 1 "$WORK/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XAUTHORITY

# --- a fresh home with private folders, and the settings pointing at our servers ----------------------------
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
(umask 077 && mkdir -p "$XDG_CONFIG_HOME/qarnis" "$XDG_DATA_HOME/qarnis" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" \
  "$XDG_RUNTIME_DIR") || fail "cannot make the client's folders"

forget() {
  local kept=() pid
  for pid in "${PIDS[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  PIDS=("${kept[@]}")
}
# Runs a server in the background and waits until the check `$1` passes or the server ends; true when it
# is up. Its PID is left in SERVER_PID (and in PIDS while it may run).
launch_server() {
  local ready=$1 log=$2
  shift 2
  "$@" 2>"$log" &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  settled() { $ready || ! alive "$SERVER_PID"; }
  wait_for 100 settled
  if alive "$SERVER_PID" && $ready; then return 0; fi
  wait "$SERVER_PID" 2>/dev/null
  forget "$SERVER_PID"
  return 1
}

# --- demo tips server on a loopback address of its own (the client always uses port 19828) ------------------
# Pushes come every 0.2 s (a notice every 3 s) and the schedule runs 60 times faster, so the session is short.
TIPS_PID=""
tips_ready() { nonempty "$WORK/tips.ready"; }
for _ in $(seq 20); do
  TIPS_HOST="127.0.0.$((100 + RANDOM % 151))"
  rm -f "$WORK/tips.ready"
  if launch_server tips_ready "$WORK/tips.log" "$TOOLS/qarnis_demo_tips_server" --host "$TIPS_HOST" \
    --port 19828 --accounts "$WORK/accounts.txt" --push-interval 0.2 --time-scale 60 \
    --ready-file "$WORK/tips.ready"; then
    TIPS_PID=$SERVER_PID
    break
  fi
done
[ -n "$TIPS_PID" ] || fail "the demo tips server found no free loopback address: $(cat "$WORK/tips.log")"

# --- demo live-score server on a port that was free a moment ago ---------------------------------------------
FEED_PID=""
feed_ready() { (exec 3<>"/dev/tcp/127.0.0.1/$FEED_PORT") 2>/dev/null; }
for _ in $(seq 20); do
  FEED_PORT=$("$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if launch_server feed_ready "$WORK/feed.log" "$TOOLS/qarnis_demo_feed_server" --port "$FEED_PORT" \
    --matches 300 --time-scale 60; then
    FEED_PID=$SERVER_PID
    break
  fi
done
[ -n "$FEED_PID" ] || fail "the demo live-score server could not listen: $(cat "$WORK/feed.log")"

# ASCII only, so the GBK settings file needs no conversion.
printf '[set]\r\nFWQ1=%s\r\nBFZD=127.0.0.1:%s\r\n' "$TIPS_HOST" "$FEED_PORT" >"$XDG_CONFIG_HOME/qarnis/Winsetb.ini"
chmod 600 "$XDG_CONFIG_HOME/qarnis/Winsetb.ini"

# --- the client ---------------------------------------------------------------------------------------------
screenshot() {
  if [ -n "$SHOT" ] && command -v import >/dev/null; then import -window root "$1" 2>/dev/null; fi
}
client_failed() {
  alive "$CLIENT_PID" && screenshot "${SHOT%.png}.failure.png"
  echo "--- client stderr ($RUN) ---" >&2
  cat "$WORK/client.err" >&2
  fail "$RUN: $*"
}
find_window() {
  WINDOW=$(xdotool search --onlyvisible --pid "$CLIENT_PID" --name "$1" 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ]
}
start_client() {
  RUN=$1
  "$CLIENT" >"$WORK/client.out" 2>"$WORK/client.err" &
  CLIENT_PID=$!
  PIDS+=("$CLIENT_PID")
  wait_for 300 find_window '^Qarnis-' || client_failed "the main window did not show within 30 s"
  MAIN_WINDOW=$WINDOW
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WINDOW")"
}
# Sends the main window the window manager's close request; the client must be gone within two seconds, with
# status 0 and no sanitizer report.
close_client() {
  alive "$CLIENT_PID" || client_failed "the client ended before the close request"
  "$PYTHON" "$HERE/wm_close.py" "$MAIN_WINDOW" || client_failed "could not send the close request"
  gone() { ! alive "$CLIENT_PID"; }
  wait_for 20 gone || client_failed "the client was still running two seconds after the close request"
  local status
  wait "$CLIENT_PID"
  status=$?
  forget "$CLIENT_PID"
  if grep -qE "$SANITIZER_REPORT" "$WORK/client.err"; then
    client_failed "a sanitizer report in the client's output"
  fi
  [ "$status" -eq 0 ] || client_failed "the client ended with status $status"
}
SANITIZER_REPORT='ERROR: AddressSanitizer|runtime error:|LeakSanitizer|ThreadSanitizer'

# The login boxes and the menu sit at fixed places in the window's design; these are their middles in the
# window (below the menu bar, the banner and the tab bar for the boxes).
ACCOUNT_X=807 ACCOUNT_Y=192 PASSWORD_X=807 PASSWORD_Y=227 ABOUT_MENU_X=34 ABOUT_MENU_Y=8
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
# The X server delivers the click and the keys in order, so the box has the focus before the first key.
type_into() {
  click_at "$1" "$2"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 30 "$3"
}

start_client "first run"
type_into "$ACCOUNT_X" "$ACCOUNT_Y" demo
type_into "$PASSWORD_X" "$PASSWORD_Y" demo123
xdotool key Return
# The first login's notices are written to the data folder; a later notice pushed by the server adds a line.
NOTICES="$XDG_DATA_HOME/qarnis/LTLiShiGongGao.txt"
wait_for 150 nonempty "$NOTICES" || client_failed "no first-login data within 15 s (notices file $NOTICES)"
FIRST_LINES=$(wc -l <"$NOTICES")
grown() { [ "$(wc -l <"$NOTICES")" -gt "$FIRST_LINES" ]; }
wait_for 200 grown || client_failed "no notice pushed by the server within 20 s"
screenshot "$SHOT"
close_client

# A modal window blocks the main window's close request inside Qt; the client's own X watch must still end it.
start_client "second run, About box open"
click_at "$ABOUT_MENU_X" "$ABOUT_MENU_Y"
# xdotool's name patterns do not take Chinese reliably: the box is the client's other visible window.
other_window() { xdotool search --onlyvisible --pid "$CLIENT_PID" 2>/dev/null | grep -qvx "$MAIN_WINDOW"; }
wait_for 100 other_window || client_failed "the About box did not open"
close_client

# The demo servers served a real session: they too end cleanly on SIGTERM, without a sanitizer report.
for server in tips feed; do
  if [ "$server" = tips ]; then pid=$TIPS_PID; else pid=$FEED_PID; fi
  kill "$pid"
  wait "$pid"
  status=$?
  forget "$pid"
  if grep -qE "$SANITIZER_REPORT" "$WORK/$server.log"; then
    cat "$WORK/$server.log" >&2
    fail "a sanitizer report in the demo $server server's output"
  fi
  [ "$status" -eq 0 ] || fail "the demo $server server ended with status $status on SIGTERM: $(cat "$WORK/$server.log")"
done
echo "smoke run passed: logged in on $TIPS_HOST, a notice was pushed, the client closed with status 0"
