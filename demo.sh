#!/usr/bin/env bash
# Runs the whole system on a piece of speech, after installing the Debian packages that are missing.
#
#   ./demo.sh [SPEECH]   a mono WAV or AIFF file; without one, espeak-ng speaks
#   JOBS=N ./demo.sh     build with N jobs at a time, not one for each core
set -euo pipefail

if (($# > 1)) || [[ ${1:-} == -* ]]; then
    sed -n '2,5s/^# \?//p' "$0"
    [[ $1 == --help ]] && exit 0 || exit 2
fi
speech=${1:+$(realpath -m -- "$1")}
cd "$(dirname "$0")"
source cmake/packages.sh

build=$PWD/build/demo
bin=$build/bin
results=$build/results
trap 'kill $(jobs -p) 2>/dev/null || true; wait' EXIT

# quietly COMMAND...: shows the command's output only if it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || { echo "$output" >&2 && return 1; }
}

row() {
    printf '%-18s %9s  %s\n' "$@"
}

# describe FILE TEXT
describe() {
    row "$1" "$(stat -c %s "$1")" "$2"
}

convert() {
    "$bin/speech-convert" "$1" --quiet "${@:2}"
}

# with_effect NAME FILE. The effect is chosen at compression, and travels in the compressed file.
with_effect() {
    convert compress --effect "$1" speech.wav effect.tmp
    convert decompress effect.tmp "$2"
    rm effect.tmp
}

# Sends frames.raw from one client process to another, which leaves it in received.raw.
send_through_the_world() {
    local port talker
    mkfifo port.tmp
    # Only one client on a machine can have the UDP port, so neither gets it.
    "$bin/world-server" --port 0 --tcp-only >port.tmp &
    read -r port <port.tmp
    rm port.tmp
    "$bin/world-voice" talk frames.raw "$port" &>talker.log &
    talker=$!
    "$bin/world-voice" listen received.raw "$port" &>listener.log && wait $talker ||
        { cat talker.log listener.log >&2 && return 1; }
    cmp frames.raw received.raw
}

install_packages "${BUILD_PACKAGES[@]}" espeak-ng
echo "Building..."
quietly cmake --preset native -B "$build" -DNETSPEECH_TESTS=OFF
quietly cmake --build "$build" ${JOBS:+--parallel "$JOBS"}

# The speech is fetched first, since it may be one of the last run's results.
rm -f "$build/speech.tmp"
if [[ -n $speech ]]; then
    convert compress "$speech" "$build/speech.tmp" # so that a complaint names the user's own file
    cp -- "$speech" "$build/speech.tmp"
else
    espeak-ng -w "$build/speech.tmp" "This voice has been squeezed into three hundred bytes a second, and sent over the network."
fi
rm -rf "$results" && mkdir "$results" && cd "$results"
mv "$build/speech.tmp" speech.wav

echo "Compressing and decompressing..."
convert compress speech.wav compressed.wav
convert decompress compressed.wav plain.wav
convert decompress --pitch 7 compressed.wav higher.wav
with_effect "Robot 1" robot.wav
with_effect "Throat 2" whisper.wav
with_effect "Echo 4" echo.wav

echo "Sending it from one process to another..."
convert compress --raw speech.wav frames.raw
send_through_the_world
convert decompress --raw received.raw received.wav

# The decoded file has a header of 44 bytes, and 16000 bytes for each second.
bit_rate=$(($(stat -c %s frames.raw) * 8 * 16000 / ($(stat -c %s plain.wav) - 44)))
echo
row file bytes "what it is"
describe speech.wav "the input"
describe compressed.wav "compressed, at $bit_rate bit/s; only this toolkit plays it"
describe plain.wav "decompressed"
describe higher.wav "seven semitones higher"
describe robot.wav "with the effect Robot 1"
describe whisper.wav "with the effect Throat 2"
describe echo.wav "with the effect Echo 4"
describe frames.raw "the talker $(grep -o 'sent [0-9]* frames' talker.log)"
describe received.wav "the listener $(grep -o 'received [0-9]* frames' listener.log), and these decode to this"
echo
echo "The files are in $results"
