#!/usr/bin/env bash
# The run command, with stand-ins for dpkg-query, apt-get, sudo and cmake that log their calls:
# the dependency check asks the package database once, installs exactly what is missing (all of it
# on a fresh machine), installs nothing when all is there, and names any failure with a non-zero
# exit; an existing build tree is built, not configured again; the resources step copies only what
# changed, puts a user's file back over a stand-in written on top of it, and lets a user's set keep
# only its own start states.
# Usage: RunCommandTest.sh <source dir> <case: setup | configure | resources>
set -euo pipefail
src=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A checkout of the scripts alone, and stand-in tools first on the PATH.
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$src/scripts/run.sh" "$src/scripts/setup-debian.sh" "$work/tree/scripts/"
log=$work/calls.log
: > "$log"
# dpkg-query as the real one answers: a line for each package it knows (installed or not), and for a
# name it never saw a message on standard error and status 1. $INSTALLED lists the installed ones,
# $KNOWN those that were installed once and removed.
cat > "$work/bin/dpkg-query" <<'TOOL'
#!/usr/bin/env bash
echo "dpkg-query" >> "$CALLS"
status=0
for a in "$@"; do
  case "$a" in -*|*'$'*) continue ;; esac
  if [[ " $INSTALLED " == *" $a "* ]]; then echo "$a install ok installed"
  elif [[ " ${KNOWN:-} " == *" $a "* ]]; then echo "$a deinstall ok config-files"
  else echo "dpkg-query: no packages found matching $a" >&2; status=1
  fi
done
exit $status
TOOL
# apt-get records its calls and the front end it was given, and answers "update" with
# $APT_UPDATE_STATUS and "install" with $APT_STATUS. sudo records and runs what it is given in a
# reset environment, as Debian's does: only the stand-ins' own settings pass.
cat > "$work/bin/apt-get" <<'TOOL'
#!/usr/bin/env bash
echo "apt-get $*" >> "$CALLS"
echo "frontend ${DEBIAN_FRONTEND:-unset}" >> "$CALLS"
case "$1" in
  update) exit "${APT_UPDATE_STATUS:-0}" ;;
  install) exit "${APT_STATUS:-0}" ;;
esac
TOOL
cat > "$work/bin/sudo" <<'TOOL'
#!/usr/bin/env bash
echo "sudo $*" >> "$CALLS"
exec env -i PATH="$PATH" CALLS="$CALLS" APT_STATUS="${APT_STATUS:-0}" \
  APT_UPDATE_STATUS="${APT_UPDATE_STATUS:-0}" "$@"
TOOL
# id answers as root unless $UID_AS says otherwise.
cat > "$work/bin/id" <<'TOOL'
#!/usr/bin/env bash
echo "${UID_AS:-0}"
TOOL
cat > "$work/bin/cmake" <<'TOOL'
#!/usr/bin/env bash
echo "cmake $*" >> "$CALLS"
TOOL
chmod +x "$work/bin/"*
export CALLS=$log PATH="$work/bin:$PATH"
# The script's package list, as the script itself has it.
mapfile -t listed < <(sed -n '/^PACKAGES=(/,/^)/p' "$src/scripts/setup-debian.sh" | sed 's/#.*//' | tr ' ' '\n' |
  grep -v -e '^PACKAGES=(' -e '^)' -e '^$')
[ "${#listed[@]}" -gt 10 ] || fail "could not read the package list: ${listed[*]}"

