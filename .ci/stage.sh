# Sourced by .ci/run: runs one stage of CI so that nothing it starts or mounts can outlive it.
#
#   run_stage <time limit, as timeout(1) takes it: 70m, 30s> <what, for the messages> <command...>
#
# The command runs in a mount and a PID namespace of its own: what it mounts is seen only there
# and goes away with the namespace's last process, and when the namespace's first process ends,
# the kernel ends every other one in it. That first process is timeout(1), bounding the stage;
# unshare takes it down when unshare itself dies, and setpriv makes unshare die with this shell,
# even when the shell is killed with SIGKILL, so no trap is needed for the mounts to go.
#
# The stage runs in the background and the shell waits for it, so a signal to the shell runs its
# trap at once; end_stage (call it from that trap) ends the stage there and then.
stage_pid=

run_stage() {
  local limit=$1 what=$2 status=0
  shift 2
  setpriv --pdeathsig KILL -- \
    unshare --mount --propagation private --pid --fork --kill-child -- \
    timeout --kill-after=20s "$limit" "$@" &
  stage_pid=$!
  wait "$stage_pid" || status=$?
  stage_pid=
  if [ "$status" -eq 124 ]; then
    echo "CI: $what went past its time limit ($limit) and was ended" >&2
  fi
  return "$status"
}

end_stage() {
  [ -n "$stage_pid" ] || return 0
  kill -KILL "$stage_pid" 2>/dev/null
  wait "$stage_pid" 2>/dev/null
  stage_pid=
  return 0
}
