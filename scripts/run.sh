#!/usr/bin/env bash
# Starts the program from a build folder; under Xvfb when there is no display.
set -euo pipefail
build_dir=${1:-build}
shift || true
program="$build_dir/bin/vornik"
# The web engine's sandbox cannot start for root.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
exec xvfb-run -a "$program" "$@"
