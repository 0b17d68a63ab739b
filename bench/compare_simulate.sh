#!/usr/bin/env bash
# Runs `skyfront simulate` on every stage in a few configurations with two binaries and
# compares what the battles did: spawns by kind, kills, coins, lives, outcome, map Y and
# the state hash (frame-time and memory figures are left out). Prints one line per run
# and exits non-zero on any difference.
#   bench/compare_simulate.sh OLD_SKYFRONT NEW_SKYFRONT [ASSET_DIR]
set -euo pipefail
old="$1"
new="$2"
assets="${3:-$(cd "$(dirname "$0")/.." && pwd)/assets}"
command -v jq >/dev/null || sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends jq >/dev/null \
  || apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends jq >/dev/null
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
configs=(
  "--frames 20000"
  "--invincible --autopilot --frames 30000 --levels 9,5,5,5,5"
  "--autopilot --skills --plane 2 --seed 7 --frames 20000 --levels 4,2,3,1,5"
  "--invincible --no-fire --plane 3 --seed 3 --frames 12000"
)
keep='{outcome, frames, mapY, spawned, kills, coins, lives, state_hash}'
fail=0
for stage in 1 2 3 4 5 6 7 8 9; do
  for c in "${configs[@]}"; do
    # shellcheck disable=SC2086
    a="$("$old" simulate --stage "$stage" $c --assets "$assets" --store "$tmp/a.sqlite" --json 2>/dev/null | jq -c "$keep")"
    # shellcheck disable=SC2086
    b="$("$new" simulate --stage "$stage" $c --assets "$assets" --store "$tmp/b.sqlite" --json 2>/dev/null | jq -c "$keep")"
    rm -f "$tmp"/*.sqlite*
    if [[ "$a" == "$b" ]]; then
      echo "same  stage $stage $c: $(jq -r '"\(.outcome) kills \(.kills) coins \(.coins) hash \(.state_hash)"' <<<"$a")"
    else
      echo "DIFF  stage $stage $c"; echo "  old $a"; echo "  new $b"; fail=1
    fi
  done
done
exit $fail
