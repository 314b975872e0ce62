#!/bin/bash
# Long play: the built program plays the first game and the second sequel to their game overs,
# one after the other, for a given number of minutes in one process, and the program's resident
# memory is printed as it goes. A slow rise across many game overs (memory a game start takes and
# never gives back) shows here and nowhere else: it is a check to run by hand, not a test.
#
#   tools/long-play.sh [-m MINUTES] [-i SECONDS] [-p PROGRAM]
#
#   -m  minutes of play (default 45)
#   -i  seconds between two printed lines (default 30)
#   -p  the program (default build/app/vyrdan-annals beside this folder); it finds its resources
#       beside its own folder, as a build's does
#
# It runs on its own virtual X server (Xvfb, 1280 x 800) and its own home in a temporary folder,
# so that the player's settings are never touched; the program is driven by its test script hook
# (VYRDAN_TEST_SCRIPT), whose keys and clicks go through the X server. Each printed line gives the
# minute, the resident memory (VmRSS) then and the highest since the line before, the resident
# part of the main heap and the game overs so far. Memory is sampled every second, as it swings some
# 75 MB within one game; at the end, for 30 minutes or more, each game's peak and low are compared,
# those of minutes 5 to 20 with those of the last 15 minutes (long-play-figures.awk says how); the
# status is 1 when they rose more than 10 MB.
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
# The program is started from the work folder: a relative name is the caller's.
[[ $program = /* ]] || program="$PWD/$program"
[ -f "$program" ] && [ -x "$program" ] || { echo "$0: no program at $program (build the vyrdan-annals target)" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "$0: Xvfb is missing (package xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/long-play.XXXXXX") || exit 1
xpid=
ppid_=
# Ends a child of ours: TERM, then KILL when it is still there after a grace time.
stop() {
    kill "$1" 2> /dev/null || return 0
    local until=$((SECONDS + 10))
    while kill -0 "$1" 2> /dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
    if kill -0 "$1" 2> /dev/null; then
        echo "$0: process $1 still there 10 s after TERM: killed" >&2
        kill -KILL "$1" 2> /dev/null
    fi
    wait "$1" 2> /dev/null
}
finish() {
    [ -n "$ppid_" ] && stop "$ppid_"
    [ -n "$xpid" ] && stop "$xpid"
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

# A round, a game of each, takes about a minute: the script holds more rounds than the minutes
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
    local i
    for ((i = 0; i < $3; i++)); do printf 'key %s\nwait 30\n' "$2"; done
    printf 'key return\nscene MainMenu\nwait 90\nclick text play_button\n'
    [ "$5" = intro ] && printf 'scene IntroScene\nwait 60\nkey escape\n'
    printf 'scene SelectMode\nwait 90\nclick text arcade_mode_button\nscene EmuScene\nwait 120\n'
    for ((i = 0; i < $4; i++)); do printf 'hold 10 right shift\nwait 60\n'; done
    printf 'scene GameOverScene\nprint game over %s\n' "$1"
    for _ in 1 2 3 4 5 6; do printf 'wait 120\nclick 60 60\n'; done
    printf 'scene GameSelect2\nwait 60\n'
}
{
    # A first start opens the game select on the first sequel, the first game to its left.
    printf 'dialog 2\nscene TapToStart\nwait 60\nkey a\nscene GameSelect2\nwait 60\n'
    play first left 1 5 no
    play sequel right 2 0 intro
    for ((r = 0; r < rounds; r++)); do
        play first left 2 5 no
        play sequel right 2 0 no
    done
} | sed 's/^scene \(.*\)$/&\nprint at \1/' > "$work/script"

page_kb=$(($(getconf PAGESIZE) / 1024))
(
    cd "$work" || exit 1
    exec env DISPLAY=":$display" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE=/dev/null VYRDAN_TEST_SCRIPT="$work/script" "$program"
) > "$work/out" 2>&1 &
ppid_=$!

# From here on a TERM or INT may come at any moment, and bash can lose its trap when the signal
# comes while it reads a command substitution ("trap: unexpected EOF while looking for matching
# `)'", and the script went on): what follows takes its values with the shell's own read and
# arithmetic, and its commands' output through files, never through $( ).
#
# The resident part of the main heap (the [heap] mapping), in kB, into $heap_kb.
read_heap() {
    heap_kb=0
    awk '/\[heap\]/ { h = 1; next } /^[0-9a-f]+-/ { h = 0 } h && /^Rss:/ { s += $2 } END { print s + 0 }' \
        "/proc/$ppid_/smaps" > "$work/heap" 2> /dev/null && read -r heap_kb < "$work/heap"
}
# The resident memory (VmRSS) in kB into $rss, empty when it could not be read. Read by the shell
# itself, as it is done every second, from the one line of statm: the shell reads a file of many
# lines a line a read, and status, made anew for each, can then lose its VmRSS line.
read_rss() {
    local pages
    rss=
    read -r _ pages _ 2> /dev/null < "/proc/$ppid_/statm" && rss=$((pages * page_kb))
}
# The game overs so far into $n.
read_overs() {
    n=0
    grep -c '^game over ' "$work/out" > "$work/overs" 2> /dev/null
    read -r n < "$work/overs" || n=0
}
# $2 (a whole number) divided by $3, to one decimal place, into the variable named $1.
tenths() {
    local t=$(($2 * 10 + $3 / 2))
    t=$((t / $3))
    printf -v "$1" '%d.%d' $((t / 10)) $((t % 10))
}

echo "minute  VmRSS MB  highest MB  heap MB  game overs (first game + sequel)"
SECONDS=0
last=-1
moved=0
shown=-$interval
top=0
exec 4> "$work/samples"
while :; do
    elapsed=$SECONDS
    read_rss
    if ! kill -0 "$ppid_" 2> /dev/null; then
        wait "$ppid_"
        echo "the program ended after $elapsed s with status $? (128 + N: signal N):"
        ppid_=
        tail -20 "$work/out"
        exit 1
    fi
    [ -n "$rss" ] || { sleep 1; continue; }  # read while it was changing; the next will do
    read_overs
    echo "$elapsed $rss $n" >&4
    [ "$rss" -gt "$top" ] && top=$rss
    done_=$((elapsed >= minutes * 60))
    if [ $((elapsed - shown)) -ge "$interval" ] || [ "$done_" = 1 ]; then
        read_heap
        tenths minute "$elapsed" 60
        tenths rss_mb "$rss" 1024
        tenths top_mb "$top" 1024
        tenths heap_mb "$heap_kb" 1024
        printf '%6s  %8s  %10s  %7s  %d\n' "$minute" "$rss_mb" "$top_mb" "$heap_mb" "$n"
        shown=$elapsed
        top=0
    fi
    [ "$done_" = 1 ] && break
    # A round takes a minute or so even on a busy machine: five minutes without a game over is a
    # play that went off its road (a scene that did not come).
    [ "$n" != "$last" ] && last=$n && moved=$elapsed
    if [ $((elapsed - moved)) -gt 300 ]; then
        echo "no game over for five minutes: the play is stuck; the program's last lines:"
        tail -20 "$work/out"
        exit 1
    fi
    sleep 1
done
exec 4>&-

# A script step that could not be carried out stops the play: say so, the figures mean less.
if grep -q '^test script' "$work/out"; then
    echo "the play stopped:"
    grep '^test script' "$work/out" | head -5
fi
awk -v minutes="$minutes" -f "$here/long-play-figures.awk" "$work/samples"
