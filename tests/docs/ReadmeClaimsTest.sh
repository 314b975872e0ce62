#!/usr/bin/env bash
# What the README tells a player, held against what the program does.
# Usage: ReadmeClaimsTest.sh <source dir> <case> [board-run] [resource root]
#   standin-score: the first game's stand-in draws no score (its picture without input stays the
#                  same while the score grows), so the README must not promise one on screen and
#                  must say where it shows.
#   underrun:      "sound buffer underrun" prints once for each gap in the sound (the audio tests
#                  show it), unlike the other warnings: the README must say so.
#   keys:          in a game no key or pad button inserts a coin, and "a" presses only buttons the
#                  boards do not have (the game layer's tests show both): the README's key list
#                  must not promise a coin key, and must say so.
set -euo pipefail
src=$1
case_name=$2
readme=$src/README.md
fail() { echo "FAIL: $*"; exit 1; }
# The README's text as one line, so that a sentence broken over lines reads whole.
text=$(tr '\n' ' ' < "$readme" | tr -s ' ')

case "$case_name" in
standin-score)
  board_run=$3
  root=$4
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$board_run" "$root" --set vyrdan --frames 300 --png 30:"$work/early.png" --png 300:"$work/late.png" \
    > "$work/out.txt" 2>&1 || fail "board-run: $(cat "$work/out.txt")"
  cmp -s "$work/early.png" "$work/late.png" || fail "the stand-in's picture changes without input: look at what it draws"
  stand_in=$(sed -n "s/.*\(The stand-in sets are small test programs.*\)The sequels' show.*/\1/p" <<< "$text")
  [ -n "$stand_in" ] || fail "the README no longer describes the stand-in sets"
  ! grep -qi "score that grows" <<< "$stand_in" || fail "the README shows a growing score the stand-in does not draw: $stand_in"
  grep -qi "score.*not drawn.*game over" <<< "$stand_in" || fail "the README does not say where the score shows: $stand_in"
  ;;
underrun)
  grep -q '"sound buffer underrun": once for each gap in the sound' <<< "$text" ||
    fail "the README does not say that the underrun line prints once for each gap"
  ;;
keys)
  keys=$(sed -n 's/.*\(Keys in a game.*\)Ctrl+Q quits.*/\1/p' <<< "$text")
  [ -n "$keys" ] || fail "the README no longer lists the keys in a game"
  ! grep -qiE '"c"[^.]*coin|inserts a coin' <<< "${keys//no key or pad button inserts a coin/}" ||
    fail "the README promises a coin key that does nothing: $keys"
  grep -q 'no key or pad button inserts a coin' <<< "$keys" || fail "the README does not say that no key inserts a coin: $keys"
  grep -q '"a" is buttons C and D, which the games do not use' <<< "$keys" ||
    fail "the README does not say what \"a\" does in a game: $keys"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