case "$case_name" in
setup)
  # Each row: what is installed, the apt-get status, whether the caller is root and has sudo; then
  # the exit status and the packages apt-get must be asked for ("-" for no install at all).
  # A PATH of the stand-ins and the few tools the script uses, so that no real sudo or apt-get is met.
  mkdir -p "$work/sysbin"
  for t in bash awk sed mktemp cat tail rm env; do ln -sf "$(command -v $t)" "$work/sysbin/$t"; done
  all="${listed[*]}"
  some="${listed[*]:3}"
  firstthree="${listed[*]:0:3}"
  run_case() { # name installed known apt_status uid sudo expect_status expect_install
    local name=$1 installed=$2 known=$3 apt=$4 uid=$5 sudo=$6 want=$7 wanted=$8
    # An apt status "update:N" fails the update; a plain N fails the install.
    local update_status=0
    case "$apt" in update:*) update_status=${apt#update:}; apt=0 ;; esac
    : > "$log"
    local bin="$work/bin"
    if [ "$sudo" = nosudo ]; then
      bin="$work/bin-nosudo"; rm -rf "$bin"; cp -r "$work/bin" "$bin"; rm "$bin/sudo"
    fi
    set +e
    out=$(INSTALLED="$installed" KNOWN="$known" APT_STATUS=$apt APT_UPDATE_STATUS=$update_status UID_AS=$uid \
          DEBIAN_FRONTEND= PATH="$bin:$work/sysbin" \
          bash "$work/tree/scripts/setup-debian.sh" 2>&1)
    local got=$?
    set -e
    echo "[$name] exit $got: $out"
    [ "$(grep -c '^dpkg-query' "$log")" -eq 1 ] || fail "$name: the package database was asked $(grep -c '^dpkg-query' "$log") times"
    if [ "$want" = 0 ]; then [ "$got" -eq 0 ] || fail "$name: exit $got"
    else
      [ "$got" -ne 0 ] || fail "$name: a failure exited 0"
      [ -n "$out" ] && echo "$out" | grep -q "$want" || fail "$name: no line saying '$want': $out"
    fi
    local asked
    asked=$(sed -n 's/^apt-get install //p' "$log" | tr ' ' '\n' | sed '/^-/d;/^$/d' | sort | tr '\n' ' ')
    if [ "$wanted" = "-" ]; then
      ! grep -q '^apt-get\|^sudo' "$log" || fail "$name: the installer ran: $(cat "$log")"
    elif [ "$wanted" = "-update" ]; then
      grep -q '^apt-get update' "$log" || fail "$name: apt-get update was not run: $(cat "$log")"
      ! grep -q '^apt-get install' "$log" || fail "$name: the install ran after a failed update: $(cat "$log")"
    else
      local expect
      expect=$(echo $wanted | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
      [ "$asked" = "$expect" ] || fail "$name: apt-get was asked for [$asked], not [$expect]"
      grep -q '^apt-get update' "$log" || fail "$name: no apt-get update before the install"
    fi
    # Every apt-get, under sudo too, runs without stopping to ask.
    ! grep '^frontend ' "$log" | grep -qv '^frontend noninteractive$' ||
      fail "$name: apt-get ran without the noninteractive front end: $(cat "$log")"
  }
  # install: the packages apt-get must be asked for; "-" no apt-get at all; "-update" an update alone.
  #        name              installed  known          apt uid  sudo    exit                 install
  run_case all-installed     "$all"     ""             0   0    sudo    0                    -
  run_case fresh-machine     ""         ""             0   0    sudo    0                    "$all"
  run_case some-installed    "$some"    ""             0   0    sudo    0                    "$firstthree"
  run_case removed-before    "$some"    "$firstthree"  0   0    sudo    0                    "$firstthree"
  run_case user-with-sudo    "$some"    ""             0   1000 sudo    0                    "$firstthree"
  grep -q "^sudo .*apt-get install" "$log" || fail "user-with-sudo: apt-get not run through sudo: $(cat "$log")"
  run_case apt-get-fails     ""         ""             100 0    sudo    "apt-get install failed" "$all"
  run_case update-fails      ""         ""             update:100 0 sudo "apt-get update failed" -update
  run_case no-sudo           ""         ""             0   1000 nosudo  "no sudo"            -
  rm "$work/bin/apt-get"
  run_case no-apt-get        ""         ""             0   0    sudo    "apt-get not found"  -
  ;;
configure)
  export INSTALLED="${listed[*]}"
  # The program stands in as a script that says it started.
  mkdir -p "$work/tree/build/app"
  printf '#!/bin/sh\necho started\n' > "$work/tree/build/app/vyrdan-annals"
  chmod +x "$work/tree/build/app/vyrdan-annals"
  bash "$work/tree/scripts/run.sh" > "$work/first.txt"
  grep -q '^cmake -S' "$log" || fail "a tree without a cache was not configured: $(cat "$log")"
  : > "$log"
  touch "$work/tree/build/CMakeCache.txt"
  bash "$work/tree/scripts/run.sh" > "$work/second.txt"
  grep -q started "$work/second.txt" || fail "the program did not start"
  ! grep -q '^cmake -S' "$log" || fail "an existing build tree was configured again: $(cat "$log")"
  grep -q '^cmake --build build' "$log" || fail "the tree was not built: $(cat "$log")"
  ;;
