#!/usr/bin/env bash
# Builds the distribution zip from the Win32 modules (and the pictures with
# the Linux rig), unpacks it and checks that it holds what its installation
# note promises:
#   - the zip is hoverhold-gauges-VERSION.zip with everything in the folder
#     hoverhold-gauges-VERSION, VERSION the project's;
#   - the files the note's "Files" list names, and nothing else (a name
#     ending in / stands for a folder and all that is in it);
#   - the note, the sample and the licence as text with DOS line ends, the
#     note in plain ASCII with the version filled in, the licence the
#     repository's;
#   - every .gau stripped (no debug sections, no symbols; relocations kept)
#     and carrying a version resource, read back as Windows reads it, of
#     the project's version and its own file name;
#   - every .gau the note names anywhere;
#   - for every gaugeNN line of the sample configuration, the module's .gau,
#     which, loaded as the simulator loads it, carries that gauge; and every
#     gauge of those modules placed;
#   - the gauge each .gau is listed with in the note;
#   - the pictures the note names, and no others: PNGs of the gauge's own
#     size, each module's in at least three different states, one at night.
#
#   check-dist.sh <make-dist.sh> <win32 build> <linux build> <version> <objdump>
#                 <gauge_names.exe> <gauge_version.exe> <emulator...>
set -euo pipefail
make_dist=$1 win32=$2 linux=$3 version=$4 objdump=$5 names_exe=$6 version_exe=$7
shift 7
emulator=("$@")
root=$(cd "$(dirname "$make_dist")/../.." && pwd)

