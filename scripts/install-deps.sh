#!/usr/bin/env bash
# Installs the Debian packages listed in debian-packages.txt that are missing.
# Idempotent and non-interactive; does nothing when all are present.
#
# Names with an ":i386" suffix are the 32-bit builds of libraries: the i386
# architecture is added to dpkg for them. Multi-arch packages must have the
# same version in both architectures, so apt may upgrade the amd64 twin of an
# i386 library to the version the archive has now; it never removes one. A
# plan that would remove a package stops here, and nothing is installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Other package operations on this machine may hold the dpkg lock for a while.
apt_options=(-o DPkg::Lock::Timeout=600)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq
plan="$(apt-get "${apt_options[@]}" install -s --no-install-recommends "${missing[@]}")"
if grep -q '^Remv ' <<<"$plan"; then
    echo "Refusing to install: apt would remove these packages:" >&2
    grep '^Remv ' <<<"$plan" >&2
    exit 1
fi
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
