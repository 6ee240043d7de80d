#!/usr/bin/env bash
# Installs what is missing, builds the app in the users' build (the one
# scripts/test.sh builds too) and runs it; arguments go to the app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/users_build.sh" tezmo
exec "$root/build/users/apps/tezmo/tezmo" "$@"