resources)
  export PATH=${PATH#"$work/bin:"}
  mkdir -p "$work/res/roms/vyfi" "$work/out"
  echo "picture" > "$work/res/a.png"
  echo "user rom" > "$work/res/roms/vyfi/vyfi_i386.bin"
  copy() { cmake -DSOURCE="$work/res" -DDESTINATION="$work/out" -P "$src/cmake/CopyResources.cmake"; }
  copy
  [ "$(cat "$work/out/roms/vyfi/vyfi_i386.bin")" = "user rom" ] || fail "not copied"
  # A copy that keeps the times (cp -p) still changes the inode's change time: that is what tells
  # a skipped file from one copied again.
  before=$(stat -c '%i %Y %y %z' "$work/out/a.png" "$work/out/roms/vyfi/vyfi_i386.bin")
  sleep 1.1
  copy
  after=$(stat -c '%i %Y %y %z' "$work/out/a.png" "$work/out/roms/vyfi/vyfi_i386.bin")
  [ "$before" = "$after" ] || fail "unchanged files were copied again: $before / $after"
  # A stand-in generator writes its own file over the user's: the next copy puts the user's back.
  echo "stand-in" > "$work/out/roms/vyfi/vyfi_i386.bin"
  copy
  [ "$(cat "$work/out/roms/vyfi/vyfi_i386.bin")" = "user rom" ] || fail "a stand-in stayed over the user's file"
  # The stand-in start states were made from the stand-in programs: a user's set keeps its own
  # states and loses the others; a stand-in set the user did not replace keeps them all.
  mkdir -p "$work/out/roms/vyjet"
  echo "user state" > "$work/res/roms/vyfi/vyfi_2p_saveState_medium"
  sleep 1.1
  for state in vyfi/vyfi_saveState_medium vyfi/vyfi_2p_saveState_medium vyjet/vyjet_saveState_medium; do
    echo "stand-in state" > "$work/out/roms/$state"
  done
  copy
  [ ! -e "$work/out/roms/vyfi/vyfi_saveState_medium" ] || fail "a stand-in start state stayed with the user's set"
  [ "$(cat "$work/out/roms/vyfi/vyfi_2p_saveState_medium")" = "user state" ] || fail "the user's start state was not kept"
  [ -e "$work/out/roms/vyjet/vyjet_saveState_medium" ] || fail "a stand-in set lost its start state"
  [ "$(cat "$work/out/roms/vyfi/vyfi_i386.bin")" = "user rom" ] || fail "the user's set changed"
  ;;
summary)
  # The test command with stand-in builds and test runs: the Release tests fail, then the
  # sanitizer builds fail. Every failure is listed at the end, the failed builds' tests are not
  # run, and the exit status is non-zero.
  export INSTALLED="${listed[*]}"
  cp "$src/scripts/test.sh" "$work/tree/scripts/"
  cat > "$work/bin/cmake" <<'TOOL'
#!/usr/bin/env bash
echo "cmake $*" >> "$CALLS"
# "-S . -B <dir>" makes the folder; "--build <dir>" of a folder named in $FAILING_BUILDS fails.
if [ "$1" = -S ]; then mkdir -p "$4"; fi
if [ "$1" = --build ] && [[ " $FAILING_BUILDS " == *" $2 "* ]]; then echo "build of $2 failed" >&2; exit 2; fi
exit 0
TOOL
  cat > "$work/bin/ctest" <<'TOOL'
#!/usr/bin/env bash
echo "ctest in ${PWD##*/}: $*" >> "$CALLS"
mkdir -p Testing/Temporary
echo "12:Suite.AFailingCase" > Testing/Temporary/LastTestsFailed.log
exit 8
TOOL
  chmod +x "$work/bin/"*
  set +e
  out=$(FAILING_BUILDS="build-asan build-tsan" bash "$work/tree/scripts/test.sh" 2>&1)
  got=$?
  set -e
  echo "$out"
  [ "$got" -ne 0 ] || fail "failures exited 0"
  summary=$(echo "$out" | sed -n '/^Failed:$/,$p')
  for line in "Release tests:" "  Suite.AFailingCase" "ASan+UBSan build: the build failed" \
              "ThreadSanitizer build: the build failed"; do
    echo "$summary" | grep -qF -- "$line" || fail "the closing summary does not list '$line'"
  done
  [ "$(grep -c '^ctest' "$log")" -eq 1 ] || fail "tests of a failed build ran: $(grep '^ctest' "$log")"
  grep -q -- '--no-tests=error' "$log" || fail "ctest may pass on no test at all: $(grep '^ctest' "$log")"
  ;;
