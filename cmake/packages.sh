# Installs Debian packages for the scripts at the top of the tree. Sourced, not run.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libasound2-dev)

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# install_packages PACKAGE...: names the ones that are missing, and installs them.
install_packages() {
    local package missing=()
    for package in $(printf '%s\n' "$@" | sort -u); do
        dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    echo "Installing missing packages: ${missing[*]}"
    if [[ ${missing[*]} == *:i386* ]]; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
