#!/usr/bin/env bash
# One stage, end to end, in a real window: Xvfb, the desktop runner `skyfront`, keys
# typed into its window with xdotool, screenshots read back from the window itself. The
# profile is prepared (every level at the top but firepower, coins to buy it) and the
# run uses --autopilot --invincible, so the win is certain. The session is recorded, and
# the recording must replay headless to the same final state.
#
# Usage: window_journey.sh SKYFRONT ASSETS WORK XSHOT
# The runner prints each change of the screen in front (--trace-screens); the script
# waits for those lines and for values in the store file, with generous time limits, and
# sleeps only to let a screen's own animation (a few dozen frames at 60 fps) settle
# before a screenshot.
set -uo pipefail
EXE=$1 ASSETS=$2 WORK=$3 XSHOT=$4
rm -rf "$WORK"
mkdir -p "$WORK"
STORE=$WORK/profile.sqlite
LOG=$WORK/run.log
failures=0
xvfb_pid="" game_pid=""

cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

check() { # check CONDITION-RESULT MESSAGE
  if [ "$1" = 0 ]; then echo "ok   $2"; else echo "FAIL $2"; failures=$((failures + 1)); fi
}
die() {
  echo "FAIL $1"
  echo "---- last lines of the game's log ----"
  grep -v '^INFO: lu_' "$LOG" 2>/dev/null | tail -20
  exit 1
}
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/deps installs it)"
done

