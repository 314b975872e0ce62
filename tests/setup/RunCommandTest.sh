#!/usr/bin/env bash
# The run command on a built tree, with stand-ins for dpkg-query, apt-get, sudo and cmake that log
# their calls: the dependency check asks the package database once and installs nothing when all
# is there; an existing build tree is built, not configured again; the resources step copies only
# what changed, puts a user's file back over a stand-in written on top of it, and lets a user's set
# keep only its own start states.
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
cat > "$work/bin/dpkg-query" <<'TOOL'
#!/usr/bin/env bash
echo "dpkg-query" >> "$CALLS"
# Every package asked about is installed: "<name> install ok installed" for -f '${Package} ${Status}\n'.
names=()
for a in "$@"; do case "$a" in -*|*'$'*) ;; *) names+=("$a") ;; esac; done
for n in "${names[@]}"; do
  case "$*" in
    *'${Package}'*) echo "$n install ok installed" ;;
    *) printf 'install ok installed' ;;
  esac
done
TOOL
for tool in apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >> "$CALLS"\n' "$tool" > "$work/bin/$tool"
done
cat > "$work/bin/cmake" <<'TOOL'
#!/usr/bin/env bash
echo "cmake $*" >> "$CALLS"
TOOL
chmod +x "$work/bin/"*
export CALLS=$log PATH="$work/bin:$PATH"

case "$case_name" in
setup)
  out=$(bash "$work/tree/scripts/setup-debian.sh")
  echo "$out"
  [ "$(grep -c '^dpkg-query' "$log")" -eq 1 ] || fail "the package database was asked $(grep -c '^dpkg-query' "$log") times"
  ! grep -q '^apt-get\|^sudo' "$log" || fail "the installer ran with everything installed: $(cat "$log")"
  ;;
configure)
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
  before=$(stat -c '%i %Y %y' "$work/out/a.png" "$work/out/roms/vyfi/vyfi_i386.bin")
  sleep 1.1
  copy
  after=$(stat -c '%i %Y %y' "$work/out/a.png" "$work/out/roms/vyfi/vyfi_i386.bin")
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
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
