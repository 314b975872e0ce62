# The goal figures of a long play (tools/long-play.sh), from its samples of resident memory: one
# line a sample, "SECONDS VmRSS-in-kB GAME-OVERS-SO-FAR", a sample every second or two.
#
#   awk -v minutes=M -f long-play-figures.awk SAMPLES
#
# Resident memory swings some 75 MB within one game (a board's start and its end), so the highest
# sample of a window says more about where in a game a sample fell than about a leak. Like is
# compared with like instead: the samples between two game overs are one game's, the first game's
# and the sequel's by turns (the first game before an even count); each whole game gives its peak
# and its low, and for each of the two games the median of those of the games wholly inside minutes
# 5 to 20 is compared with the median of those wholly inside the last 15 minutes. Memory a game
# start takes and never gives back raises both; the status is 1 when either rises more than 10 MB
# for either game, or when a window holds no whole game of one of them.
BEGIN {
    limit = 10
    early0 = 5 * 60; early1 = 20 * 60; late0 = (minutes - 15) * 60; late1 = minutes * 60
    name[0] = "first game"; name[1] = "sequel"
}
{
    t = $1; r = $2 / 1024; g = $3
    if (!(g in from)) { from[g] = t; peak[g] = r; low[g] = r }
    to[g] = t
    if (r > peak[g]) peak[g] = r
    if (r < low[g]) low[g] = r
    if (t >= early0 && t <= early1 && r > top1) top1 = r
    if (t >= late0 && t <= late1 && r > top2) top2 = r
    lastg = g
}
function median(a, k,    i, j, v) {  # a[1..k], sorted in place; k is small (a few dozen)
    for (i = 2; i <= k; i++) {
        v = a[i]
        for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]
        a[j + 1] = v
    }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
# The median peak (what = "peak") or low of the whole games of kind k inside [a, b]; the count in
# count_.
function window(k, what, a, b,    g, m, v) {
    m = 0
    for (g = k; g < lastg; g += 2) {  # the last count's game is cut off by the end of the play
        if (!(g in from) || from[g] < a || to[g] > b) continue
        v[++m] = what == "peak" ? peak[g] : low[g]
    }
    count_ = m
    return m ? median(v, m) : 0
}
END {
    if (minutes < 30) {
        print "(the goal figures need a play of 30 minutes or more)"
        exit 0
    }
    status = 0
    print "each whole game's peak and low resident memory, the median of the games in minutes 5 to 20"
    print "and of those in the last 15 minutes:"
    for (k = 0; k <= 1; k++) {
        line = sprintf("  %-10s", name[k])
        for (w = 1; w <= 2; w++) {
            what = w == 1 ? "peak" : "low"
            e = window(k, what, early0, early1); ne = count_
            l = window(k, what, late0, late1); nl = count_
            if (!ne || !nl) {
                printf "  %s: no whole game in %s\n", name[k], !ne ? "minutes 5 to 20" : "the last 15 minutes"
                status = 1
                break
            }
            line = line sprintf("  %s %.1f and %.1f MB (%+.1f)", what, e, l, l - e)
            if (l > e + limit) status = 1
        }
        if (ne && nl) print line sprintf("  (%d and %d games)", ne, nl)
    }
    if (top1 && top2)
        printf "highest sample in minutes 5 to 20: %.1f MB; in the last 15 minutes: %.1f MB (%+.1f MB)\n", top1, top2, top2 - top1
    printf "goal (a median at most %d MB higher in the last 15 minutes): %s\n", limit, status ? "missed" : "met"
    exit status
}
