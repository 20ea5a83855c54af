#!/usr/bin/env bash
# install_test.sh BUILD-FOLDER [TOOLCHAIN-FILE LAUNCHER]
#
# Installs a build, and builds hosts against the install outside the tree: an example with the CMake package, and the
# README's programs with pkg-config, each the way the README says. With a toolchain file the build is the Windows one.
set -euo pipefail
build=$1 toolchain=${2:-} launcher=${3:-}
top=$(realpath "$(dirname "$0")/../..")

folder=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

# An install must not depend on where it was put.
cmake --install "$build" --prefix "$folder/first" >/dev/null
mv first prefix

cp "$top"/examples/speech_{catalogue.c,host.h} "$top"/tests/install/{CMakeLists.txt,which_build.c} .
awk '/^```/ { file = "" } /^\/\* [a-z]+\.c \*\/$/ { file = $2 } file { print > file }' "$top/README.md"
cmake -G Ninja -B out -DCMAKE_PREFIX_PATH="$folder/prefix" ${toolchain:+--toolchain "$toolchain"}
cmake --build out

# The server is a Linux program, which a Windows build makes for its tests as well.
server=$build/bin/world-server
[[ -z $toolchain ]] || server=$build/native/bin/world-server
mkfifo port
"$server" --port 0 --tcp-only >port &
read -r port <port

espeak-ng -w speech.wav "Hello"

# fails_saying TEXT COMMAND...: the command fails, and says TEXT. The README's programs name the causes that they know,
# since the toolkit's texts are written for their author.
fails_saying() {
    if "${@:2}" >said.log; then false; fi
    grep "$1" said.log
}
# Without its input, the README's compression says which file it cannot open, with the toolkit's text for the error.
without_the_speech() {
    mv speech.wav spoken.wav
    fails_saying '^speech.wav cannot be opened' "$@"
    grep 'because error [1-9]' said.log
    mv spoken.wav speech.wav
}
shorten_the_speech() {
    sox speech.wav short.wav trim 0 100s # less than the codec takes before its first frame
    mv short.wav speech.wav
}
if [[ -n $toolchain ]]; then
    # The toolkit looks for its plug-ins in the system's folders only, so the README's programs name them.
    cp out/{speech-catalogue,speech,effects}.exe prefix/bin
    "$launcher" prefix/bin/speech-catalogue.exe | grep 'Robot 1'
    # Both builds of lvnet112 are lvnet112.dll, and a program gets the one in its folder.
    cp out/which-build.exe prefix/bin
    cp out/which-build.exe prefix/bin/build2
    "$launcher" prefix/bin/which-build.exe "$port" | grep 'build 1 answers'
    "$launcher" prefix/bin/build2/which-build.exe "$port" | grep 'build 2 answers'
    "$launcher" prefix/bin/speech.exe prefix/bin
    [[ -s higher.wav ]]
    fails_saying 'No codec plug-in was found' "$launcher" prefix/bin/speech.exe
    without_the_speech "$launcher" prefix/bin/speech.exe prefix/bin
    fails_saying 'The folder nowhere does not exist' "$launcher" prefix/bin/speech.exe nowhere
    fails_saying 'The folder nowhere does not exist' "$launcher" prefix/bin/effects.exe nowhere
    "$launcher" prefix/bin/effects.exe prefix/bin | grep 'Echo 5'
    if "$launcher" prefix/bin/effects.exe >effects.log; then false; fi
    grep 'No voice effect' effects.log
    shorten_the_speech
    fails_saying 'speech.wav is too short' "$launcher" prefix/bin/speech.exe prefix/bin
    exit
fi
out/speech-catalogue | grep 'Robot 1'
out/which-build "$port" | grep 'build 2 answers'

libraries=$(dirname "$folder"/prefix/lib*/pkgconfig)
# link PROGRAM SOURCE PACKAGE
link() {
    # shellcheck disable=SC2046
    cc -Wall -Wextra -Werror -o "$1" "$2" \
        $(PKG_CONFIG_PATH=$libraries/pkgconfig pkg-config --cflags --libs "$3") -Wl,-rpath,"$libraries"
}
link speech speech.c zpk32161
link effects effects.c zpk32161
./speech
[[ -s higher.wav ]]
without_the_speech ./speech
# The README's own line, for an install in a home folder whose path has a blank.
home="$folder/home folder"
mkdir "$home"
ln -s "$folder/prefix" "$home/.local"
HOME=$home bash -euc "$(grep 'cc speech.c' "$top/README.md")"
./a.out
./effects | grep 'Echo 5'
fails_saying 'The folder nowhere does not exist' ./speech nowhere
fails_saying 'The folder nowhere does not exist' ./effects nowhere
# A toolkit without plug-ins beside it finds none. It is found before the program's run path.
mkdir bare
cp -L "$libraries"/libzpk32161.so* bare
LD_LIBRARY_PATH=$PWD/bare fails_saying 'No codec plug-in was found' ./speech

out/world "$port" | grep 'object at 1200, 0, 800'

# Both builds of lvnet112 are installed, and a host gets the one whose package it links.
for package in lvnet112 lvnet112_build2; do
    link $package which_build.c $package
done
./lvnet112 "$port" | grep 'build 1 answers'
./lvnet112_build2 "$port" | grep 'build 2 answers'
shorten_the_speech
fails_saying 'speech.wav is too short' ./speech
