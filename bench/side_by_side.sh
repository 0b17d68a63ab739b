#!/bin/bash
# Skyfront next to a peer vertical shooter (Debian's chromium-bsu), both in windows under
# one Xvfb, each played with synthetic keys the way a player would:
#   - first picture: fork to the first non-flat picture in the program's window (median
#                    of 3 launches)
#   - CPU:           utime + stime over PLAY_S seconds of play, in cores
#   - memory:        peak RSS (VmHWM) at the end of play
#   - pacing:        Skyfront's presents a second and frame-gap p99 from its first frame on,
#                    from the figures the window logs when it closes
# Every figure is taken at all cores and at two (`taskset -c $SBS_CPUS` on the program,
# 0,1 unless set), in
# ROUNDS rounds whose order alternates (peer first, then Skyfront first, ...); the table
# gives the spread (lowest - highest) over the rounds and the Skyfront / peer ratios.
# The peer is started from its menu (Return), its fire key held all through, and its
# ship steered with short taps left and right so it stays in play; Skyfront plays the
# stage 9 battle (the densest), invincible, its arrows tapped the same way (its guns
# fire by themselves). Sound off for both (-na; SDL's dummy driver).
# Usage: bench/side_by_side.sh [BUILD_DIR]   (default build; ROUNDS=2 PLAY_S=20 NICE=0
#        SBS_CPUS=0,1: the two cores of the two-core runs, e.g. 13,14 when 0,1 are busy)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SKYFRONT="$BUILD/bin/skyfront"
PEER=/usr/games/chromium-bsu
PLAY_S=${PLAY_S:-20}
ROUNDS=${ROUNDS:-2}
TWO=${SBS_CPUS:-0,1}
NICE=${NICE:-0} # e.g. -10 on a loaded machine (needs root): both programs get it
WORK="$(mktemp -d /tmp/skyfront-sbs.XXXXXX)"
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$WORK"' EXIT

need=()
for t in Xvfb xdotool xdpyinfo cc taskset; do command -v $t >/dev/null || need+=("$t"); done
[ -x "$PEER" ] || need+=(chromium-bsu)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends \
        xvfb xdotool x11-utils gcc libx11-dev util-linux chromium-bsu >/dev/null || exit 2
fi
[ -x "$SKYFRONT" ] || { echo "side_by_side: no $SKYFRONT (build the skyfront target)" >&2; exit 2; }
cc -O2 -o "$WORK/firstframe" "$ROOT/bench/side_by_side/firstframe.c" -lX11 || exit 2

DISPLAY_NO=${SBS_DISPLAY:-$(( 90 + RANDOM % 100 ))}
Xvfb :$DISPLAY_NO -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NO
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export SDL_AUDIODRIVER=dummy # Skyfront; the peer runs with -na
CLK=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Starts "PROGRAM ARGS" under firstframe, pinned to CPUS ("all" or a taskset list);
# sets PID, WIN, FIRST_MS.
launch() {
    local cpus="$1"; shift
    local out="$WORK/ff.$RANDOM" pin=()
    [ "$cpus" = all ] || pin=(taskset -c "$cpus")
    nice -n "$NICE" "$WORK/firstframe" "$out" 20 "${pin[@]}" "$@" >"$WORK/prog.log" 2>&1 &
    FF_PID=$!
    for _ in $(seq 400); do [ -s "$out" ] && break; sleep 0.05; done
    PID=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' "$out")
    WIN=$(sed -n 's/.*window=\([0-9a-fx]*\).*/\1/p' "$out")
    FIRST_MS=$(sed -n 's/.*first_frame_ms=\([0-9.a-z]*\).*/\1/p' "$out")
}

stop() {
    kill "$PID" 2>/dev/null
    wait "$FF_PID" 2>/dev/null
}

median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

# First picture, three cold-process launches (warm disk).
first_frame() {
    local cpus="$1"; shift
    local runs=()
    for _ in 1 2 3; do
        launch "$cpus" "$@"
        runs+=("$FIRST_MS")
        sleep 1
        stop
        sleep 0.5
    done
    median3 "${runs[@]}"
}

tap() { xdotool keydown --window "$WIN" "$1"; sleep "$2"; xdotool keyup --window "$WIN" "$1"; }

# Plays PLAY_S seconds: START_KEYS first, FIRE held (if any), the ship steered by short
# taps (left, right, right, left: it drifts around where it started and stays in play).
play() {
    local cpus="$1" fire="$2"; shift 2
    launch "$cpus" "$@"
    sleep 2
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    for k in $START_KEYS; do xdotool key --window "$WIN" "$k"; sleep 0.7; done
    [ -n "$fire" ] && xdotool keydown --window "$WIN" "$fire"
    local c0 t0 c1 t1 end
    c0=$(cpu_ticks "$PID"); t0=$(date +%s.%N)
    end=$(( $(date +%s) + PLAY_S ))
    while [ "$(date +%s)" -lt "$end" ]; do
        for k in Left Right Right Left; do tap "$k" 0.08; sleep 0.25; done
    done
    c1=$(cpu_ticks "$PID"); t1=$(date +%s.%N)
    HWM=$(status_kb "$PID" VmHWM)
    ALIVE=$([ -d "/proc/$PID" ] && echo yes || echo no)
    CORES=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$CLK" 'BEGIN {printf "%.3f", (b - a) / hz / (e - s)}')
    [ -n "$fire" ] && xdotool keyup --window "$WIN" "$fire"
    if [ -n "${SBS_SHOTS:-}" ] && command -v import >/dev/null; then
        import -window "$WIN" "$SBS_SHOTS/$(basename "$1")-$cpus-$ROUND.png" 2>/dev/null
    fi
    stop
    # The window's own figures at exit: "frame gaps over N frames (F a second): ... p99 P ms ...".
    FPS=$(sed -n 's/.*frame gaps over.*(\([0-9.][0-9.]*\) a second).*/\1/p' "$WORK/prog.log")
    P99=$(sed -n 's/.*frame gaps over.* p99 \([0-9.][0-9.]*\) ms.*/\1/p' "$WORK/prog.log")
}

