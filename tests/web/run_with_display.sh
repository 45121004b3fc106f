#!/bin/sh
# Runs a program on the display there is, or under a virtual X server when
# there is none (the web engine does not start without a window system).
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
