#!/usr/bin/env bash
# Sets up the machine, builds the client and the demo servers in Release and makes the Debian package
# build/release/qarnis_<version>_<arch>.deb (dependencies found from the binaries).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQARNIS_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target qarnis qarnis_demo_tips_server qarnis_demo_feed_server qarnis_man
(cd build/release && cpack -G DEB)
