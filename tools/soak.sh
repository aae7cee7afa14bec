#!/usr/bin/env bash
# Back-to-back autopilot races in one game process on the demo disc, under Xvfb with the sound on
# SDL's disk driver: per race the time, the resident memory (VmRSS, and the peak VmHWM) and the
# result line. Fails on a sanitizer report, a crash, or fewer races than asked for.
#
#   tools/soak.sh <build-dir> <minutes> [--races N] [--escape-after SECONDS]
#
# Without --races the races repeat until <minutes> have passed; the game is then asked to close
# (SIGTERM, which SDL turns into a quit) so that the leak checker of a sanitizer build runs.
# --escape-after ends each race with Escape that many seconds after the previous one instead of
# letting the autopilot drive it to the finish (a whole stage takes minutes in real time).
set -euo pipefail

usage() {
  echo "usage: tools/soak.sh <build-dir> <minutes> [--races N] [--escape-after SECONDS]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
build=$(cd "$1" && pwd)
minutes=$2
shift 2
races=0
escape_after=0
while [ $# -gt 0 ]; do
  case $1 in
    --races) races=${2:?}; shift 2 ;;
    --escape-after) escape_after=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
[[ $minutes =~ ^[0-9]+$ && $races =~ ^[0-9]+$ && $escape_after =~ ^[0-9]+$ ]] || usage

game=$build/src/main/z8avire
mkdemo=$build/tools/mkdemo
[ -x "$game" ] && [ -x "$mkdemo" ] || { echo "soak: build z8avire and mkdemo in $build first" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "soak: xvfb-run is missing" >&2; exit 2; }

root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
work=$(mktemp -d "${TMPDIR:-/tmp}/z8soak.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
"$mkdemo" "$work/demo" >/dev/null
mkdir -p "$work/save" "$work/home"

args=(--data "$work/demo" --save "$work/save" --race 1)
if [ "$escape_after" -gt 0 ]; then
  # Escape counts only while racing; three more presses a second apart cover a slow start.
  # Those that come after the race ended land in the next one's set-up, intro or countdown
  # (five seconds at least), where they do nothing.
  n=$(( races > 0 ? races : 1000 ))
  for ((i = 0; i < n; i++)); do
    printf 'wait %d\nkey escape\n' $((escape_after * 1000))
    for ((k = 0; k < 3; k++)); do printf 'wait 1000\nkey escape\n'; done
  done > "$work/script.txt"
  args+=(--script "$work/script.txt")
fi

repeat=$(( races > 0 ? races : 100000 ))
start=$(date +%s.%N)
cd "$work/home"
HOME=$work/home J8_AUTOPILOT=fast J8_RACE_REPEAT=$repeat SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE=/dev/null SDL_VIDEODRIVER=x11 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  sh -c 'echo $$ > "$0/pid"; exec "$@"' "$work" "$game" "${args[@]}" \
  > "$work/stdout.txt" 2> "$work/stderr.txt" &
runner=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid" 2>/dev/null || true)
[ -n "$pid" ] || { echo "soak: the game did not start" >&2; cat "$work/stderr.txt" >&2; exit 1; }

deadline=$(( $(date +%s) + minutes * 60 ))
seen=0
last=$start
rss="?"
hwm="?"
# The memory of the game now; after it has exited, the last sample taken.
sample() {
  local r h
  r=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  h=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$r" ] && rss=$r
  [ -n "$h" ] && hwm=$h
  return 0
}
report() {
  local n now
  n=$(wc -l < "$work/stdout.txt")
  while [ "$seen" -lt "$n" ]; do
    seen=$((seen + 1))
    now=$(date +%s.%N)
    sample
    printf 'race %d: %.1f s, VmRSS %s kB, VmHWM %s kB: %s\n' "$seen" \
      "$(awk "BEGIN {print $now - $last}")" "$rss" "$hwm" "$(sed -n "${seen}p" "$work/stdout.txt")"
    last=$now
  done
}
stopped=0
while kill -0 "$runner" 2>/dev/null; do
  report
  sample
  if [ "$(date +%s)" -ge "$deadline" ] && [ "$stopped" -eq 0 ]; then
    echo "soak: $minutes minutes passed, closing the game"
    kill -TERM "$pid" 2>/dev/null || true
    stopped=1
  fi
  sleep 0.5
done
set +e
wait "$runner"
status=$?
set -e
report

failed=0
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|Undefined)" \
  "$work/stderr.txt"; then
  echo "soak: sanitizer report:" >&2
  failed=1
fi
if [ "$status" -ne 0 ]; then
  echo "soak: the game exited with status $status" >&2
  failed=1
fi
if [ "$races" -gt 0 ] && [ "$seen" -ne "$races" ]; then
  echo "soak: $seen of $races races ended" >&2
  failed=1
elif [ "$seen" -eq 0 ]; then
  echo "soak: no race ended" >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  tail -60 "$work/stderr.txt" >&2
  exit 1
fi
printf 'soak: %d races in %.0f s\n' "$seen" "$(awk "BEGIN {print $(date +%s.%N) - $start}")"
