# Sourced by ./play and scripts/package: each step says what it does in one line, and the
# output of the tools it runs goes to a log that is shown only when the step fails.
#   phase LABEL WHAT LOG COMMAND...    "LABEL: WHAT", then COMMAND with its output in LOG
#   phase_build LABEL LOG COMMAND...   "LABEL: building N%" as a CMake build advances
# Both end the script, showing the log, when COMMAND fails.

phase_failed() {  # phase_failed LABEL WHAT LOG
  cat "$3" >&2
  echo "$1: $2 failed; the output is above and in $3" >&2
  exit 1
}

phase() {
  local label=$1 what=$2 log=$3
  shift 3
  echo "$label: $what"
  "$@" >>"$log" 2>&1 || phase_failed "$label" "$what" "$log"
}

# Reads a build's output, appends it to LOG and shows the highest "[ N%]" so far: in place on
# a terminal, otherwise each tenth reached, on the same line.
phase_percent() {
  local label=$1 log=$2 line pct shown=-1 next=0 tty=0
  [ -t 1 ] && tty=1
  printf '%s: building' "$label"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    pct=$((10#${BASH_REMATCH[1]}))
    [ "$pct" -gt "$shown" ] || continue
    shown=$pct
    if [ "$tty" -eq 1 ]; then
      printf '\r%s: building %3d%%' "$label" "$pct"
    elif [ "$pct" -ge "$next" ]; then
      printf ' %d%%' "$pct"
      next=$(((pct / 10 + 1) * 10))
    fi
  done
  echo
}

phase_build() {
  local label=$1 log=$2 status
  shift 2
  set +e
  "$@" 2>&1 | phase_percent "$label" "$log"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || phase_failed "$label" "the build" "$log"
}

# Reads ctest's output, appends it to LOG and shows how many tests have ended of how many and
# how many failed: in place on a terminal, otherwise at each tenth, on the same line.
#   COMMAND | phase_tests LABEL LOG
phase_tests() {
  local label=$1 log=$2 line done=0 total=0 failed=0 next=0 tty=0 started=0
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:\ .*\ ([A-Za-z*]+)\ +[0-9.]+\ sec ]] || continue
    done=$((10#${BASH_REMATCH[1]}))
    total=$((10#${BASH_REMATCH[2]}))
    case "${BASH_REMATCH[3]}" in Passed | Skipped | '***Skipped') ;; *) failed=$((failed + 1)) ;; esac
    if [ "$started" -eq 0 ]; then
      printf '%s: running %d tests' "$label" "$total"
      started=1
    fi
    if [ "$tty" -eq 1 ]; then
      printf '\r%s: running %d tests: %d done, %d failed' "$label" "$total" "$done" "$failed"
    elif [ $((done * 10)) -ge $((next * total)) ]; then
      printf ' %d%%' $((done * 100 / total))
      next=$((done * 10 / total + 1))
    fi
  done
  if [ "$started" -eq 0 ]; then
    echo "$label: ctest ran no test"
  elif [ "$tty" -eq 0 ]; then
    echo " ($failed failed)"
  else
    echo
  fi
}
