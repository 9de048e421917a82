#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, clang) in build-fuzz/ and runs each in turn
# for SECONDS (60 by default), niced, with 512 MB and 1 s an input at most.
# Prints executions, coverage and findings per target; what a target finds
# is left in build-fuzz/fuzz/work/<target>/findings/ (copy an input that
# failed into tests/fuzz/corpus/<target>/ once fixed: the normal tests
# replay it). New inputs the fuzzer keeps go to build-fuzz/fuzz/work/<target>/corpus/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(avi_check avi_repair pixel_convert mode_choice virtual_camera_config user_dirs)
fi

bash scripts/install-deps.sh fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_FUZZ=ON >/dev/null
nice -n 10 cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

max_len() {
  case "$1" in
    avi_check | avi_repair) echo 65536 ;;
    pixel_convert) echo 262144 ;;
    *) echo 4096 ;;
  esac
}

printf '%-22s %12s %8s %8s %8s %s\n' target executions exec/s cov features findings
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/fuzz/work/$t
  mkdir -p "$work/corpus" "$work/findings"
  set +e
  nice -n 10 "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=1 \
    -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" "tests/fuzz/corpus/$t" >"$work/log" 2>&1
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  findings=$(find "$work/findings" -type f | wc -l)
  printf '%-22s %12s %8s %8s %8s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    find "$work/findings" -type f | sed 's/^/  /'
    grep -m3 -E 'ERROR|SUMMARY|morvane-fuzz' "$work/log" | sed 's/^/  /' || true
  fi
done
exit $status