RESULTS="$WORK/results"
: >"$RESULTS"
measure() { # NAME CPUS
    local name="$1" cpus="$2" first
    if [ "$name" = peer ]; then
        first=$(first_frame "$cpus" "$PEER" -w -v 2 -na)
        START_KEYS="Return" play "$cpus" space "$PEER" -w -v 2 -na
    else
        local store="$WORK/profile.sqlite"
        first=$(first_frame "$cpus" "$SKYFRONT" --store "$store")
        rm -f "$store"*
        START_KEYS="" play "$cpus" "" "$SKYFRONT" --store "$store" --battle 9 --invincible
        rm -f "$store"*
    fi
    echo "$name $cpus $ROUND $first $CORES $((HWM / 1024)) $ALIVE ${FPS:--} ${P99:--}" >>"$RESULTS"
}

echo "machine: $(nproc) cores, $(awk '/model name/ {sub(/.*: /, ""); print; exit}' /proc/cpuinfo), $(free -g | awk '/Mem:/ {print $2}') GB"
echo "display: Xvfb :$DISPLAY_NO 1920x1200x24 (no GPU; the peer draws through Mesa's software GL)"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ROUND in $(seq "$ROUNDS"); do
    if [ $((ROUND % 2)) -eq 1 ]; then order="peer skyfront"; else order="skyfront peer"; fi
    for cpus in all "$TWO"; do
        for name in $order; do measure "$name" "$cpus"; done
    done
done
echo "load average at end:   $(cut -d' ' -f1-3 /proc/loadavg)"

# One table: lowest - highest over the rounds, and the ratio of the Skyfront figures to
# the peer's figures of the same round.
awk -v rounds="$ROUNDS" -v play="$PLAY_S" -v two="$TWO" '
function span(k,   lo, hi, r, v) {
    lo = ""; hi = ""
    for (r = 1; r <= rounds; ++r) { v = val[k, r]; if (v == "") continue
        if (lo == "" || v + 0 < lo + 0) lo = v; if (hi == "" || v + 0 > hi + 0) hi = v }
    return lo == hi ? lo : lo " - " hi
}
function ratio(f, cpus,   lo, hi, r, q) {
    lo = ""; hi = ""
    for (r = 1; r <= rounds; ++r) { if (val["peer" SUBSEP cpus SUBSEP f, r] + 0 <= 0) continue
        q = val["skyfront" SUBSEP cpus SUBSEP f, r] / val["peer" SUBSEP cpus SUBSEP f, r]
        if (lo == "" || q < lo) lo = q; if (hi == "" || q > hi) hi = q }
    return lo == "" ? "" : (sprintf("%.2f", lo) == sprintf("%.2f", hi) ? sprintf("%.2f", lo) : sprintf("%.2f - %.2f", lo, hi))
}
{ val[$1 SUBSEP $2 SUBSEP "first", $3] = $4; val[$1 SUBSEP $2 SUBSEP "cores", $3] = $5
  val[$1 SUBSEP $2 SUBSEP "rss", $3] = $6; if ($7 != "yes") dead[$1 " " $2] = 1
  if ($8 != "-") val[$1 SUBSEP $2 SUBSEP "fps", $3] = $8
  if ($9 != "-") val[$1 SUBSEP $2 SUBSEP "p99", $3] = $9 }
END {
    printf "\n| figure | cores | chromium-bsu (peer) | Skyfront | Skyfront / peer |\n|---|---|---|---|---|\n"
    n = split("first:first picture (ms, median of 3 launches)|cores:CPU while playing (cores)|rss:peak RSS (MB)|fps:frames a second (Skyfront)|p99:frame gap p99 (ms, Skyfront)", rows, "|")
    for (i = 1; i <= n; ++i) { split(rows[i], kv, ":")
        for (c = 1; c <= 2; ++c) { cpus = c == 1 ? "all" : two
            printf "| %s | %s | %s | %s | %s |\n", kv[2], cpus == "all" ? "all" : "2 (`taskset -c " two "`)",
                span("peer" SUBSEP cpus SUBSEP kv[1]), span("skyfront" SUBSEP cpus SUBSEP kv[1]), ratio(kv[1], cpus) } }
    printf "\n%d rounds of %d s of play each; windows 800 x 600 (peer, 50 fps) and 1280 x 720 (Skyfront, 60 fps).\n", rounds, play
    for (k in dead) printf "warning: %s was not running at the end of a play stretch\n", k
}' "$RESULTS"
