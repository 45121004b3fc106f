#!/usr/bin/env bash
# Starts the program from a build folder; under Xvfb when there is no display.
set -euo pipefail
build_dir=${1:-build}
shift || true
program="$build_dir/bin/vornik"
# Run as root, the program itself starts the page engine without its sandbox.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
exec xvfb-run -a "$program" "$@"
