#!/usr/bin/env bash
# install_test.sh BUILD-FOLDER [TOOLCHAIN-FILE LAUNCHER]
#
# Installs a build, and builds hosts against the install outside the tree: an example with the CMake package, and the
# README's programs with pkg-config. With a toolchain file the build is the Windows one.
set -euo pipefail
build=$1 toolchain=${2:-} launcher=${3:-}
top=$(realpath "$(dirname "$0")/../..")

folder=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

# An install must not depend on where it was put.
cmake --install "$build" --prefix "$folder/first" >/dev/null
mv first prefix

cp "$top"/examples/speech_{catalogue.c,host.h} "$top/tests/install/CMakeLists.txt" .
awk '/^```/ { file = "" } /^\/\* [a-z]+\.c \*\/$/ { file = $2 } file { print > file }' "$top/README.md"
cmake -G Ninja -B out -Dnetspeech_DIR="$(echo "$folder"/prefix/lib*/cmake/netspeech)" ${toolchain:+--toolchain "$toolchain"}
cmake --build out

espeak-ng -w speech.wav "Hello"
if [[ -n $toolchain ]]; then
    # The toolkit looks for its plug-ins in the system's folders only, so the README's programs name them.
    cp out/{speech-catalogue,speech,effects}.exe prefix/bin
    "$launcher" prefix/bin/speech-catalogue.exe | grep 'Robot 1'
    "$launcher" prefix/bin/speech.exe prefix/bin
    [[ -s higher.wav ]]
    "$launcher" prefix/bin/effects.exe prefix/bin | grep 'Echo 5'
    if "$launcher" prefix/bin/effects.exe >effects.log; then false; fi
    grep 'No voice effect' effects.log
    exit
fi
out/speech-catalogue | grep 'Robot 1'

libraries=$(dirname "$folder"/prefix/lib*/pkgconfig)
for name in speech effects; do
    # shellcheck disable=SC2046
    cc -o $name $name.c $(PKG_CONFIG_PATH=$libraries/pkgconfig pkg-config --cflags --libs zpk32161) -Wl,-rpath,"$libraries"
done
./speech
[[ -s higher.wav ]]
./effects | grep 'Echo 5'

mkfifo port
"$build/bin/world-server" --port 0 --tcp-only >port &
read -r port <port
out/world "$port" | grep 'object at 1200, 0, 800'
