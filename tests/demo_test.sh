#!/usr/bin/env bash
# Runs demo.sh as a user would, and looks at what it leaves.
set -euo pipefail
cd "$(dirname "$0")/.."
results=build/demo/results

# The build takes as many jobs as it is given: cmake is watched on its way.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
printf '#!/bin/sh\necho "$*" >>"%s/cmake.log"\nexec "%s" "$@"\n' "$tools" "$(command -v cmake)" >"$tools/cmake"
chmod +x "$tools/cmake"
jobs=${JOBS:-2}
JOBS=$jobs PATH=$tools:$PATH ./demo.sh
grep -- "^--build .* --parallel $jobs\$" "$tools/cmake.log"
cmp $results/plain.wav $results/received.wav
different=$(cd $results && cksum plain.wav higher.wav robot.wav whisper.wav echo.wav | cut -d' ' -f1 | sort -u | wc -l)
((different == 5))

if complaint=$(./demo.sh README.md 2>&1); then
    echo "demo.sh took a text file for speech"
    exit 1
fi
echo "Given a text file, it says: $complaint"
[[ $complaint == *README.md:*"neither a WAV nor an AIFF file"* ]]
