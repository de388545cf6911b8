#!/usr/bin/env bash
# Builds the Debian package from the optimised build, unpacks it into a scratch root and
# runs the unpacked programs on copies of the shipped samples in English, German and
# Japanese. With --system (as root) it also installs the package with apt, runs the
# installed programs and removes the package again.
#   scripts/package.sh [--system]      prints the package's path last
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh --release | tail -n 1)
rm -f "$build"/quorvel-tools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(realpath "$build"/quorvel-tools_*.deb)
dpkg-deb --field "$package" Package Version Depends

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run LANG COMMAND...: with that locale alone and no settings.
run() {
  local lang=$1
  shift
  env -u LC_ALL -u LC_MESSAGES LANG="$lang" QUORVEL_REGISTRY_DIR="$scratch/settings" "$@"
}

# check PREFIX: each language's texts in the log of a recovery and of a conversion.
check() {
  local prefix=$1 lang id work last expected
  for lang in C.UTF-8:1033 de_DE.UTF-8:1031 ja_JP.UTF-8:1041; do
    id=${lang#*:}
    lang=${lang%%:*}
    work=$(mktemp -d -p "$scratch")
    cp -a samples/Damaged.mdpj samples/Version4.mdpj "$work/"
    last=$(run "$lang" "$prefix/bin/salvane" --console "$work/Damaged.mdpj" | tail -n 1)
    expected=$(grep -P '^301\t' "$prefix/lib/quorvel/LangId/$id/SalvaneRes.txt" | cut -f 2)
    [[ $last == "$expected" ]] || { echo "salvane in $lang ended with: $last" >&2; exit 1; }
    last=$(run "$lang" "$prefix/bin/vermuta" --console "$work/Version4.mdpj" | tail -n 1)
    expected="> $(grep -P '^301\t' "$prefix/lib/quorvel/LangId/$id/VermutaRes.txt" | cut -f 2)"
    [[ $last == "$expected" ]] || { echo "vermuta in $lang ended with: $last" >&2; exit 1; }
    echo "$prefix: recovered and converted in $lang"
  done
  "$prefix/bin/salvane" --version
  man --warnings -l "$prefix/share/man/man1/salvane.1" >/dev/null
}

dpkg-deb -x "$package" "$scratch/root"
check "$scratch/root/usr"

if [[ ${1:-} == --system ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$package" >/dev/null
  check /usr
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq quorvel-tools >/dev/null
  if [[ -e /usr/lib/quorvel || -e /usr/bin/salvane ]]; then
    echo "the package left files behind" >&2
    exit 1
  fi
  echo "installed, used and removed with apt"
fi
echo "$package"
