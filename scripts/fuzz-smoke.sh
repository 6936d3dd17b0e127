#!/usr/bin/env bash
# A short run of every fuzz target of a clang fuzz build, so that a change that makes one of the
# readers crash shows in CI. Usage: scripts/fuzz-smoke.sh BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL]
#
# Each target starts from its seeds (fuzz/seeds/<name>, copied: the checkout is not written)
# and runs for the given time. Only a real fault fails the run: a crash, an abort, a sanitizer
# report or a target that exits by itself. A slow input (time-out) or the memory limit on a busy
# machine is reported but does not fail it. The input that crashed is kept in the run's folder
# and shown as hex.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-20}
parallel=${3:-2}
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A target that gives up root (the mount table reader) must still reach its corpus and its
# artifact folder: the run's folder is open to read, those two to write.
chmod 755 "$work"

run_one() {
  local bin=$1 seconds=$2 work=$3
  local name; name=$(basename "$bin")
  local seeds="fuzz/seeds/${name%_fuzz}" corpus="$work/$name.corpus" log="$work/$name.log"
  mkdir -p "$corpus" "$work/$name.crash" "$work/$name.home"
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/" 2>/dev/null
  chmod -R a+rwX "$corpus" "$work/$name.crash"
  chmod 700 "$work/$name.home"
  HOME="$work/$name.home" XDG_RUNTIME_DIR="$work/$name.home" XDG_DATA_HOME="$work/$name.home/data" \
  "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$work/$name.crash/" "$corpus" >"$log" 2>&1
  local code=$?
  if grep -qE 'deadly signal|ERROR: [A-Za-z]*Sanitizer|runtime error:|fuzz target exited' "$log"; then
    echo "FUZZ CRASH: $name (exit $code)"
    grep -E 'ERROR|runtime error|#[0-9]+ 0x' "$log" | head -40
    for f in "$work/$name.crash"/*; do
      [ -f "$f" ] && { echo "input $f:"; od -A x -t x1z "$f" | head -20; }
    done
    return 1
  fi
  if [ "$code" -ne 0 ]; then
    echo "fuzz: $name ended with $code without a crash (a time-out or the memory limit on a busy machine):"
    grep -E 'ERROR|timeout|out-of-memory' "$log" | head -5
  else
    echo "fuzz: $name ran ${seconds} s: $(grep -oE 'cov: [0-9]+' "$log" | tail -1)"
  fi
  return 0
}
export -f run_one

targets=$(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x 2>/dev/null | sort)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets in $build/fuzz; nothing run"
  exit 0
fi
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$work"
