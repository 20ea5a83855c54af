#!/usr/bin/env bash
# sox.sh write|read FOLDER
#
# SoX's side of sox_test.cpp. 8.raw and 16.raw hold 16-bit samples; those of the first need only 8 bits.
set -euo pipefail
raw=(-t raw -r 8000 -c 1 -b 16 -e signed -L)

if [[ $1 == write ]]; then
    rm -rf "$2" && mkdir -p "$2" && cd "$2"
    for bits in 8 16; do
        sox -RD -r 8000 -n -b $bits sox$bits.wav synth 36000s whitenoise
        sox sox$bits.wav sox$bits.aiff
        sox sox$bits.wav sox$bits.aifc
        sox sox$bits.wav "${raw[@]}" $bits.raw
    done
else
    cd "$2"
    for bits in 8 16; do
        for file in ours$bits.{wav,aifc}; do
            format="$(soxi -r $file) $(soxi -c $file) $(soxi -b $file) $(soxi -s $file)"
            echo "$file: $format"
            [[ $format == "8000 1 $bits 36000" ]]
            sox $file "${raw[@]}" - | cmp - $bits.raw
        done
    done
fi
