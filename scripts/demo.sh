#!/usr/bin/env bash
# Sets up the machine, builds the client in Release, starts the demo tips server and the demo live-score
# server on loopback, and runs the client against them. Closing the client stops both servers.
#
# Both servers play the same schedule of matches; QARNIS_DEMO_TIME_SCALE (default 20: a match lasts about
# five and a half minutes) is given to both, so the tips server's picks play out in the live list.
# QARNIS_DEMO_TIME_SCALE=1 runs the service in real time. Other knobs: QARNIS_DEMO_PUSH_INTERVAL (seconds
# between the tips server's looks at the schedule, default 10), QARNIS_DEMO_HOST (the tips server's loopback
# address, default 127.0.0.1) and QARNIS_DEMO_FEED_PORT (default 19829); a changed host or port must also be
# set as FWQ1 or BFZD in the client's settings file. QARNIS_DEMO_BUILD names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

SCALE="${QARNIS_DEMO_TIME_SCALE:-20}"
INTERVAL="${QARNIS_DEMO_PUSH_INTERVAL:-10}"
HOST="${QARNIS_DEMO_HOST:-127.0.0.1}"
FEED_PORT="${QARNIS_DEMO_FEED_PORT:-19829}"
BUILD="${QARNIS_DEMO_BUILD:-build/release}"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQARNIS_BENCH=OFF
cmake --build "$BUILD" -j "$(nproc)" --target qarnis qarnis_demo_tips_server qarnis_demo_feed_server

STATE="${XDG_STATE_HOME:-$HOME/.local/state}/qarnis-demo"
mkdir -p "$STATE"
rm -f "$STATE/tips.ready"
"$BUILD"/tools/qarnis_demo_tips_server --host "$HOST" --port 19828 --accounts "$STATE/accounts.txt" \
  --push-interval "$INTERVAL" --time-scale "$SCALE" --ready-file "$STATE/tips.ready" &
TIPS_PID=$!
"$BUILD"/tools/qarnis_demo_feed_server --port "$FEED_PORT" --matches 300 --time-scale "$SCALE" &
FEED_PID=$!
trap 'kill "$TIPS_PID" "$FEED_PID" 2>/dev/null || true; wait "$TIPS_PID" "$FEED_PID" 2>/dev/null || true' EXIT

# Give both servers a moment to listen before the client's start-up connection.
for _ in $(seq 50); do
  if [ -s "$STATE/tips.ready" ] && (exec 3<>"/dev/tcp/127.0.0.1/$FEED_PORT") 2>/dev/null; then break; fi
  sleep 0.1
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running the client under Xvfb (set DISPLAY to see the window)."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD"/src/app/qarnis
else
  "$BUILD"/src/app/qarnis
fi