ci-stage)
  # A CI stage that mounts a folder and starts a process that would run for ten minutes. A signal
  # to CI ends it at once, and so does SIGKILL, which no trap sees: the process is gone and the
  # mount was never seen outside the stage. A stage past its time limit is ended with a line.
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: mount namespaces need root"; exit 77; }
  export PATH=${PATH#"$work/bin:"}
  token="vy-ci-stage-$$-$RANDOM"
  mkdir -p "$work/mnt"
  cat > "$work/ci.sh" <<TOOL
#!/usr/bin/env bash
set -euo pipefail
. "$src/.ci/stage.sh"
trap end_stage EXIT
trap 'exit 143' TERM
run_stage "\$1" "a long stage" bash -c 'mount -t tmpfs tmpfs "$work/mnt" && touch "$work/mnt/inside" &&
  touch "$work/started" && exec -a $token sleep 600'
TOOL
  gone() { # <what> : waits up to a minute for the sleeper to be gone
    local i
    for i in $(seq 600); do pgrep -f "$token" >/dev/null || return 0; sleep 0.1; done
    fail "$1: the stage's process still runs"
  }
  for how in TERM KILL; do
    rm -f "$work/started"
    bash "$work/ci.sh" 10m & ci=$!
    for i in $(seq 600); do [ -e "$work/started" ] && break; sleep 0.1; done
    [ -e "$work/started" ] || fail "$how: the stage did not start"
    pgrep -f "$token" >/dev/null || fail "$how: the stage's process is not running"
    ! findmnt -rn "$work/mnt" >/dev/null || fail "$how: the stage's mount is seen outside it"
    [ ! -e "$work/mnt/inside" ] || fail "$how: the stage wrote into the folder outside its mount"
    kill -"$how" "$ci"
    set +e; wait "$ci"; got=$?; set -e
    [ "$got" -ne 0 ] || fail "$how: CI ended with status 0"
    gone "$how"
  done
  set +e; out=$(bash "$work/ci.sh" 2s 2>&1); got=$?; set -e
  [ "$got" -eq 124 ] || fail "a stage past its limit ended with status $got: $out"
  echo "$out" | grep -q "a long stage went past its time limit (2s) and was ended" || fail "no line for the limit: $out"
  gone "time limit"
  ;;
ci-sources | ci-leftovers)
  # .ci/run up to making the root, with stand-ins for apt-get, apt-config, mmdebstrap and the
  # namespace tools (the namespaces themselves are the ci-stage case's). mmdebstrap logs the
  # sources it was given and fails, which ends the run there.
  mkdir -p "$work/ci/.ci" "$work/ci-bin" "$work/var"
  cp "$src/.ci/run" "$src/.ci/stage.sh" "$work/ci/.ci/"
  for f in x86-8086/metadata.json x86-8086/tests-sample.jsonl.gz z80/tests-sample.jsonl.gz; do
    mkdir -p "$work/shared/testdata/${f%/*}"; : > "$work/shared/testdata/$f"
  done
  # apt lists its entries only when $LISTS exists; "update" makes it unless $APT_UPDATE_STATUS fails it.
  # With $BAD_SOURCES it cannot read the sources at all, and says so as apt does.
  cat > "$work/ci-bin/apt-get" <<'TOOL'
#!/usr/bin/env bash
echo "apt-get $1" >> "$CALLS"
if [ -n "${BAD_SOURCES:-}" ]; then
  echo "E: Malformed entry 1 in list file /etc/apt/sources.list.d/bad.list (Component)" >&2
  echo "E: The list of sources could not be read." >&2
  exit 100
