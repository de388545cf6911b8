#!/usr/bin/env bash
# Tests the Windows installer under Wine, in a fresh prefix: its properties, a silent
# install with the libraries, the shortcuts and the entry in "Apps and features", the
# installed converter at work, a newer installer that replaces it, a silent removal that
# leaves nothing, and an install into a folder of the administrator's choice.
#   scripts/test-msi.sh [BUILD]   (default build-win; scripts/test-windows.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-win}
msi=$(scripts/package-windows.sh "$build" | tail -n 1)
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
newer_version=${version%.*}.$((${version##*.} + 1))
newer=$(scripts/package-windows.sh "$build" "$newer_version" | tail -n 1)
prefix=$(mktemp -d)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$prefix" "$newer"' EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }  # Wine's drive Z: is /
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }
installed() { "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r'; }
shortcuts() { find "$prefix/drive_c" -path '*Start Menu/Programs/*' -name "$1.lnk" | grep -q .; }
folder="$prefix/drive_c/Program Files/Quorvel Tools"
has_every_file() {
  local where=$1
  for file in salvane.exe vermuta.exe launchory.exe; do
    [[ -f $where/$file ]] || return 1
  done
  for library in resources/*/*.txt; do
    [[ -f $where/LangId/${library#resources/} ]] || return 1
  done
}

check "the product's version" test "$(property "$msi" ProductVersion)" = "$version"
check "its publisher" test "$(property "$msi" Manufacturer)" = "Varnholt Project"
check "its upgrade code" test "$(property "$msi" UpgradeCode)" = "{cbcf3091-010a-46e8-a8bf-7e918ce65b45}"
check "a per-machine install" test "$(property "$msi" ALLUSERS)" = 1
check "its icon in Apps and features" test "$(property "$msi" ARPPRODUCTICON)" = salvane.ico

"$wine" wineboot --init >/dev/null 2>&1
check "a silent install" "$wine" msiexec /i "$(windows_path "$msi")" /qn
check "the programs and every library in Program Files" has_every_file "$folder"
check "Salvane in the Start menu" shortcuts Salvane
check "Vermuta in the Start menu" shortcuts Vermuta
check "the entry in Apps and features" grep -q "DisplayName    REG_SZ    Quorvel Tools" <(installed)
check "the entry's version" grep -q "DisplayVersion    REG_SZ    $version" <(installed)
check "the entry's publisher" grep -q "Publisher    REG_SZ    Varnholt Project" <(installed)
check "the folder remembered for the removal" \
  "$wine" reg query 'HKLM\Software\Varnholt Project\Quorvel Tools' /v InstallDir

project=$prefix/drive_c/Version4.mdpj
cp -r samples/Version4.mdpj "$project"
check "the installed converter converts the sample" \
  "$wine" "C:\\Program Files\\Quorvel Tools\\vermuta.exe" --console 'C:\Version4.mdpj'
check "the sample is of version 5" test -f "$project/0.vhpt" -a ! -e "$project/0.vhtb"

check "a newer installer" "$wine" msiexec /i "$(windows_path "$newer")" /qn
check "replaces the older one" test "$(grep -c 'DisplayName    REG_SZ    Quorvel Tools' <(installed))" = 1
check "with its version" grep -q "DisplayVersion    REG_SZ    $newer_version" <(installed)
check "and every file" has_every_file "$folder"

check "a silent removal" "$wine" msiexec /x "$(windows_path "$newer")" /qn
check "no program folder left" test ! -e "$folder"
check "no shortcut left" bash -c "! find '$prefix/drive_c' -name Salvane.lnk -o -name Vermuta.lnk | grep -q ."
check "no entry left" bash -c "! grep -q 'Quorvel Tools' <<<'$(installed)'"
check "no setting left" bash -c "! '$wine' reg query 'HKLM\\Software\\Varnholt Project\\Quorvel Tools' >/dev/null 2>&1"

check "an install beside Quorvel" "$wine" msiexec /i "$(windows_path "$msi")" /qn 'INSTALLDIR=C:\Quorvel'
check "puts the tools there" has_every_file "$prefix/drive_c/Quorvel"
check "and is removed from there" "$wine" msiexec /x "$(windows_path "$msi")" /qn
check "leaving nothing" test ! -e "$prefix/drive_c/Quorvel"
check "not even its setting" bash -c "! '$wine' reg query 'HKLM\\Software\\Varnholt Project\\Quorvel Tools' >/dev/null 2>&1"

echo "$failures of the installer's checks failed"
((failures == 0))
