#!/usr/bin/env bash
# The browser test: builds the page (scripts/web --build), renders the journey with the
# desktop program for reference pictures, serves the page and drives Debian's Chromium
# through it with puppeteer-core (tests/web/browser.cjs). Needs build/bin/skyfront
# (scripts/build). Prints each part's time.
#   tests/web/run.sh [WORK]     (default build-web/test)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="${1:-$root/build-web/test}"
puppeteer_version=24.9.0
node_dir="${SKYFRONT_WEB_CACHE:-$HOME/.cache/skyfront-web}/node-puppeteer-$puppeteer_version"
exe="$root/build/bin/skyfront"
[ -x "$exe" ] || { echo "tests/web: $exe is missing: run scripts/build first" >&2; exit 1; }
t0=$SECONDS
lap() { echo "tests/web: $1 took $((SECONDS - t0)) s"; t0=$SECONDS; }

# ---- tools: Chromium, node, puppeteer-core (pinned, into a cache, never the repository) ----
missing=()
for tool in chromium:chromium node:nodejs npm:npm sqlite3:sqlite3 python3:python3; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "tests/web: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
if [ ! -f "$node_dir/node_modules/puppeteer-core/package.json" ]; then
  rm -rf "$node_dir.part"
  mkdir -p "$node_dir.part"
  echo '{"private": true}' > "$node_dir.part/package.json"
  (cd "$node_dir.part" && npm install --no-audit --no-fund --silent "puppeteer-core@$puppeteer_version")
  rm -rf "$node_dir"
  mv "$node_dir.part" "$node_dir" # whole or not at all
fi
lap "tools"

"$root/scripts/web" --build
lap "the web build"

# ---- the desktop's references: the journey's pictures and coins, the replay's hash ----
rm -rf "$work"
mkdir -p "$work/native" "$work/browser"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$exe" --assets "$root/assets" --store "$work/native/profile.sqlite" \
  --headless --frames 2040 --keys "$root/tests/web/journey.keys" --shots "$work/native" --every 60 \
  >"$work/native/run.log" 2>&1 || { tail -20 "$work/native/run.log"; exit 1; }
coins="$(sqlite3 -batch -noheader -readonly "$work/native/profile.sqlite" "SELECT value FROM settings WHERE key = 'jinbi_num';")"
replay="$root/tests/fixtures/replays/stage1.replay"
verdict="$(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$exe" --assets "$root/assets" --headless --replay "$replay" 2>/dev/null |
  grep 'skyfront: replay')" || { echo "tests/web: the desktop does not replay $replay"; exit 1; }
hash="$(echo "$verdict" | sed -n 's/.*state hash \([0-9a-f]*\), same as recorded.*/\1/p')"
[ -n "$hash" ] || { echo "tests/web: the desktop's replay diverged: $verdict"; exit 1; }
lap "the desktop references"

# ---- serve and drive the browser ----
python3 "$root/hosts/web/serve.py" "$root/build-web/site" --mount "/tests=$root/tests" --mount "/work=$work" \
  --port-file "$work/port" >"$work/serve.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { cat "$work/serve.log"; exit 1; }
base="http://127.0.0.1:$(cat "$work/port")"
NODE_PATH="$node_dir/node_modules" node "$root/tests/web/browser.cjs" --url "$base/" --keys "$root/tests/web/journey.keys" \
  --native "$base/work/native" --coins "$coins" --replay "/tests/fixtures/replays/stage1.replay" --replay-hash "$hash" \
  --out "$work/browser"
lap "the browser checks"