fi
case "$1" in
  indextargets) [ -e "$LISTS" ] && printf '%s\n' "deb http://archive.invalid/deb/ bookworm main" \
      "deb http://archive.invalid/deb/ bookworm-updates main" "deb-src http://archive.invalid/deb/ bookworm main" ;;
  update) [ "${APT_UPDATE_STATUS:-0}" -eq 0 ] || exit "$APT_UPDATE_STATUS"; [ -n "${NO_ENTRY:-}" ] || touch "$LISTS" ;;
esac
exit 0
TOOL
  printf '#!/bin/sh\nexit 0\n' > "$work/ci-bin/apt-config"
  cat > "$work/ci-bin/mmdebstrap" <<'TOOL'
#!/usr/bin/env bash
echo "mmdebstrap $*" >> "$CALLS"
echo $$ > "$CALLS.mmdebstrap-pid"
[ -z "${MMDEBSTRAP_SLEEP:-}" ] || exec sleep "$MMDEBSTRAP_SLEEP"
exit 3
TOOL
  # setpriv and unshare hand on what follows their "--".
  for t in setpriv unshare; do
    printf '#!/usr/bin/env bash\nwhile [ "$1" != -- ]; do shift; done\nshift\nexec "$@"\n' > "$work/ci-bin/$t"
  done
  printf '#!/bin/sh\necho 0\n' > "$work/ci-bin/id"
  chmod +x "$work/ci-bin/"*
  export PATH="$work/ci-bin:${PATH#"$work/bin:"}" LISTS="$work/lists" VY_CI_WORKDIR="$work/var"
  ci() { # runs .ci/run; its output in $out, its status in $got
    : > "$log"; rm -f "$log.mmdebstrap-pid"
    set +e; out=$(bash "$work/ci/.ci/run" 2>&1 </dev/null); got=$?; set -e
    echo "$out"
  }
  if [ "$case_name" = ci-sources ]; then
    # Each row: whether apt has its lists, what "update" does, whether apt can read the sources at
    # all, whether a mirror is named; then what the run must say and where the root is made from
    # (the machine's entry, the mirror's, or nowhere).
    mirror=http://mirror.invalid/deb/
    run_case() { # name lists update-status no-entry bad-sources mirror expect-line expect-root
      local name=$1 lists=$2 update=$3 noentry=$4 bad=$5 usemirror=$6 line=$7 made=$8
      rm -f "$LISTS"; [ "$lists" = no ] || touch "$LISTS"
      APT_UPDATE_STATUS=$update NO_ENTRY=$noentry BAD_SOURCES=$bad \
        VY_CI_MIRROR=$([ "$usemirror" = no ] || echo "$mirror") ci
      [ "$got" -ne 0 ] || fail "$name: a run whose mmdebstrap failed exited 0"
      echo "$out" | grep -qF "$line" || fail "$name: no line saying '$line': $out"
      case "$made" in
        machine)
          grep -q "^mmdebstrap .*deb http://archive.invalid/deb/ bookworm main" "$log" ||
            fail "$name: the root was not made from the machine's entry: $(cat "$log")"
          ! grep -q "^mmdebstrap .*deb-src" "$log" || fail "$name: a source-package entry reached the root"
          ! echo "$out" | grep -q "sources have no Debian 12" || fail "$name: said the sources have no entry" ;;
        mirror)
          grep -q "^mmdebstrap .*deb $mirror bookworm main" "$log" ||
            fail "$name: the root was not made from the mirror: $(cat "$log")"
          ! grep -q "^mmdebstrap .*archive.invalid" "$log" || fail "$name: the machine's main entry was used beside the mirror" ;;
        none) ! grep -q "^mmdebstrap" "$log" || fail "$name: made a root without an entry" ;;
      esac
      if [ "$lists" = yes ] || [ "$usemirror" = yes ]; then
        ! grep -q "^apt-get update" "$log" || fail "$name: fetched the lists though it needed none: $(cat "$log")"
      fi
    }
    #        name              lists update no-entry bad mirror line                                               root
    run_case lists-there       yes   0      ""       ""  no     "could not make the Debian root"                   machine
    run_case lists-empty       no    0      ""       ""  no     "fetching the package lists"                       machine
    run_case no-entry          no    0      1        ""  no     "have no Debian 12 (bookworm) main entry"          none
    run_case update-fails      no    100    ""       ""  no     "apt-get update failed on the host (status 100)"   none
    run_case unreadable        yes   0      ""       1   no     "apt cannot read this machine's package sources"   none
    run_case unreadable-says   yes   0      ""       1   no     "The list of sources could not be read."           none
    run_case unreadable-mirror yes   0      ""       1   yes    "going on with VY_CI_MIRROR alone"                 mirror
    run_case mirror-no-lists   no    0      ""       ""  yes    "could not make the Debian root"                   mirror
  else
    touch "$LISTS"
    # A run killed with SIGKILL (its trap never runs) leaves its folder; so did older scripts.
    MMDEBSTRAP_SLEEP=600 bash "$work/ci/.ci/run" >/dev/null 2>&1 </dev/null & killed=$!
    for i in $(seq 300); do [ -s "$log.mmdebstrap-pid" ] && break; sleep 0.1; done
    [ -s "$log.mmdebstrap-pid" ] || fail "the run to be killed did not reach mmdebstrap"
    kill -KILL "$killed" "$(cat "$log.mmdebstrap-pid")"
    wait "$killed" 2>/dev/null || true
    dead=$(ls -d "$work/var"/vyrdan-ci.*/ 2>/dev/null)
    [ "$(echo "$dead" | wc -l)" -eq 1 ] && [ -n "$dead" ] || fail "a killed run left no folder (or several): $dead"
    mkdir -p "$work/var/vyrdan-ci.old-script/root" "$work/var/vyrdan-ci.recent-script" "$work/var/vyrdan-ci.alive" \
             "$work/var/other"
    touch -d '2 days ago' "$work/var/vyrdan-ci.old-script"
    # A run still going holds its lock.
    bash -c 'exec 9>"$1"; flock 9; exec sleep 600' holder "$work/var/vyrdan-ci.alive/run.lock" & holder=$!
    trap 'kill $holder 2>/dev/null; rm -rf "$work"' EXIT
    for i in $(seq 100); do flock -n "$work/var/vyrdan-ci.alive/run.lock" true || break; sleep 0.1; done
    ci
    echo "$out" | grep -q "could not make the Debian root" || fail "the next run did not go on to make its root"
    [ ! -e "$dead" ] || fail "the killed run's folder was not removed"
    [ ! -e "$work/var/vyrdan-ci.old-script" ] || fail "an older script's day-old folder was not removed"
    for kept in vyrdan-ci.alive vyrdan-ci.recent-script other; do
      [ -d "$work/var/$kept" ] || fail "$kept was removed"
    done
    [ "$(ls -d "$work/var"/vyrdan-ci.*/ | wc -l)" -eq 2 ] || fail "the run left its own folder: $(ls "$work/var")"
  fi
  ;;
