#!/usr/bin/env bash
# The four figures of the application at scale, taken side by side in one run, after `make bench`:
#   1. start-up of the installed program in its remembered demo to its main window's map, against an empty
#      Qt Widgets window built the same way and started the same way (median of KX_FIGURES_RUNS, default 21);
#   2. resident memory with 10,000 issues loaded and listed in the main window;
#   3. a keystroke of filter text to the repainted list, at 10,000 issues;
#   4. a status change to the repainted row and detail, the inspector open, at 10,000 issues;
#   5. the issue detail showing each huge description (bench/support/HugeDocuments.h), those with nowhere to
#      break a line among them: its first frame, the longest turn of the event loop after it, the process's
#      peak resident memory, and its resident memory once the issue is closed (beside what the demo's tracker
#      holds of the description, which a real site keeps on its server);
#   6. what a site sends as large as a hostile one sends it, read by the REST client from a site in a process
#      of its own (bench/site_text_bench.cpp): a 5 MB unbroken title, a summary of 100,000 combining marks,
#      600 rows of 100 KB summaries from the sign-in on, 60 comments of 1 MB and a description of a million
#      mentions: first frame, longest turn, peak, and resident memory once the detail is closed; and how long
#      a quit waits when it comes while the million mentions are read.
# Everything runs on a private Xvfb inside scripts/test-session (its own D-Bus session and Secret Service),
# under a throw-away HOME, pinned to the cores KX_FIGURES_CPUS (default 0-1).
# Usage: bench/figures.sh [BUILD_DIR]     (BUILD_DIR: the Release build of `make bench`, build-bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
cpus=${KX_FIGURES_CPUS:-0-1}
runs=${KX_FIGURES_RUNS:-21}
repetitions=${KX_FIGURES_REPETITIONS:-5}

if [ -z "${KX_IN_TEST_SESSION:-}" ]; then
  exec taskset -c "$cpus" "$root/scripts/test-session" "$0" "$build"
fi

scratch=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The installed program, as a user runs it, and the yardstick beside it.
prefix="$scratch/Kestrelux.app"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$build" --prefix "$prefix" --component startup-figure >/dev/null

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "figures: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb

# A home where the demo was chosen at an earlier launch, through the application's own settings file.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/Kestrelux" "$XDG_CACHE_HOME"
printf '[General]\ndemoMode=true\n' >"$XDG_CONFIG_HOME/Kestrelux/Kestrelux.ini"

echo "Cores $cpus ($(nproc) usable), load $(cut -d' ' -f1-3 /proc/loadavg), $(sed -n 's/CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt") build, X server $DISPLAY"
echo
"$prefix/bin/kestrelux-startup-timer" "$runs" "$prefix/bin/kestrelux" "$prefix/bin/kestrelux-empty-window" \
  | tee "$scratch/startup.txt"
echo

# Each figure in a process of its own, so that the resident memory is that of the window at scale alone.
for figure in mainWindowMemoryAt10000 filterKeystrokeToRepaintedList statusChangeToRepaintedRowAndDetail; do
  if [ "$figure" = mainWindowMemoryAt10000 ]; then
    repeat=()
  else
    repeat=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
  fi
  "$build/bench/window_bench" --benchmark_filter="^$figure" "${repeat[@]}" \
    --benchmark_out="$scratch/$figure.csv" --benchmark_out_format=csv
done

echo
echo "Side by side:"
grep "^start-up" "$scratch/startup.txt"
# Google Benchmark's CSV: name, iterations, real_time, cpu_time, time_unit, …, error_occurred, error_message,
# then the counters.
awk -F, '/^"?mainWindowMemoryAt10000/ && $9 == "" {
           printf "resident memory at 10,000 issues listed        %7.1f MB (loaded and drawn in %.0f ms)\n", $NF, $3 }
         /_median"?,/ && $9 == "" {
           name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
           printf "%-46s median %7.2f %s\n", name, $3, $5 }
         $9 == "true" { name = $1; gsub(/"/, "", name); printf "%s: FAILED %s\n", name, $10; failed = 1 }
         END { exit failed }' \
  "$scratch/mainWindowMemoryAt10000.csv" "$scratch/filterKeystrokeToRepaintedList.csv" \
  "$scratch/statusChangeToRepaintedRowAndDetail.csv"

# Each shape in a process of its own as well: the peak memory is the process's.
echo
echo "Huge descriptions in the issue detail (first frame; longest turn after it, wall clock and main thread; peak;"
echo "resident once the issue is closed, and what the demo's tracker holds of it):"
for shape in $("$build/bench/document_window_bench" --benchmark_list_tests | sed -n 's|^detailWindow/\([^/]*\)/.*|\1|p'); do
  "$build/bench/document_window_bench" --benchmark_filter="^detailWindow/$shape/" \
    --benchmark_out="$scratch/$shape.csv" --benchmark_out_format=csv >/dev/null
  awk -F, -v shape="$shape" '/^name,/ { for (i = 1; i <= NF; ++i) { key = $i; gsub(/"/, "", key); column[key] = i } }
       /^"?detailWindow/ && $column["error_occurred"] == "" {
         printf "%-22s first frame %7.0f ms   longest turn %6.1f ms (thread %6.1f ms)   peak %7.1f MB   after close %7.1f MB (tracker %7.1f MB)\n", shape,
                $column["firstFrame_ms"], $column["longestTurn_ms"], $column["longestTurnThread_ms"], $column["peak_MB"],
                $column["afterClose_MB"], $column["tracker_MB"] }
       /^"?detailWindow/ && $column["error_occurred"] == "true" { printf "%s: FAILED\n", shape; failed = 1 }
       END { exit failed }' "$scratch/$shape.csv"
done

echo
echo "What a site sends, read from a site of its own and shown (first frame from the open, or the sign-in for the"
echo "rows; longest turn from then on, wall clock and main thread; peak; resident once the detail is closed, or"
echo "with the rows listed):"
for shape in $("$build/bench/site_text_bench" --benchmark_list_tests | sed -n 's|^siteText/\([^/]*\)/.*|\1|p'); do
  "$build/bench/site_text_bench" --benchmark_filter="^siteText/$shape/" \
    --benchmark_out="$scratch/site-$shape.csv" --benchmark_out_format=csv >/dev/null
  awk -F, -v shape="$shape" '/^name,/ { for (i = 1; i <= NF; ++i) { key = $i; gsub(/"/, "", key); column[key] = i } }
       /^"?siteText/ && $column["error_occurred"] == "" && shape == "quitDuringDecode" {
         printf "%-22s a quit waits %7.0f ms for the threads that read answers\n", shape, $column["quitWait_ms"] }
       /^"?siteText/ && $column["error_occurred"] == "" && shape != "quitDuringDecode" {
         printf "%-22s first frame %7.0f ms   longest turn %8.1f ms (thread %8.1f ms)   peak %7.1f MB   after close %7.1f MB\n", shape,
                $column["firstFrame_ms"], $column["longestTurn_ms"], $column["longestTurnThread_ms"], $column["peak_MB"],
                $column["afterClose_MB"] }
       /^"?siteText/ && $column["error_occurred"] == "true" { printf "%s: FAILED\n", shape; failed = 1 }
       END { exit failed }' "$scratch/site-$shape.csv"
done