# Skipped (77) without it, as ctest is told.
[ -x "$linux/rig/rig" ] || {
  echo "SKIP: no rig in $linux (it draws the package's pictures): build the linux preset first"
  exit 77
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

bash "$make_dist" "$win32" "$linux" "$work/out" | sed 's/^/  /'
name=hoverhold-gauges-$version
zips=$(cd "$work/out" && ls)
[ "$zips" = "$name.zip" ] || { echo "FAIL: make-dist wrote '$zips', not $name.zip"; exit 1; }
mapfile -t entries < <(unzip -Z1 "$work/out/$name.zip" | grep -v '/$')
listing=$(printf '%s\n' "${entries[@]}")
(cd "$work" && unzip -q "out/$name.zip")
folder=$work/$name
note=$folder/INSTALL.txt
sample=$folder/panel-sample.cfg
for e in "${entries[@]}"; do
  [[ $e == "$name/"* ]] || fail "$e lies outside the folder $name"
done
[ -f "$note" ] || { echo "FAIL: no INSTALL.txt in $name"; exit 1; }
[ -f "$sample" ] || { echo "FAIL: no panel-sample.cfg in $name"; exit 1; }

# Matches against text in variables: a pipe into grep -q can fail the
# writer under pipefail.
in_zip() { grep -qxF "$name/$1" <<<"$listing"; }
text() { tr -d '\r' <"$1"; }

# The "Files" list: indented "name  description" lines up to the next heading.
mapfile -t listed < <(text "$note" |
  awk '/^Files$/ {on = 1; next} on && /^[A-Z]/ {exit} on && /^  [^ ]/ {print $1}')
[ ${#listed[@]} -gt 0 ] || fail "the note lists no files"
for f in "${listed[@]}"; do
  if [[ $f == */ ]]; then
    grep -q "^$name/$f." <<<"$listing" || fail "the note lists the folder $f, the zip has nothing in it"
  else
    in_zip "$f" || fail "the note lists $f, the zip lacks it"
  fi
done
for e in "${entries[@]}"; do
  rel=${e#"$name/"} accounted=
  for f in "${listed[@]}"; do
    if [ "$rel" = "$f" ] || { [[ $f == */ ]] && [[ $rel == "$f"* ]]; }; then accounted=1; fi
  done
  [ -n "$accounted" ] || fail "$e is in the zip, the note does not list it"
done
for f in $(text "$note" | grep -oE '[A-Za-z0-9_-]+\.gau' | sort -u); do
  in_zip "$f" || fail "the note names $f, the zip lacks it"
done

# Text files.
for t in INSTALL.txt panel-sample.cfg LICENSE.txt; do
  [ -f "$folder/$t" ] || { fail "no $t"; continue; }
  [ "$(grep -c $'\r$' "$folder/$t")" -eq "$(wc -l <"$folder/$t")" ] || fail "$t has lines without a DOS line end"
done
LC_ALL=C grep -q '[^[:print:][:space:]]' "$note" && fail "the note is not plain ASCII (Notepad of the day shows it garbled)"
grep -q '@VERSION@' "$note" && fail "the note still holds @VERSION@"
head -1 "$note" | grep -qF " $version:" || fail "the note's title does not give the version $version"
grep -qF "version $version" "$note" || fail "the note does not say 'version $version'"
[ -f "$folder/LICENSE.txt" ] && { cmp -s <(text "$folder/LICENSE.txt") "$root/LICENSE" || fail "LICENSE.txt is not the repository's LICENSE"; }
grep -q '^MIT License' "$root/LICENSE" || fail "the licence is not the MIT licence"

# What each module really is: stripped, versioned, and the gauges it carries
# as the Win32 loader sees them.
gau_files=()
for e in "${entries[@]}"; do [[ $e == *.gau ]] && gau_files+=("$folder/${e#"$name/"}"); done
[ ${#gau_files[@]} -eq 4 ] || fail "${#gau_files[@]} .gau files, not 4"
for f in "${gau_files[@]}"; do
  g=$(basename "$f")
  sections=$("$objdump" -h "$f" | awk '$1 ~ /^[0-9]+$/ {print $2}')
  grep -q '^\.debug' <<<"$sections" && fail "$g keeps debug sections"
  grep -qx '\.reloc' <<<"$sections" || fail "$g lost its relocations"
  headers=$("$objdump" -p "$f")
  grep -q 'symbols stripped' <<<"$headers" || fail "$g keeps its symbols"
  [ "$(stat -c %s "$f")" -lt "$(stat -c %s "$win32/modules/$g")" ] || fail "$g is no smaller than the built one"
done
binary=$version
while [ "$(tr -cd . <<<"$binary" | wc -c)" -lt 3 ]; do binary=$binary.0; done
versions=$("${emulator[@]}" "$version_exe" "${gau_files[@]}" | tr -d '\r') || fail "a .gau in the zip has no version resource"
for f in "${gau_files[@]}"; do
  g=$(basename "$f")
  want="$g $binary $version $version $g hoverhold gauges"
  grep -qxF "$want" <<<"$versions" || fail "$g reads '$(grep "^$g" <<<"$versions")', wanted '$want'"
done
carried=$("${emulator[@]}" "$names_exe" "${gau_files[@]}" | tr -d '\r') || fail "a .gau in the zip does not load"

placed=""
while IFS= read -r line; do
  ref=$(sed -E 's/^[^=]*=([^,]*).*/\1/' <<<"$line" | tr -d ' ')
  module=${ref%%!*} gauge=${ref#*!}
  placed+="$module.gau $gauge"$'\n'
  in_zip "$module.gau" || { fail "sample places $ref, the zip has no $module.gau"; continue; }
  grep -qxF "$module.gau $gauge" <<<"$carried" || fail "sample places $ref, $module.gau has no gauge $gauge"
done < <(text "$sample" | grep -E '^gauge[0-9]+=')
while IFS= read -r have; do
  grep -qxF "$have" <<<"$placed" || fail "the sample does not place $have"
done <<<"$carried"

# The note's "kestrel.gau  ... gauge "hover"" lines.
while read -r file gauge; do
  grep -qxF "$file $gauge" <<<"$carried" || fail "the note says $file holds gauge $gauge; it does not"
done < <(text "$note" | sed -nE 's/^  ([A-Za-z0-9_-]+\.gau) .*gauge "([^"]+)".*/\1 \2/p')

# Pictures: named in the note both ways, of each gauge's size.
size_of() {  # width x height from the PNG's header, or nothing
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  local d
  d=($(od -An -tu1 -j16 -N8 "$1"))
  echo "$(((d[0] << 24) + (d[1] << 16) + (d[2] << 8) + d[3]))x$(((d[4] << 24) + (d[5] << 16) + (d[6] << 8) + d[7]))"
}
declare -A gauge_size=([kestrel]=367x265 [plumbob]=183x51 [quadrant]=128x128 [tamber]=300x303)
mapfile -t named < <(text "$note" | grep -oE '[a-z0-9-]+\.png' | sed 's|^pictures/||' | sort -u)
mapfile -t pictures < <(cd "$folder/pictures" 2>/dev/null && ls)
for p in "${named[@]}"; do [ -f "$folder/pictures/$p" ] || fail "the note names the picture $p, the zip lacks it"; done
for p in "${pictures[@]}"; do
  grep -qxF "$p" <<<"$(printf '%s\n' "${named[@]}")" || fail "pictures/$p is in the zip, the note does not name it"
  module=${p%%-*} size=$(size_of "$folder/pictures/$p")
  [ -n "$size" ] || { fail "pictures/$p is not a PNG"; continue; }
  [ "$size" = "${gauge_size[$module]:-}" ] || fail "pictures/$p is $size, the gauge ${gauge_size[$module]:-(none such)}"
done
for f in "${gau_files[@]}"; do
  module=$(basename "$f" .gau)
  mapfile -t own < <(grep "^$module-" <<<"$(printf '%s\n' "${pictures[@]}")" || true)
  [ ${#own[@]} -ge 3 ] || fail "${#own[@]} pictures of $module, fewer than 3"
  grep -qx "$module-night.png" <<<"$(printf '%s\n' "${own[@]}")" || fail "no $module-night.png"
  for ((i = 0; i < ${#own[@]}; ++i)); do
    for ((j = i + 1; j < ${#own[@]}; ++j)); do
      cmp -s "$folder/pictures/${own[i]}" "$folder/pictures/${own[j]}" && fail "${own[i]} and ${own[j]} are the same picture"
    done
  done
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "dist zip $name.zip: ${#entries[@]} files, $(grep -c . <<<"$carried") gauges, ${#pictures[@]} pictures, all as the note says"