value() { sqlite3 -batch -noheader -readonly "$STORE" "SELECT value FROM settings WHERE key = '$1';" 2>/dev/null; }
# wait_value KEY WANT SECONDS: polls the store file until KEY holds WANT.
wait_value() {
  local end=$((SECONDS + $3))
  while [ $SECONDS -lt $end ]; do
    [ "$(value "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# wait_change KEY OLD SECONDS: polls until KEY holds something other than OLD.
wait_change() {
  local end=$((SECONDS + $3)) now
  while [ $SECONDS -lt $end ]; do
    now=$(value "$1")
    [ -n "$now" ] && [ "$now" != "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# wait_screen ID SECONDS: until the screen in front (the last trace line) is ID.
wait_screen() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    [ "$(grep -o 'screen [0-9]* in front' "$LOG" | tail -1)" = "screen $1 in front" ] && return 0
    sleep 0.1
  done
  return 1
}
shot() { # shot NAME: the window's pixels into WORK/NAME.png; sets MEAN
  local out
  out=$("$XSHOT" grab "$WID" "$WORK/$1.png") || die "screenshot $1"
  MEAN=$(echo "$out" | awk '{print $3}')
  echo "     shot $1.png ($out)"
}
differs() { # differs A B MIN: share of a grid that differs is at least MIN
  local share
  share=$("$XSHOT" diff "$WORK/$1.png" "$WORK/$2.png")
  awk -v s="$share" -v m="$3" 'BEGIN { exit !(s >= m) }'
}
same() { [ "$("$XSHOT" diff "$WORK/$1.png" "$WORK/$2.png")" = "0.000" ]; }
key() { xdotool key --delay 60 "$@"; }

# ---- X server and the prepared profile ----
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || die "Xvfb did not start"
export DISPLAY=:$(tr -d '\n' <"$WORK/display")
echo "     Xvfb on $DISPLAY"

sqlite3 -batch "$STORE" "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);
  INSERT INTO settings VALUES ('HL_LV', 8), ('HJ_LV', 5), ('LJ_LV', 5), ('DZ_LV', 5), ('XL_LV', 5), ('jinbi_num', 20000);" \
  || die "cannot prepare the store"

# ---- launch ----
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$EXE" --assets "$ASSETS" --store "$STORE" --autopilot --invincible \
  --record "$WORK/session.replay" --trace-screens >"$LOG" 2>&1 &
game_pid=$!
WID=$(timeout 20 xdotool search --sync --name '^Skyfront$' | head -1)
[ -n "$WID" ] || die "no Skyfront window appeared"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
sleep 0.5
shot 01_logo
awk -v m="$MEAN" 'BEGIN { exit !(m > 230) }'; check $? "the logo (white) is in the window first"
wait_screen 6 10 || die "the main menu did not replace the logo"
sleep 0.5
shot 02_menu
differs 01_logo 02_menu 0.3; check $? "the main menu replaced the logo"

# ---- menu -> stage select with the daily reward -> claim ----
key Return; sleep 0.8 # reveal (30 frames)
shot 03_menu_revealed
key Return # start
wait_screen 8 5 || die "start did not open the stage select with the daily reward"
sleep 1
shot 04_daily_reward
differs 03_menu_revealed 04_daily_reward 0.3; check $? "Enter on start opened the stage select"
[ "$(value nowIndex)" = 1 ]; check $? "the stage select wrote nowIndex 1"
key Return # claim
wait_change jinbi_num 20000 5; check $? "the claim added coins on disk ($(value jinbi_num))"
[ "$(value year)-$(value month)-$(value day)" = "$(date +%Y-%-m-%-d)" ]; check $? "the claim stored today's date"
coins=$(value jinbi_num)
wait_screen 4 10; check $? "the reward panel handed the keys to the stage select"
sleep 0.5
shot 05_stage_select
differs 04_daily_reward 05_stage_select 0.1; check $? "the reward panel closed"

# ---- stage 1 -> plane select -> launch -> upgrades ----
key Return
wait_screen 7 5 || die "Enter on stage 1 did not open the plane select"
sleep 0.5
shot 06_plane_select
differs 05_stage_select 06_plane_select 0.3; check $? "Enter on stage 1 opened the plane select"
key Return Right Return
wait_screen 3 10 || die "the launch did not open the upgrade screen"
sleep 0.5
shot 07_upgrades
differs 06_plane_select 07_upgrades 0.3; check $? "the launch opened the upgrade screen"
key Return # buy firepower 9
wait_value HL_LV 9 5; check $? "firepower 9 bought on disk"
[ "$(value jinbi_num)" = $((coins - 9800)) ]; check $? "it cost 9800 coins ($coins -> $(value jinbi_num))"

# ---- battle, pause, continue ----
key Up Return
wait_screen 1 5 || die "next did not open the battle"
wait_value fiyici_game 1 5; check $? "next built the battle (fiyici_game 1 on disk)"
sleep 2
shot 08_battle
battle_mean=$MEAN
key Escape
wait_screen 2 5 || die "Back in battle did not open the pause panel"
sleep 0.5
shot 09_pause
sleep 0.5
shot 09_pause_later
awk -v p="$MEAN" -v b="$battle_mean" 'BEGIN { exit !(p < b) }'; check $? "the pause panel darkens the battle"
same 09_pause 09_pause_later; check $? "nothing moves while paused"
key Return # continue
wait_screen 1 5; check $? "Enter on continue gave the keys back to the battle"
sleep 0.5
shot 10_continued
differs 09_pause_later 10_continued 0.2; check $? "continue brought the battle back"

# ---- the win: about 75 s of the stage at 60 fps ----
wait_screen 13 150 || die "the stage was not won: no card flip"
wait_value nowIndex 2 5; check $? "stage 1 won: nowIndex 2 on disk"
sleep 0.5
shot 11_card_flip
won_coins=$(value jinbi_num)
key Return
wait_value selectIndex 2 5; check $? "Enter turned a card (selectIndex 2 on disk)"
wait_change jinbi_num "$won_coins" 10 # the big card shows, then its coins are credited
prize=$(( $(value jinbi_num) - won_coins ))
sleep 3 # the other five cards turn
shot 12_cards_revealed
[ $prize -ge 100 ] && [ $prize -le 600 ]; check $? "the card's prize is on disk ($prize coins)"

# ---- back to the stage select, the menu, the lobby ----
key Escape
wait_screen 4 5; check $? "Back left the card flip for the stage select"
sleep 0.5
shot 13_stage_select
differs 12_cards_revealed 13_stage_select 0.3; check $? "Back left the card flip"
key BackSpace # the second Back key
wait_screen 6 5; check $? "BackSpace on the stage select opened the menu"
sleep 0.5
shot 14_menu
differs 13_stage_select 14_menu 0.3; check $? "Back on the stage select opened the menu"
key Escape; sleep 0.5
[ "$(grep -c "DaTing: no host lobby available" "$LOG")" = 1 ]; check $? "Back on the menu asked for the host's lobby"
# The mouse is the touch screen: reveal the menu and click its exit item (440, 97 in
# design points, origin bottom left; the window shows the design space 1:1).
key Return; sleep 0.8
xdotool mousemove --window "$WID" 440 $((720 - 97)) click 1
sleep 0.5
[ "$(grep -c "DaTing: no host lobby available" "$LOG")" = 2 ]; check $? "a click on the menu's exit item asked for the lobby"

# ---- close the window; pacing and the recording ----
kill -TERM "$game_pid"
wait "$game_pid"; rc=$?
game_pid=""
check $rc "the runner closed cleanly (exit $rc)"
line=$(grep -o 'skyfront: [0-9]* frames in [0-9.]* s' "$LOG" | tail -1)
frames=$(echo "$line" | awk '{print $2}')
secs=$(echo "$line" | awk '{print $5}')
echo "     $frames frames in $secs s"
awk -v f="$frames" -v s="$secs" 'BEGIN { r = f / s; exit !(r > 57 && r < 61) }'
check $? "frames advanced at 60 per second of wall time ($frames in $secs s)"
grep -q '^@end ' "$WORK/session.replay"; check $? "the session was recorded"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$EXE" --assets "$ASSETS" --headless --replay "$WORK/session.replay" \
  >"$WORK/replay.log" 2>&1
grep -q "same as recorded" "$WORK/replay.log"; check $? "the recorded session replays headless to the same state: $(tail -1 "$WORK/replay.log")"

if [ $failures -eq 0 ]; then
  echo "window journey: all checks passed"
  exit 0
fi
echo "window journey: $failures check(s) failed"
grep -v '^INFO: lu_' "$LOG" | tail -20
exit 1
