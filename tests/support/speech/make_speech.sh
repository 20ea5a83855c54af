#!/usr/bin/env bash
# make_speech.sh RECORDINGS FOLDER
#
# Writes the voices that the tests use as NAME.wav and NAME.raw: 16-bit mono at 8000 Hz, the same on every run.
set -euo pipefail
recordings=$1 folder=$2
mkdir -p "$folder"

# voice NAME SOURCE [EFFECT...]
voice() {
    sox -R -V1 -t wav "$2" -c 1 -b 16 "$folder/$1.wav" gain -6 "${@:3}" rate 8000 gain -n -6
    sox "$folder/$1.wav" -e signed -L "$folder/$1.raw"
}

book=$recordings/librivox/sense_and_sensibility_01_austen_64kb
voice reader "$book-0930.wav"
voice caller "$recordings/cards/005.wav"
voice raised "$book-0890.wav" pitch 1100 trim 0 3.5

sentence="Seven quiet sailors were loading yellow boxes on the old wooden ship."
espeak-ng -v en-us --stdout "$sentence" | voice low -
espeak-ng -v en+f3 --stdout "$sentence" | voice high -
touch "$folder/done"
