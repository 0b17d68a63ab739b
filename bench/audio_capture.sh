#!/bin/bash
# Captures the game's final mix while a recording plays in a window, through SDL's disk audio
# driver, and reports how loud it got:
#   - clipped samples: samples at or beyond full scale (a float mix is clipped by the sound card)
#   - seconds whose peak reaches -1 dBFS or more, the loudest second's peak, the worst second
# Usage: bench/audio_capture.sh [SKYFRONT] [ASSETS] [OUT_DIR] [s16|f32]
#   defaults: build/bin/skyfront, assets/, a temporary folder, f32 (the sample format the game
#   opens its device with; the first-session game opened s16). The replay is
#   tests/fixtures/replays/stage1.replay unless REPLAY is set. Uses $DISPLAY, or starts Xvfb on
#   :${XVFB_DISPLAY:-12}. Needs Xvfb (xvfb) and Debian's python3 with numpy.
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SKYFRONT="${1:-$ROOT/build/bin/skyfront}"
ASSETS="${2:-$ROOT/assets}"
OUT="${3:-$(mktemp -d /tmp/skyfront-audio.XXXXXX)}"
FORMAT="${4:-f32}"
REPLAY="${REPLAY:-$ROOT/tests/fixtures/replays/stage1.replay}"
RATE=44100

need=""
command -v Xvfb >/dev/null || need="$need xvfb"
/usr/bin/python3 -c 'import numpy' 2>/dev/null || need="$need python3-numpy"
if [ -n "$need" ]; then
    echo "audio_capture: installing$need" >&2
    SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
    $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends $need >/dev/null || exit 2
fi
[ -x "$SKYFRONT" ] || { echo "audio_capture: no $SKYFRONT (build the skyfront target)" >&2; exit 2; }
mkdir -p "$OUT"

XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill $XVFB_PID 2>/dev/null' EXIT
if [ -z "${DISPLAY:-}" ]; then
    Xvfb ":${XVFB_DISPLAY:-12}" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":${XVFB_DISPLAY:-12}"
    sleep 1
fi

RAW="$OUT/mix.raw"
rm -f "$RAW"
# The disk driver writes one buffer per buffer duration, so the capture keeps pace with the
# 60 frames a second the window plays.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RAW" \
    "$SKYFRONT" --assets "$ASSETS" --store "$OUT/store.sqlite" --replay "$REPLAY" >"$OUT/run.log" 2>&1
rc=$?
[ $rc = 0 ] || { echo "audio_capture: skyfront exited with $rc (see $OUT/run.log)" >&2; tail -5 "$OUT/run.log" >&2; }
[ -s "$RAW" ] || { echo "audio_capture: nothing captured" >&2; exit 1; }

/usr/bin/python3 - "$RAW" "$FORMAT" "$RATE" <<'PY'
import sys
import numpy as np
path, fmt, rate = sys.argv[1], sys.argv[2], int(sys.argv[3])
if fmt == "s16":
    x = np.fromfile(path, "<i2").astype(np.float64) / 32768.0
    full = 32767 / 32768.0
else:
    x = np.fromfile(path, "<f4").astype(np.float64)
    full = 1.0
x = x[: len(x) // 2 * 2].reshape(-1, 2)
a = np.abs(x)
clipped = int(np.count_nonzero(a >= full))
secs = len(x) // rate
per = a[: secs * rate].reshape(secs, rate * 2)
peak = per.max(axis=1)
clip_per = (per >= full).mean(axis=1)
db = lambda v: 20 * np.log10(max(v, 1e-9))
print("captured: %.1f s, %d samples" % (len(x) / rate, x.size))
print("clipped samples: %d (%.2f %%)" % (clipped, 100.0 * clipped / x.size))
print("seconds reaching full scale: %d of %d" % (int(np.count_nonzero(peak >= full)), secs))
print("worst second: %.1f %% of its samples clipped" % (100.0 * clip_per.max() if secs else 0))
print("loudest second's peak: %.2f dBFS" % db(peak.max() if secs else 0))
print("seconds above -1 dBFS: %d" % int(np.count_nonzero(peak > 10 ** (-1 / 20))))
sys.exit(0 if clipped == 0 and not np.any(peak > 10 ** (-1 / 20)) else 1)
PY
