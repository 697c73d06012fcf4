#!/usr/bin/env bash
# The hosts' costs while a program waits: CPU time and wake-ups at a prompt
# for the terminal, window, door and headless hosts (the window on a virtual
# X display through xvfb-run), at a shimmering prompt, the same while the
# intro plays (in cells, and as sixel and kitty images at 640 x 480 on a
# terminal that takes every frame), the door's bytes of the text effects
# (the terminal host's are scripts/bench's), and the door's key echo on a
# slow line.  Measurements only.
#
#   bench/hosts/host_bench.sh [BIN_DIR]     (default: build/release/bin)
set -uo pipefail
bin=$(cd "${1:-build/release/bin}" 2>/dev/null && pwd) || { echo "host_bench.sh: no ${1:-build/release/bin}" >&2; exit 1; }
bench=$bin/host_bench
[ -x "$bench" ] || { echo "host_bench.sh: $bench not built" >&2; exit 1; }

programs=()
for p in hostdemo memberapp boardapp; do [ -x "$bin/$p" ] && programs+=("$p"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in "${programs[@]}"; do
  echo "# $p, terminal host, 10 s at its first prompt"
  (cd "$work" && "$bench" prompt --host=terminal --seconds=10 "$bin/$p")
done
if command -v xvfb-run >/dev/null; then
  for p in "${programs[@]}"; do
    for renderer in "" opengl; do
      echo "# $p, window host${renderer:+ ($renderer renderer)}, 10 s at its first prompt"
      (cd "$work" && env ${renderer:+SDL_RENDER_DRIVER=$renderer} \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        "$bench" prompt --host=window --seconds=10 "$bin/$p")
    done
  done
else
  echo "# window host: skipped (xvfb-run is missing)"
fi
for p in "${programs[@]}"; do
  for host in door headless; do
    echo "# $p, $host host, 10 s at its first prompt"
    (cd "$work" && "$bench" prompt --host=$host --seconds=10 "$bin/$p")
  done
done
if [ -x "$bin/hostdemo" ]; then
  echo "# hostdemo's shimmering prompt (a step every 30 ms), terminal host, 10 s"
  (cd "$work" && "$bench" prompt --host=terminal --seconds=10 "$bin/hostdemo" --mode=prompt)
  if command -v xvfb-run >/dev/null; then
    echo "# hostdemo's shimmering prompt, window host, 10 s"
    (cd "$work" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      "$bench" prompt --host=window --seconds=10 "$bin/hostdemo" --mode=prompt)
  fi
fi
if [ -x "$bin/intro" ]; then
  for colors in 24bit palette; do
    echo "# intro, terminal host, 10 s while the show plays (80 x 25, --colors=$colors)"
    (cd "$work" && "$bench" prompt --host=terminal --seconds=10 "$bin/intro" --colors=$colors)
  done
  for graphics in sixel kitty; do
    echo "# intro, terminal host, 10 s while the show plays (80 x 25 cells of 10 x 20 pixels, --graphics=$graphics)"
    (cd "$work" && "$bench" prompt --host=terminal --seconds=10 --pixels=800x500 "$bin/intro" --graphics=$graphics)
  done
  if command -v xvfb-run >/dev/null; then
    echo "# intro, window host, 10 s while the show plays"
    (cd "$work" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      "$bench" prompt --host=window --seconds=10 "$bin/intro")
  fi
fi
echo "# text effects on the door host (CP437 for a BBS caller), unpaced and at 9600 bps"
for door in --door --door=9600; do (cd "$work" && "$bench" effects "$door"); done
echo "# key echo on the door host while a prompt shimmers, the caller's line simulated at 2400 and 9600 bps"
for baud in 2400 9600; do (cd "$work" && "$bench" door-echo --baud=$baud --keys=60); done
