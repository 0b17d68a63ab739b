#!/usr/bin/env bash
# Records tests/fixtures/replays/stage1.replay again from tests/e2e/stage1.keys with a
# prepared profile (every level at the top but firepower, coins to buy it). Run it when a
# deliberate change of the game's rules makes the fixture's final state change (the
# e2e_replay_fixture test says so), and raise kReplayBuildId in shell/StateHash.h when
# old recordings can no longer play out the same.
# Usage: tests/e2e/record_fixture.sh [SKYFRONT]   (default: build/bin/skyfront)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${1:-$root/build/bin/skyfront}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sqlite3 -batch "$work/profile.sqlite" "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);
  INSERT INTO settings VALUES ('HL_LV', 8), ('HJ_LV', 5), ('LJ_LV', 5), ('DZ_LV', 5), ('XL_LV', 5), ('jinbi_num', 20000);"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$exe" --assets "$root/assets" --store "$work/profile.sqlite" --headless \
  --frames 6400 --draw-every 1000000 --keys "$root/tests/e2e/stage1.keys" \
  --record "$root/tests/fixtures/replays/stage1.replay" | tail -1
sqlite3 -batch "$work/profile.sqlite" "SELECT 'nowIndex ' || value FROM settings WHERE key = 'nowIndex';"
