#!/usr/bin/env bash
# Builds the program twice more and runs the tests under sanitizers:
#   build-asan: AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite;
#   build-tsan: ThreadSanitizer, the tests that run threads (list below).
# Any sanitizer report fails the run, also one from a child process (the
# program, the simulator) whose exit code a test does not look at: every
# report goes to a log folder that must stay empty.
# Usage: scripts/test-sanitizers.sh [asan|tsan]   (both when omitted)
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that clones in other folders share the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
root=$PWD
jobs=${VELMORA_JOBS:-$(nproc)}
suppressions=$root/scripts/sanitizers

# ctest -R patterns of the test suites that run threads. Extend as they land.
threaded_tests=(
  Worker Stop                    # StartWorker / StopWorker, the stop request
  Catalogue JobDatabase          # device commands and the job deletion on workers
  DeviceSearch                   # one probe worker per candidate
  LiveMode Live                  # live log until the window closes
  Rescue                         # music rescue script run
  NetworkTest                    # endless ping loop
  TransferTest Transmission      # data transmission test loop
  Mail Smtp                      # sender against a peer thread
  Share Smb                      # ShareFs from several threads, private smbd
  Sim                            # simulator connections
  Session RemoteCommand Login    # telnet session against the simulator
  Fault                          # fault injection
  FltkFrontend Demo              # worker changes reaching the windows; demo simulator
)

bash scripts/setup.sh >/dev/null

build() {  # folder, sanitizers
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_SANITIZE="$2" -DVELMORA_BUILD_BENCH=OFF -DVELMORA_BUILD_FUZZ=OFF >/dev/null
  cmake --build "$1" -j"$jobs"
}

run_tests() {  # folder, extra ctest arguments...
  local dir=$1; shift
  local logs=$root/$dir/sanitizer-logs
  rm -rf "$logs" && mkdir -p "$logs"
  local status=0
  (
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$logs/asan"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp:log_path=$logs/tsan"
    cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600 "$@"
  ) || status=$?
  if compgen -G "$logs/*" >/dev/null; then
    echo "sanitizers: reports in $dir:" >&2
    for f in "$logs"/*; do echo "---- $f" >&2; cat "$f" >&2; done
    status=1
  fi
  return $status
}

what=${1:-all}
status=0
if [[ $what == all || $what == asan ]]; then
  build build-asan address,undefined
  run_tests build-asan || status=1
fi
if [[ $what == all || $what == tsan ]]; then
  build build-tsan thread
  pattern=$(IFS='|'; echo "${threaded_tests[*]}")
  run_tests build-tsan -R "$pattern" || status=1
fi
exit $status
