#!/usr/bin/env bash
# tools/long-play.sh with a stand-in program, and its goal figures on made-up samples.
# Usage: LongPlayTest.sh <source dir> <case: program | figures>
set -euo pipefail
src=$1
case_name=$2
work=$(mktemp -d)
lp=
stub=
# Whether the script still runs, and whether the stand-in does. By what the process is, not by its
# number alone: a number is given to another process once its own has ended, and CI starts
# thousands of them a minute beside this test.
script_runs() { [ -n "$lp" ] && grep -qF long-play.sh "/proc/$lp/cmdline" 2> /dev/null; }
stand_in_runs() { [ -n "$stub" ] && grep -qF stand-in "/proc/$stub/cmdline" 2> /dev/null; }
cleanup() {
  script_runs && kill "$lp" 2> /dev/null
  stand_in_runs && kill -KILL "$stub" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

case "$case_name" in
program)
  # A program named relative to the caller's folder, which ignores TERM: it must start, and the
  # script, ended, must end it all the same (KILL after its grace time of 10 s).
  mkdir "$work/bin"
  cat > "$work/bin/stand-in" <<'PROGRAM'
#!/usr/bin/env bash
trap '' TERM
echo $$ > "$STAND_IN_PID"
while :; do sleep 0.2; done
PROGRAM
  chmod +x "$work/bin/stand-in"
  export STAND_IN_PID=$work/pid
  cd "$work"
  bash "$src/tools/long-play.sh" -m 1 -p bin/stand-in > "$work/log" 2>&1 &
  lp=$!
  # Until the forked shell has run the script, its command line is still this test's: wait on
  # the process itself there (a number given again would only make the wait longer).
  for _ in $(seq 600); do
    [ -s "$work/pid" ] && break
    kill -0 "$lp" 2> /dev/null || break
    sleep 0.1
  done
  [ -s "$work/pid" ] || fail "the program was not started"
  stub=$(cat "$work/pid")
  kill "$lp"
  # The grace time and a second of sampling, with room for a busy machine.
  for _ in $(seq 600); do
    script_runs || break
    sleep 0.1
  done
  script_runs && fail "the script still runs 60 s after TERM"
  lp=
  stand_in_runs && fail "the program still runs after the script ended"
  stub=
  grep -q "still there 10 s after TERM: killed" "$work/log" || fail "no word of the KILL"
  ;;
figures)
  # Samples of a 45 minute play, one a second: rounds of 72 s, the first game then the sequel; each
  # game sits at its low in the menus, then climbs some 75 MB to its peak, which varies a few MB
  # from game to game. A leak of RISE MB across the 25 minutes between the windows' middles is
  # added throughout; SPIKE MB more in one late game only; samples end at minute END.
  samples() {  # rise, spike, end
    awk -v rise="$1" -v spike="$2" -v end="$3" 'BEGIN {
      srand(7)
      for (t = 0; t <= end * 60; t++) {
        game = int(t / 36); s = t % 36
        if (s == 0) { top = (game % 2 ? 246 : 230) + rand() * 6 - 3; base = 170 + rand() * 6 - 3 }
        leak = rise * t / 1500
        extra = game == 60 ? spike : 0
        r = s < 8 || s > 32 ? base : base + (top + extra - base) * (s < 20 ? (s - 8) / 12 : 1 - (s - 20) / 24)
        printf "%d %d %d\n", t, (r + leak + rand()) * 1024, game
      }
    }'
  }
  # Each row: rise, spike, end of the samples, the status and a line the figures must hold.
  while read -r rise spike end want line; do
    samples "$rise" "$spike" "$end" > "$work/samples"
    set +e
    awk -v minutes=45 -f "$src/tools/long-play-figures.awk" "$work/samples" > "$work/log"
    got=$?
    set -e
    [ "$got" = "$want" ] || fail "rise $rise, spike $spike, end $end: status $got, not $want"
    grep -q -- "${line//_/ }" "$work/log" || fail "rise $rise, spike $spike, end $end: no line '${line//_/ }'"
  done <<'ROWS'
0  0  45 0 goal_(a_median_at_most_10_MB_higher_in_the_last_15_minutes):_met
0  25 45 0 goal_(a_median_at_most_10_MB_higher_in_the_last_15_minutes):_met
6  0  45 0 goal_(a_median_at_most_10_MB_higher_in_the_last_15_minutes):_met
14 0  45 1 goal_(a_median_at_most_10_MB_higher_in_the_last_15_minutes):_missed
0  0  25 1 no_whole_game_in_the_last_15_minutes
ROWS
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
