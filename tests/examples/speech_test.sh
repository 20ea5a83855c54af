#!/usr/bin/env bash
# speech_test.sh files|sound SPEECH.wav CONVERT CATALOGUE SOUND [LAUNCHER]
#
# Runs the speech examples as a user would, and measures what they write with SoX.
set -Eeuo pipefail
part=$1 speech=$2
convert=("${@:6}" "$3") catalogue=("${@:6}" "$4") sound=("${@:6}" "$5")

folder=$(mktemp -d "$PWD/speech.XXXXXX")
trap 'rm -rf "$folder"' EXIT
trap 'echo "failed at line $LINENO: $BASH_COMMAND"' ERR
cd "$folder"
cp "$speech" spoken.wav
frames=$((($(soxi -s spoken.wav) + 179) / 180))

# fails STATUS TEXT COMMAND...
fails() {
    local status=0
    "${@:3}" 2>error.log || status=$?
    cat error.log
    ((status == $1)) && grep -q "$2" error.log
}

files() {
    "${catalogue[@]}" >catalogue.log
    grep '0x01000013' catalogue.log
    grep 'Echo 2' catalogue.log

    "${convert[@]}" compress spoken.wav plain.wav 2>progress.log
    grep -q ' 50%.*100%' progress.log
    "${convert[@]}" decompress --quiet plain.wav heard.wav
    (($(soxi -s heard.wav) == frames * 180))

    "${convert[@]}" compress --quiet --raw --codec 0x01000013 spoken.wav frames
    (($(wc -c <frames) == (frames * 54 + 15) / 16 * 2)) # files have an even size
    "${convert[@]}" decompress --quiet --raw frames same.wav
    cmp heard.wav same.wav

    "${convert[@]}" compress --quiet --effect 'Echo 2' spoken.wav echo.wav
    for change in echo.wav '--pitch 7 plain.wav' '--hertz 200 plain.wav'; do
        "${convert[@]}" decompress --quiet $change changed.wav
        (($(soxi -s changed.wav) == frames * 180))
        if cmp -s heard.wav changed.wav; then false; fi
    done
    "${convert[@]}" decompress --quiet --speed 0.5 --rate 16000 plain.wav slow.wav
    (($(soxi -r slow.wav) == 16000 && ($(soxi -s slow.wav) + 90) / 180 == frames * 4))

    fails 1 '^missing.wav: ' "${convert[@]}" compress missing.wav never.wav
    fails 1 'no voice effect' "${convert[@]}" compress --effect Nobody spoken.wav never.wav
    fails 2 '^Usage' "${convert[@]}" decompress --speed fast plain.wav never.wav
    [[ ! -e never.wav ]]
    "${convert[@]}" --help | grep '^Usage'
}

# The default device is a file over ALSA's null device, so nothing is heard.
sound() {
    "${convert[@]}" compress --quiet spoken.wav plain.wav
    "${convert[@]}" decompress --quiet plain.wav heard.wav
    sox heard.wav heard.raw

    export ALSA_CONFIG_PATH=$folder/alsa.conf
    echo "pcm.default { type file; file \"$folder/played.raw\"; slave.pcm.type null }" >"$ALSA_CONFIG_PATH"
    "${sound[@]}" play plain.wav
    cmp -n "$(wc -c <heard.raw)" heard.raw played.raw

    echo 'pcm.default.type null' >"$ALSA_CONFIG_PATH"
    "${sound[@]}" record recorded.wav 0.9 2>meter.log
    "${convert[@]}" decompress --quiet recorded.wav back.wav
    (($(soxi -s back.wav) >= 39 * 180 && $(soxi -s back.wav) <= 40 * 180))

    : >"$ALSA_CONFIG_PATH"
    fails 1 '^plain.wav: ' "${sound[@]}" play plain.wav
}

"$part"
