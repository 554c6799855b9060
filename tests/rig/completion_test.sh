#!/usr/bin/env bash
# `rig completion bash` against the rig's own help: bash, completing with the
# script, offers every subcommand `rig --help` lists and every option that
# `rig SUB --help` lists, and the choices of an option that has them.
set -uo pipefail
rig=$1
fail=0
script=$("$rig" completion bash) || { echo "rig completion bash failed"; exit 1; }
eval "$script"

# What the script offers for the words given, the last one being completed.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _rig
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
}
expect() {  # expect WHAT WORD OFFERED...
  local what=$1 word=$2
  shift 2
  # Not grep -q: it may leave before printf has written, and pipefail would
  # count printf's broken pipe as a word not offered.
  printf '%s\n' "$@" | grep -xF -- "$word" >/dev/null || { echo "not offered: $word ($what)"; fail=1; }
}

subs=$("$rig" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$subs" ] || { echo "no subcommands in rig --help"; exit 1; }
mapfile -t top < <(offered rig "")
for s in $subs; do
  expect "rig <TAB>" "$s" "${top[@]}"
  mapfile -t options < <(offered rig "$s" -)
  names=$("$rig" "$s" --help | grep -oE '^ +(-[A-Za-z],)?--[A-Za-z0-9-]+' | tr ',' '\n' | tr -d ' ')
  [ -n "$names" ] || { echo "no options in rig $s --help"; fail=1; }
  for n in $names; do expect "rig $s -<TAB>" "$n" "${options[@]}"; done
done

mapfile -t sas < <(offered rig fly --sas "")
[ "${sas[*]}" = "on off" ] || { echo "rig fly --sas <TAB> offers '${sas[*]}', not 'on off'"; fail=1; }
mapfile -t shells < <(offered rig completion "")
[ "${shells[*]}" = "bash" ] || { echo "rig completion <TAB> offers '${shells[*]}', not 'bash'"; fail=1; }
mapfile -t fps < <(offered rig fly --fps "")
[ ${#fps[@]} -eq 0 ] || { echo "rig fly --fps <TAB> offers '${fps[*]}': a number has no words"; fail=1; }
# A value that reads like a subcommand is not taken for one.
mapfile -t after < <(offered rig render --out fly -)
expect "rig render --out fly -<TAB>" --night "${after[@]}"

[ $fail -eq 0 ] && echo "completion: every subcommand and option offered"
exit $fail
