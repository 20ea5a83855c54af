#!/usr/bin/env bash
# speech_test.sh files|sound SPEECH.wav CONVERT CATALOGUE SOUND [LAUNCHER]
#
# Runs the speech examples as a user would, and measures what they write with SoX.
set -Eeuo pipefail
part=$1 speech=$2
launcher=("${@:6}") convertProgram=$3
convert=("${launcher[@]}" "$3") catalogue=("${launcher[@]}" "$4") sound=("${launcher[@]}" "$5")

folder=$(mktemp -d "$PWD/speech test.XXXXXX") # a blank, to show that the tools do not mind one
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
    fails 1 '^nowhere/never.wav: ' "${convert[@]}" compress --quiet spoken.wav nowhere/never.wav
    fails 1 'no voice effect' "${convert[@]}" compress --effect Nobody spoken.wav never.wav
    fails 2 '^Usage' "${convert[@]}" decompress --speed fast plain.wav never.wav
    causes
    [[ ! -e never.wav ]]
    "${convert[@]}" --help | grep '^Usage'
    options
    speeches
}

# Where the toolkit's texts are written for the program's author, the tool adds a line that names the cause.
causes() {
    fails 1 '^spoken.wav: it holds plain samples, not compressed speech' "${convert[@]}" decompress spoken.wav never.wav
    # The header of 8-bit samples is read as a chunk id, which is shown in hexadecimals only.
    sox spoken.wav -b 8 eight.wav
    fails 1 '^eight.wav: it holds plain samples, not compressed speech' "${convert[@]}" decompress eight.wav never.wav
    tr -d '\r' <error.log | grep -q 'was found: 0x[0-9A-F]\{8\}\.$'
    if LC_ALL=C grep -q '[^[:print:][:space:]]' error.log; then false; fi
    head -c 80 plain.wav >cut.wav # the header and less than a frame
    fails 1 '^cut.wav: it ends before its header says, and holds no whole frame' \
        "${convert[@]}" decompress --quiet cut.wav never.wav
    sox spoken.wav short.wav trim 0 100s # less than the codec takes before its first frame
    fails 1 '^short.wav: it is too short: the codec needs [0-9]* bytes' "${convert[@]}" compress short.wav never.wav
    # A toolkit with no plug-ins beside it finds none. It is found first, beside the program or before its run path.
    mkdir bare
    cp "$convertProgram" bare
    for library in "${convertProgram%/*}"/{libzpk32161.so,zpk32161.dll}; do
        [[ ! -e $library ]] || cp "$library" bare
    done
    LD_LIBRARY_PATH=$PWD/bare fails 1 '^No codec plug-in is installed' \
        "${launcher[@]}" "bare/${convertProgram##*/}" decompress plain.wav never.wav
    [[ ! -e never.wav ]]
}

# Every number is checked before the toolkit sees it, against the range that the toolkit accepts.
options() {
    local option value
    for option in --pitch --hertz --speed --rate --codec; do
        for value in inf nan 1e50 -1e50 '' 3x; do
            fails 2 "^speech-convert: $option " "${convert[@]}" decompress --raw $option "$value" frames never.wav
        done
    done
    for value in '--pitch -24.01' '--pitch 24.01' '--hertz 69.9' '--hertz 400.1' '--speed 0.19' '--speed 5.01' \
        '--speed 0' '--rate 0' '--rate 12345' '--rate 16000.5' '--rate -16000' '--codec 0' '--codec 4294967296' \
        '--codec 0x'; do
        fails 2 "^speech-convert: ${value% *} " "${convert[@]}" decompress $value plain.wav never.wav
    done
    for value in '--pitch 3' '--hertz 100' '--speed 2' '--rate 16000'; do
        fails 2 "^speech-convert: ${value% *} is an option of decompression" \
            "${convert[@]}" compress $value spoken.wav never.wav
    done
    fails 2 '^speech-convert: --effect is an option of compression' \
        "${convert[@]}" decompress --effect 'Echo 2' plain.wav never.wav
    for value in inf nan 1e50 0 -1 '' 1x; do
        fails 2 '^speech-sound: SECONDS ' "${sound[@]}" record never.wav "$value"
    done
    [[ ! -e never.wav ]]

    for value in '--pitch -24' '--pitch 24' '--hertz 70' '--hertz 400' '--speed 0.2' '--speed 5' '--rate 44100'; do
        "${convert[@]}" decompress --quiet $value plain.wav bound.wav
    done
    # The catalogue offers what a request may ask for.
    read -r low high < <(sed -n 's/^  holds the pitch at \([0-9.]*\) to \([0-9.]*\) Hz.*/\1 \2/p' catalogue.log)
    "${convert[@]}" decompress --quiet --hertz "$low" plain.wav bound.wav
    "${convert[@]}" decompress --quiet --hertz "$high" plain.wav bound.wav
}

# What is not mono PCM of 8 or 16 bits is told as such, not as a damaged compressed file.
speeches() {
    sox spoken.wav -c 2 two.wav
    sox spoken.wav -b 24 deep.wav
    sox spoken.wav -e floating-point floating.wav
    sox spoken.wav -r 12345 odd.wav
    fails 1 '^two.wav: it holds 16-bit samples in 2 channels' "${convert[@]}" compress two.wav never.wav
    fails 1 '^deep.wav: it holds 24-bit samples in 1 channel,' "${convert[@]}" compress deep.wav never.wav
    fails 1 '^floating.wav: its samples are not PCM' "${convert[@]}" compress floating.wav never.wav
    fails 1 '^odd.wav: its rate of 12345 Hz does not convert' "${convert[@]}" compress odd.wav never.wav
    fails 1 '^plain.wav: it is compressed already' "${convert[@]}" compress plain.wav never.wav
    echo 'Hello' >words.wav
    fails 1 '^words.wav: it is neither a WAV nor an AIFF file' "${convert[@]}" compress words.wav never.wav
    [[ ! -e never.wav ]]
    sox spoken.wav -b 8 -r 16000 small.aiff
    "${convert[@]}" compress --quiet small.aiff small.wav
}

# The default device is a file over ALSA's null device, so nothing is heard.
sound() {
    "${convert[@]}" compress --quiet spoken.wav plain.wav
    "${convert[@]}" decompress --quiet plain.wav heard.wav
    sox heard.wav heard.raw

    export ALSA_CONFIG_PATH=alsa.conf # by its name alone, since ALSA splits the path at blanks
    echo "pcm.default { type file; file \"$folder/played.raw\"; slave.pcm.type null }" >"$ALSA_CONFIG_PATH"
    "${sound[@]}" play plain.wav
    cmp -n "$(wc -c <heard.raw)" heard.raw played.raw

    echo 'pcm.default.type null' >"$ALSA_CONFIG_PATH"
    "${sound[@]}" record recorded.wav 0.9 2>meter.log
    "${convert[@]}" decompress --quiet recorded.wav back.wav
    (($(soxi -s back.wav) >= 39 * 180 && $(soxi -s back.wav) <= 40 * 180))

    : >"$ALSA_CONFIG_PATH"
    fails 1 '^plain.wav: ' "${sound[@]}" play plain.wav
    fails 1 '^nowhere/never.wav: ' "${sound[@]}" record nowhere/never.wav 1
    [[ $(head -1 error.log) == nowhere/never.wav:* ]] # the failure is the first that it says
}

"$part"
