#!/usr/bin/env bash
# Starts the game: a window where a display exists, otherwise the headless demo with a summary.
set -u
exe=${1:-build/bexo}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi
# Without --data-dir the demo plays in a temporary folder of its own, never in the player's save.
echo "play: no display found; running the headless demo (60 s of autopilot play)"
exec "$exe" --headless --autoplay --seconds 60 --seed 1 --report text
