#!/usr/bin/env bash
# Builds and tests everything, after installing the Debian packages that are missing.
#
#   ./test.sh            format, native, sanitize, win32, fuzz and demo
#   ./test.sh STEP...    only these steps; "tidy" runs clang-tidy, "bench" the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
source cmake/packages.sh

TEST_PACKAGES=(libgtest-dev libgmock-dev sox espeak-ng pocketsphinx-testdata)
WINE_PACKAGES=(wine wine32:i386 qemu-user) # QEMU is for kernels that run no 32-bit programs
declare -A PACKAGES=(
    [format]="clang-format"
    [native]="${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]}"
    [sanitize]="${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]}"
    [win32]="${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]} googletest g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 ${WINE_PACKAGES[*]}"
    [fuzz]="${BUILD_PACKAGES[*]} clang libclang-rt-dev"
    [demo]="" # it installs its own
    [tidy]="${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]} clang-tidy"
    [bench]="${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]} libbenchmark-dev libspeexdsp-dev libsndfile1-dev libcodec2-dev"
)
JOBS=${JOBS:-$(nproc)}

configure() {
    cmake --preset "$1" -DNETSPEECH_WERROR=ON -DNETSPEECH_TESTS=ON --log-level=WARNING
}

build_and_test() {
    configure "$1"
    cmake --build --preset "$1" --parallel "$JOBS"
    ctest --preset "$1" --parallel "$JOBS" | grep -vE '^ +Start +[0-9]+:|\.\.\. +Passed '
}

run_step() {
    case $1 in
    format)
        find . -path ./build -prune -o \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print0 |
            xargs -0 clang-format --dry-run --Werror
        ;;
    tidy)
        configure native
        run-clang-tidy -quiet -j "$JOBS" -p build/native "^$PWD/(?!tests/|bench/|build/)"
        ;;
    bench)
        configure native
        cmake --build --preset native --parallel "$JOBS" --target bench
        ;;
    demo) tests/demo_test.sh ;;
    win32)
        trap 'build/win32/wine.sh --stop' EXIT
        build_and_test win32
        ;;
    *) build_and_test "$1" ;;
    esac
}

steps=("$@")
((${#steps[@]} > 0)) || steps=(format native sanitize win32 fuzz demo)

needed=()
for step in "${steps[@]}"; do
    if [[ ! -v PACKAGES[$step] ]]; then
        sed -n '2,5s/^# \?//p' test.sh >&2
        exit 2
    fi
    read -ra packages <<<"${PACKAGES[$step]}"
    needed+=("${packages[@]}")
done
install_packages "${needed[@]}"

for step in "${steps[@]}"; do
    echo "== $step"
    run_step "$step"
done
echo "== passed in $SECONDS s: ${steps[*]}"
