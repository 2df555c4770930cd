#!/usr/bin/env bash
# `make bench`: one figure for each row of the performance table, the game measured against the
# reference probe (2,000 instanced boxes, `bench_render --probe --keep None --no-hero --no-sky`) run for
# run, alternated, since the machine's speed swings between identical runs.
#
#   scripts/bench.sh [BUILD_DIR]        ROUNDS=3 SECONDS_PLAYED=15 HOUR=3600 to change the defaults
#
# Needs an X display; without one it runs itself again under xvfb-run (1280x720).
set -u
build=${1:-build}
game="$build/bexo"
probe="$build/bench_render"
rounds=${ROUNDS:-3}
played=${SECONDS_PLAYED:-15}
hour=${HOUR:-3600}

if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
  fi
  echo "bench: no display and no xvfb-run; only the headless hour is measured" >&2
fi
for exe in "$game" "$probe"; do
  [ -x "$exe" ] || { echo "bench: $exe is missing (make build first)" >&2; exit 1; }
done
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One game run: "median p99 first-frame menu-usable cap-share peak-MiB" from --measure.
run_game() {
  local data out
  data=$(mktemp -d -p "$tmp")
  out=$(timeout -s KILL $((played + 60)) "$@" "$game" --measure "$played" --data-dir "$data" 2>/dev/null)
  awk '
    /frame median/ { med = $4; p99 = $9 }
    /first frame/ { first = $4; menu = $(NF - 1) }
    /at the 60 fps cap/ { cap = $(NF - 4) }
    /peak resident memory/ { mem = $(NF - 1) }
    END { printf "%s %s %s %s %s %s\n", med, p99, first, menu, cap, mem }' <<<"$out"
}
# One probe run: "median p99 peak-MiB".
run_probe() {
  local out
  out=$( { /usr/bin/time -f "maxrss %M" timeout -s KILL 60 "$@" "$probe" --probe --keep None --no-hero --no-sky; } 2>&1)
  awk '
    /^frame time/ { med = $4; p99 = $9 }
    /^maxrss/ { mem = $2 / 1024 }
    END { printf "%s %s %.1f\n", med, p99, mem }' <<<"$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "n/a" }'; }
column_of() { awk -v c="$1" '{ print $c }' "$2" | median; }

if [ -n "${DISPLAY:-}" ]; then
  for r in $(seq "$rounds"); do
    echo "bench: round $r of $rounds" >&2
    run_game env LP_NUM_THREADS=2 taskset -c 0,1 >>"$tmp/game2"
    run_probe env LP_NUM_THREADS=2 taskset -c 0,1 >>"$tmp/probe2"
    run_game env >>"$tmp/gameall"
    run_probe env >>"$tmp/probeall"
  done
  echo "| figure | game | probe |"
  echo "|---|---|---|"
  printf "| play, 2 cores (LP_NUM_THREADS=2 taskset -c 0,1), --measure %s: median / p99 ms | %s / %s | %s / %s |\n" \
    "$played" "$(column_of 1 "$tmp/game2")" "$(column_of 2 "$tmp/game2")" \
    "$(column_of 1 "$tmp/probe2")" "$(column_of 2 "$tmp/probe2")"
  printf "| play, all cores: median / p99 ms | %s / %s | %s / %s |\n" \
    "$(column_of 1 "$tmp/gameall")" "$(column_of 2 "$tmp/gameall")" \
    "$(column_of 1 "$tmp/probeall")" "$(column_of 2 "$tmp/probeall")"
  printf "| peak resident memory in a window, MiB | %s | %s |\n" \
    "$(column_of 6 "$tmp/gameall")" "$(column_of 3 "$tmp/probeall")"
  printf "| processor time at the 60 fps cap, menus, all cores, %% of a core | %s | |\n" \
    "$(column_of 5 "$tmp/gameall")"
  printf "| first frame on screen after the process starts, ms (all cores / 2 cores) | %s / %s | |\n" \
    "$(column_of 3 "$tmp/gameall")" "$(column_of 3 "$tmp/game2")"
  printf "| menu usable after the process starts, ms (all cores / 2 cores) | %s / %s | |\n" \
    "$(column_of 4 "$tmp/gameall")" "$(column_of 4 "$tmp/game2")"
fi

# The headless hour on one core: wall time, the game's share of it (the wall time less the autopilot's
# own planning, which the text report counts apart), and the report's median frame.
for r in $(seq "$rounds"); do
  data=$(mktemp -d -p "$tmp")
  start=$(date +%s.%N)
  text=$(taskset -c 0 "$game" --headless --autoplay --seconds "$hour" --seed 1 --report text --data-dir "$data")
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" '
    /s of game time in/ {
      for (i = 1; i <= NF; ++i) {
        if ($i == "in" && $(i + 2) == "s") wall = $(i + 1)
        if ($i == "frame") frame = $(i + 1)
        if ($i == "took") pilot = $(i + 1)
      }
    }
    END { printf "%.2f %.2f %s\n", b - a, wall - pilot, frame == "" ? "n/a" : frame }' <<<"$text" >>"$tmp/hour"
done
printf "| headless autopilot, %s s of play on one core: wall s / the game's share s / median frame us | %s / %s / %s | |\n" \
  "$hour" "$(column_of 1 "$tmp/hour")" "$(column_of 2 "$tmp/hour")" "$(column_of 3 "$tmp/hour")"
