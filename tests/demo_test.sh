#!/usr/bin/env bash
# Runs demo.sh as a user would, and looks at what it leaves.
set -euo pipefail
cd "$(dirname "$0")/.."
results=build/demo/results

./demo.sh
cmp $results/plain.wav $results/received.wav
different=$(cd $results && cksum plain.wav higher.wav robot.wav whisper.wav echo.wav | cut -d' ' -f1 | sort -u | wc -l)
((different == 5))

if complaint=$(./demo.sh README.md 2>&1); then
    echo "demo.sh took a text file for speech"
    exit 1
fi
echo "Given a text file, it says: $complaint"
[[ $complaint == *README.md:*"neither a WAV nor an AIFF file"* ]]
