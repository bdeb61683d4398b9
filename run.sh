#!/usr/bin/env bash
# Builds Foliarium and starts it from its portable program folder ./Foliarium (archives, password store
# and documents live there and survive every rebuild).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIARIUM_BUILD_TESTS=OFF -DFOLIARIUM_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target foliarium deploy -j2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'MSG'
Foliarium è pronto in ./Foliarium, ma questa sessione non ha uno schermo (né DISPLAY né WAYLAND_DISPLAY).
Foliarium is built in ./Foliarium, but this session has no display. Start it with one of:
  xvfb-run -a ./Foliarium/Foliarium                       (virtual X display; apt-get install xvfb)
  QT_QPA_PLATFORM=vnc:size=1280x800 ./Foliarium/Foliarium (then connect a VNC viewer to port 5900)
MSG
    exit 1
fi
exec ./Foliarium/Foliarium
