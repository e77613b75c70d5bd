# Sourced by run.sh and test.sh: makes sure Debian packages are installed.
#
#   ensure_packages PACKAGE...
#
# Packages that dpkg already reports as installed are left alone, so a prepared machine never
# runs apt. As root the missing ones are installed (one apt-get update, then one non-interactive
# apt-get install); otherwise they are listed and the call fails.

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Run this script as root, or install them first:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing missing Debian packages: ${missing[*]}" >&2
    # Wait for another apt or dpkg run instead of failing on its lock.
    apt-get -o DPkg::Lock::Timeout=900 update </dev/null >&2 &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
            "${missing[@]}" </dev/null >&2
}
