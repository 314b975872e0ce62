#!/bin/bash
# Long play: the built program plays the first game and the second sequel to their game overs,
# one after the other, for a given number of minutes in one process, and the program's resident
# memory is printed as it goes. A slow rise across many game overs (memory a game start takes and
# never gives back) shows here and nowhere else: it is a check to run by hand, not a test.
#
#   tools/long-play.sh [-m MINUTES] [-i SECONDS] [-p PROGRAM]
#
#   -m  minutes of play (default 45)
#   -i  seconds between two samples (default 30)
#   -p  the program (default build/app/vyrdan-annals beside this folder); it finds its resources
#       beside its own folder, as a build's does
#
# It runs on its own virtual X server (Xvfb, 1280 x 800) and its own home in a temporary folder,
# so that the player's settings are never touched; the program is driven by its test script hook
# (VYRDAN_TEST_SCRIPT), whose keys and clicks go through the X server. Each sample line gives the
# minute, the resident memory (VmRSS), the resident part of the main heap and the game overs so
# far. At the end, for 30 minutes or more, the highest resident memory of minutes 5 to 20 and of
# the last 15 minutes; the status is 1 when the second is more than 10 MB above the first.
set -u

minutes=45
interval=30
here=$(cd "$(dirname "$0")" && pwd)
program="$here/../build/app/vyrdan-annals"

usage() {
    echo "usage: $0 [-m MINUTES] [-i SECONDS] [-p PROGRAM]" >&2
    exit 2
}
while getopts "m:i:p:h" opt; do
    case $opt in
    m) minutes=$OPTARG ;;
    i) interval=$OPTARG ;;
    p) program=$OPTARG ;;
    *) usage ;;
    esac
done
[[ $minutes =~ ^[1-9][0-9]{0,3}$ ]] || { echo "$0: minutes must be a whole number from 1 to 9999" >&2; exit 2; }
[[ $interval =~ ^[1-9][0-9]{0,3}$ ]] || { echo "$0: seconds must be a whole number from 1 to 9999" >&2; exit 2; }
[ -x "$program" ] || { echo "$0: no program at $program (build the vyrdan-annals target)" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "$0: Xvfb is missing (package xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/long-play.XXXXXX") || exit 1
xpid=
ppid_=
finish() {
    [ -n "$ppid_" ] && kill "$ppid_" 2> /dev/null && wait "$ppid_" 2> /dev/null
    [ -n "$xpid" ] && kill "$xpid" 2> /dev/null && wait "$xpid" 2> /dev/null
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

# A display of our own: Xvfb names the first free one.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3> "$work/display" 2> "$work/xvfb.log" &
xpid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2> /dev/null || break
    sleep 0.1
done
display=$(tr -dc 0-9 < "$work/display")
[ -n "$display" ] || { echo "$0: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

home="$work/home"
mkdir -p -m 700 "$home/config" "$home/data/vyrdan-annals" "$home/cache" "$home/run"

# A round, a game of each, takes most of a minute: the script holds more rounds than the minutes
# can play, and the program is ended when they are over.
rounds=$((minutes * 4 + 20))

# From the game select, on the game before, through one arcade game of the game KEY steps away to
# its game over, back to the game select. The first game's demo loses a life to each press of
# button B (Right Shift); the sequel's ends by itself. What follows a game over depends on the
# score and the achievements (the achievements screen, one page or more, or the main menu), so the
# top-left corner, where those screens have their back item, is clicked until the game select,
# which has nothing there, is reached whatever came first. The sequel's first start shows its
# intro; the rating prompt its level 2 brings is answered "never again".
play() {  # name, key, steps, lives to lose, intro
    for _ in $(seq "$3"); do printf 'key %s\nwait 30\n' "$2"; done
    printf 'key return\nscene MainMenu\nwait 90\nclick text play_button\n'
    [ "$5" = intro ] && printf 'scene IntroScene\nwait 60\nkey escape\n'
    printf 'scene SelectMode\nwait 90\nclick text arcade_mode_button\nscene EmuScene\nwait 120\n'
    for _ in $(seq "$4"); do printf 'hold 10 right shift\nwait 60\n'; done
    printf 'scene GameOverScene\nprint game over %s\n' "$1"
    for _ in 1 2 3 4 5 6; do printf 'wait 120\nclick 60 60\n'; done
    printf 'scene GameSelect2\nwait 60\n'
}
{
    # A first start opens the game select on the first sequel, the first game to its left.
    printf 'dialog 2\nscene TapToStart\nwait 60\nkey a\nscene GameSelect2\nwait 60\n'
    play first left 1 5 no
    play sequel right 2 0 intro
    for _ in $(seq "$rounds"); do
        play first left 2 5 no
        play sequel right 2 0 no
    done
} | sed 's/^scene \(.*\)$/&\nprint at \1/' > "$work/script"

(
    cd "$work" || exit 1
    exec env DISPLAY=":$display" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE=/dev/null VYRDAN_TEST_SCRIPT="$work/script" "$program"
) > "$work/out" 2>&1 &
ppid_=$!

# Resident memory in MB: the whole process (VmRSS) and its main heap (the [heap] mapping).
rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$ppid_/status" 2> /dev/null; }
heap() {
    awk '/\[heap\]/ { h = 1; next } /^[0-9a-f]+-/ { h = 0 } h && /^Rss:/ { s += $2 } END { printf "%.1f", s / 1024 }' \
        "/proc/$ppid_/smaps" 2> /dev/null
}
overs() { grep -c '^game over ' "$work/out"; }

echo "minute  VmRSS MB  heap MB  game overs (first game + sequel)"
start=$(date +%s)
samples=()
last=-1
moved=$start
while :; do
    now=$(date +%s)
    elapsed=$((now - start))
    kill -0 "$ppid_" 2> /dev/null || { echo "the program ended after $elapsed s:"; tail -20 "$work/out"; exit 1; }
    r=$(rss)
    [ -n "$r" ] || break
    n=$(overs)
    printf '%6.1f  %8s  %7s  %d\n' "$(awk -v s="$elapsed" 'BEGIN { print s / 60 }')" "$r" "$(heap)" "$n"
    samples+=("$elapsed $r")
    [ "$elapsed" -ge $((minutes * 60)) ] && break
    # A round takes well under a minute even on a busy machine: five without a game over is a
    # play that went off its road (a scene that did not come).
    [ "$n" != "$last" ] && last=$n && moved=$now
    if [ $((now - moved)) -gt 300 ]; then
        echo "no game over for five minutes: the play is stuck; the program's last lines:"
        tail -20 "$work/out"
        exit 1
    fi
    sleep "$interval"
done

# A script step that could not be carried out stops the play: say so, the figures mean less.
if grep -q '^test script' "$work/out"; then
    echo "the play stopped:"
    grep '^test script' "$work/out" | head -5
fi
printf '%s\n' "${samples[@]}" | awk -v m="$minutes" '
    { t = $1 / 60; if (t >= 5 && t <= 20 && $2 > early) early = $2
      if (t >= m - 15 && $2 > late) late = $2 }
    END { if (m < 30) exit 0
          printf "highest in minutes 5 to 20: %.1f MB; in the last 15 minutes: %.1f MB (%+.1f MB)\n", early, late, late - early
          exit late > early + 10 }'
