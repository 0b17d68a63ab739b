#!/bin/bash
# Skyfront next to a peer vertical shooter (Debian's chromium-bsu), both in windows under
# the same Xvfb, one after the other, each played with synthetic keys:
#   - first frame: fork to the first non-flat picture in the program's window (median of 3)
#   - CPU share:   utime + stime over a 20 s stretch of play, in cores
#   - memory:      peak RSS (VmHWM) at the end of the stretch, and RSS then
# Usage: bench/side_by_side.sh [BUILD_DIR]   (default: build; needs Xvfb, xdotool, chromium-bsu)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SKYFRONT="$BUILD/bin/skyfront"
PEER=/usr/games/chromium-bsu
PLAY_S=${PLAY_S:-20}
WORK="$(mktemp -d /tmp/skyfront-sbs.XXXXXX)"
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$WORK"' EXIT

for t in Xvfb xdotool cc; do command -v $t >/dev/null || { echo "side_by_side: $t is missing" >&2; exit 2; }; done
[ -x "$PEER" ] || { echo "side_by_side: install chromium-bsu (apt-get install chromium-bsu)" >&2; exit 2; }
[ -x "$SKYFRONT" ] || { echo "side_by_side: no $SKYFRONT (build the skyfront target)" >&2; exit 2; }
cc -O2 -o "$WORK/firstframe" "$ROOT/bench/side_by_side/firstframe.c" -lX11 || exit 2

DISPLAY_NO=$(( 90 + RANDOM % 100 ))
Xvfb :$DISPLAY_NO -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NO
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

CLK=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Starts a program under firstframe; sets PID, WIN, FIRST_MS.
launch() {
    local out="$WORK/ff.$RANDOM"
    "$WORK/firstframe" "$out" 20 "$@" >"$WORK/prog.log" 2>&1 &
    local ff=$!
    for _ in $(seq 400); do [ -s "$out" ] && break; sleep 0.05; done
    PID=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' "$out")
    WIN=$(sed -n 's/.*window=\([0-9a-fx]*\).*/\1/p' "$out")
    FIRST_MS=$(sed -n 's/.*first_frame_ms=\([0-9.a-z]*\).*/\1/p' "$out")
    FF_PID=$ff
}

stop() {
    kill "$PID" 2>/dev/null
    wait "$FF_PID" 2>/dev/null
}

median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

# First-frame time, three cold-process launches each (warm disk).
first_frame() {
    local runs=()
    for _ in 1 2 3; do
        launch "$@"
        runs+=("$FIRST_MS")
        sleep 1
        stop
        sleep 0.5
    done
    median3 "${runs[@]}"
}

# Plays PLAY_S seconds: fire held (the key given), the plane steered left and right.
play() {
    local fire="$1"; shift
    launch "$@"
    sleep 2
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    if [ -n "$START_KEYS" ]; then
        for k in $START_KEYS; do xdotool key --window "$WIN" "$k"; sleep 0.7; done
    fi
    [ -n "$fire" ] && xdotool keydown --window "$WIN" "$fire"
    local c0 t0 c1 t1
    c0=$(cpu_ticks "$PID"); t0=$(date +%s.%N)
    local end=$(( $(date +%s) + PLAY_S ))
    local dir=Left
    while [ "$(date +%s)" -lt "$end" ]; do
        xdotool keydown --window "$WIN" $dir; sleep 0.4; xdotool keyup --window "$WIN" $dir
        [ $dir = Left ] && dir=Right || dir=Left
    done
    c1=$(cpu_ticks "$PID"); t1=$(date +%s.%N)
    HWM=$(status_kb "$PID" VmHWM)
    RSS=$(status_kb "$PID" VmRSS)
    ALIVE=$([ -d "/proc/$PID" ] && echo yes || echo no)
    CORES=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$CLK" 'BEGIN {printf "%.3f", (b - a) / hz / (e - s)}')
    [ -n "$fire" ] && xdotool keyup --window "$WIN" "$fire"
    stop
}

echo "machine: $(nproc) cores, $(awk '/model name/ {sub(/.*: /, ""); print; exit}' /proc/cpuinfo)"
echo "display: Xvfb :$DISPLAY_NO 1920x1200x24 (no GPU; the peer draws through Mesa's software GL)"

# The peer: windowed 800 x 600, no sound; Return starts a game from its menu.
PEER_FIRST=$(first_frame "$PEER" -w -v 2 -na)
START_KEYS="Return" play space "$PEER" -w -v 2 -na
PEER_CORES=$CORES PEER_HWM=$HWM PEER_RSS=$RSS PEER_ALIVE=$ALIVE

# Skyfront: 1280 x 720 window; first frame from a normal launch (the logo); play in the
# stage 9 battle (the densest), invincible so it plays the whole stretch. Its guns fire
# on their own (the remote has no fire key); the arrows steer.
STORE="$WORK/profile.sqlite"
export SDL_AUDIODRIVER=dummy
SKY_FIRST=$(first_frame "$SKYFRONT" --store "$STORE")
rm -f "$STORE"*
START_KEYS="" play "" "$SKYFRONT" --store "$STORE" --battle 9 --invincible
SKY_CORES=$CORES SKY_HWM=$HWM SKY_RSS=$RSS SKY_ALIVE=$ALIVE

printf '\n%-34s %14s %14s %10s\n' "" "chromium-bsu" "skyfront" "ratio"
printf '%-34s %14s %14s %10s\n' "window" "800x600" "1280x720" ""
printf '%-34s %14s %14s %10s\n' "first frame (ms, median of 3)" "$PEER_FIRST" "$SKY_FIRST" \
    "$(awk -v a="$SKY_FIRST" -v b="$PEER_FIRST" 'BEGIN {if (b > 0) printf "%.2f", a / b}')"
printf '%-34s %14s %14s %10s\n' "CPU while playing (cores)" "$PEER_CORES" "$SKY_CORES" \
    "$(awk -v a="$SKY_CORES" -v b="$PEER_CORES" 'BEGIN {if (b > 0) printf "%.2f", a / b}')"
printf '%-34s %14s %14s %10s\n' "peak RSS (MB)" "$((PEER_HWM / 1024))" "$((SKY_HWM / 1024))" \
    "$(awk -v a="$SKY_HWM" -v b="$PEER_HWM" 'BEGIN {if (b > 0) printf "%.2f", a / b}')"
printf '%-34s %14s %14s %10s\n' "RSS at the end of play (MB)" "$((PEER_RSS / 1024))" "$((SKY_RSS / 1024))" ""
printf '%-34s %14s %14s %10s\n' "still running after ${PLAY_S} s" "$PEER_ALIVE" "$SKY_ALIVE" ""
