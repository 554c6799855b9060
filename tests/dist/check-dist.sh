#!/usr/bin/env bash
# Builds the distribution zip from the Win32 modules and checks that it holds
# what its installation note promises:
#   - the files the note's "Files" list names, and nothing else;
#   - every .gau the note names anywhere;
#   - for every gaugeNN line of the sample configuration, the module's .gau,
#     which, loaded as the simulator loads it, carries that gauge; and every
#     gauge of those modules placed;
#   - the gauge each .gau is listed with in the note.
#
#   check-dist.sh <make-dist.sh> <modules folder> <gauge_names.exe> <emulator...>
set -euo pipefail
make_dist=$1 modules=$2 names_exe=$3
shift 3
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

bash "$make_dist" "$modules" "$work/dist.zip" >/dev/null
mapfile -t entries < <(unzip -Z1 "$work/dist.zip" | grep -v '/$')
(cd "$work" && unzip -q dist.zip)
folder=$work/hoverhold-gauges
note=$folder/INSTALL.txt
sample=$folder/panel-sample.cfg
[ -f "$note" ] || { echo "FAIL: no INSTALL.txt in the zip"; exit 1; }
[ -f "$sample" ] || { echo "FAIL: no panel-sample.cfg in the zip"; exit 1; }

in_zip() { printf '%s\n' "${entries[@]}" | grep -qxF "hoverhold-gauges/$1"; }

# The "Files" list: indented "name  description" lines up to the next heading.
mapfile -t listed < <(tr -d '\r' <"$note" |
  awk '/^Files$/ {on = 1; next} on && /^[A-Z]/ {exit} on && /^  [^ ]/ {print $1}')
[ ${#listed[@]} -gt 0 ] || fail "the note lists no files"
for f in "${listed[@]}"; do in_zip "$f" || fail "the note lists $f, the zip lacks it"; done
for e in "${entries[@]}"; do
  printf '%s\n' "${listed[@]}" | grep -qxF "${e#hoverhold-gauges/}" || fail "$e is in the zip, the note does not list it"
done
for f in $(tr -d '\r' <"$note" | grep -oE '[A-Za-z0-9_-]+\.gau' | sort -u); do
  in_zip "$f" || fail "the note names $f, the zip lacks it"
done

# What each module really carries, loaded by the Win32 loader.
gau_files=()
for e in "${entries[@]}"; do [[ $e == *.gau ]] && gau_files+=("$folder/${e#hoverhold-gauges/}"); done
carried=$("${emulator[@]}" "$names_exe" "${gau_files[@]}" | tr -d '\r') || fail "a .gau in the zip does not load"

placed=""
while IFS= read -r line; do
  ref=$(sed -E 's/^[^=]*=([^,]*).*/\1/' <<<"$line" | tr -d ' ')
  module=${ref%%!*} gauge=${ref#*!}
  placed+="$module.gau $gauge"$'\n'
  in_zip "$module.gau" || { fail "sample places $ref, the zip has no $module.gau"; continue; }
  grep -qxF "$module.gau $gauge" <<<"$carried" || fail "sample places $ref, $module.gau has no gauge $gauge"
done < <(tr -d '\r' <"$sample" | grep -E '^gauge[0-9]+=')
while IFS= read -r have; do
  grep -qxF "$have" <<<"$placed" || fail "the sample does not place $have"
done <<<"$carried"

# The note's "kestrel.gau  ... gauge "hover"" lines.
while read -r file gauge; do
  grep -qxF "$file $gauge" <<<"$carried" || fail "the note says $file holds gauge $gauge; it does not"
done < <(tr -d '\r' <"$note" | sed -nE 's/^  ([A-Za-z0-9_-]+\.gau) .*gauge "([^"]+)".*/\1 \2/p')

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "dist zip: ${#entries[@]} files, $(grep -c . <<<"$carried") gauges, all as the note says"