archive-address)
  # No package archive's address is written into the project: CI and the setup script fetch from
  # wherever the machine's own apt configuration says.
  # Three kinds of address: a URL into a Debian or Ubuntu archive, an archive host of theirs
  # written without a scheme, and any host this machine's own sources name, however written.
  search() { grep -rnIiE "$1" "$src" --exclude-dir=.git --exclude-dir='build*' | head -5 || true; }
  hits=$(search '(https?|ftp)://[^[:space:]"]*(debian|ubuntu)')
  [ -z "$hits" ] || fail "an archive address is written into the project: $hits"
  hits=$(search '[[:alnum:].-]+[.](debian|ubuntu)[.](org|com|net)')
  [ -z "$hits" ] || fail "an archive host is written into the project: $hits"
  # The hosts of the URIs in the machine's sources files of either format, comments left out;
  # loopback hosts (a local proxy or mirror) say nothing of an archive.
  hosts=$( { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
    sed 's/#.*//' | grep -oiE '^[[:space:]]*(deb(-src)?([[:space:]]+\[[^]]*\])?|URIs:)[[:space:]]+.*' |
    grep -oiE '[a-z][a-z0-9+.-]*://[^[:space:]]+' | sed -E 's#^[^:]+://([^@/]*@)?##; s#[/:].*##' |
    grep -viE '^(localhost|127\.[0-9.]+|\[?::1\]?)?$' | sort -u || true)
  for host in $hosts; do
    hits=$(grep -rnIiF "$host" "$src" --exclude-dir=.git --exclude-dir='build*' | head -5 || true)
    [ -z "$hits" ] || fail "a host of this machine's apt sources ($host) is written into the project: $hits"
  done
  echo "archive hosts of this machine's sources: ${hosts:-none}"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
