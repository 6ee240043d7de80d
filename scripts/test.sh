#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds the users'
# build type (RelWithDebInfo, as scripts/run.sh does) and runs the render,
# window and screen tests and the window walk in it too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/test"
# The compiler cache is shared between checkouts in different folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTEZMO_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# The users' build: optimisation changes what uninitialised state and exact
# comparisons of computed positions do, so the drawing tests run here too;
# the walk meets the window at the speed users do.
users="$root/build/users"
users_tests=(render_tests chat_conversation_view_tests chat_scroll_frame_tests chat_history_view_tests
  scan_scene_tests scan_crop_view_tests)
"$root/scripts/users_build.sh" "${users_tests[@]}" tezmo
pattern="^($(IFS='|'; echo "${users_tests[*]}")|tezmo_window_test|tezmo_prompts_test|tezmo_walk_test)\$"
ctest --test-dir "$users" --output-on-failure --parallel "$(nproc)" -R "$pattern"
