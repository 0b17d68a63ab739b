#!/usr/bin/env bash
# A recording played back in a real window (Xvfb) ends in the recorded state, and the
# window's own keys do not disturb it. The recording is made headless first: logo, menu,
# the daily reward, stage select, plane select, five seconds of frames.
# Usage: window_replay.sh SKYFRONT ASSETS WORK XSHOT
set -uo pipefail
EXE=$1 ASSETS=$2 WORK=$3 XSHOT=$4
rm -rf "$WORK"
mkdir -p "$WORK"
failures=0 xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
check() { if [ "$1" = 0 ]; then echo "ok   $2"; else echo "FAIL $2"; failures=$((failures + 1)); fi; }
die() { echo "FAIL $1"; exit 1; }
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || die "$tool is not installed (scripts/deps installs it)"; done

printf '@seed 99\n@date 2026-12-23\n130 KeyEnter\n170 KeyEnter\n250 KeyEnter\n300 KeyRight1\n301 KeyRight2\n330 KeyLeft1\n331 KeyLeft2\n420 KeyEnter\n480 KeyRight1\n481 KeyRight2\n' >"$WORK/play.keys"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$EXE" --assets "$ASSETS" --store "$WORK/rec.sqlite" --headless \
  --frames 720 --draw-every 1000000 --keys "$WORK/play.keys" --record "$WORK/session.replay" >"$WORK/record.log" 2>&1
check $? "recorded headless"
hash=$(grep '^@end ' "$WORK/session.replay" | awk '{print $3}')

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || die "Xvfb did not start"
export DISPLAY=:$(tr -d '\n' <"$WORK/display")

SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$EXE" --assets "$ASSETS" --replay "$WORK/session.replay" >"$WORK/replay.log" 2>&1 &
game_pid=$!
WID=$(timeout 20 xdotool search --sync --name '^Skyfront$' | head -1)
[ -n "$WID" ] || die "no Skyfront window appeared"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
sleep 6 # the plane select, frame 420 on
"$XSHOT" grab "$WID" "$WORK/plane_select.png" >/dev/null; check $? "screenshot of the replaying window"
xdotool key Escape Return Left # ignored while a recording plays
wait "$game_pid"; rc=$?
game_pid=""
check $rc "the window replay ended by itself at the recorded frame (exit $rc)"
grep -q "720 frames, 10 events, state hash $hash, same as recorded" "$WORK/replay.log"
check $? "the window replay ends in the recorded state ($hash): $(grep 'replay ' "$WORK/replay.log" | tail -1)"
if [ $failures -eq 0 ]; then echo "window replay: all checks passed"; exit 0; fi
echo "window replay: $failures check(s) failed"
exit 1
