#!/usr/bin/env bash
# Runs a PDF export of a 300,000-line file under address-space limits from 40 to 400 MB
# (ulimit -v) and prints, for each limit, the exit status and the first line the program said
# on standard error. Every run must end with status 0 or 1, never with a signal, and a run that
# fails must say why in French. Run by hand, on an unsanitized build (the sanitizers reserve
# more address space than these limits):
#
#   scripts/memory-sweep.sh [PROGRAM] [FIRST_MB] [LAST_MB] [STEP_MB]
#
# PROGRAM defaults to build/default/src/brevoli. The exit status is 1 when a run ended with a
# signal or failed without a French message.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/default/src/brevoli}")
first=${2:-40}
last=${3:-400}
step=${4:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# fontconfig, short of memory, would record empty font folders in the machine's cache when it
# may write there (as root): its configuration here keeps its cache in the work folder.
printf '<fontconfig><dir>/usr/share/fonts</dir><include ignore_missing="yes">/etc/fonts/conf.d</include><cachedir>%s/fc-cache</cachedir></fontconfig>\n' \
    "$work" > "$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"
seq 1 300000 | sed 's|$| int x; // ligne|' > "$work/big.cpp"
printf 'ancienne sortie\n' > "$work/old.pdf"

runs=0 bad=0 loader=0
declare -A statuses=()
printf '%6s  %6s  %s\n' "MB" "status" "message"
for ((mb = first; mb <= last; mb += step)); do
    cp "$work/old.pdf" "$work/out.pdf"
    (ulimit -v $((mb * 1024)); exec "$program" --pdf "$work/out.pdf" "$work/big.cpp") \
        2> "$work/err" > /dev/null
    status=$?
    message=$(head -n 1 "$work/err")
    runs=$((runs + 1))
    statuses[$status]=$((${statuses[$status]:-0} + 1))
    verdict=""
    if ((status == 127)) && grep -q "error while loading shared libraries" "$work/err"; then
        # The dynamic loader could not map the program's libraries: no code of the program ran.
        loader=$((loader + 1))
        verdict="  (the dynamic loader, before the program starts)"
    elif ((status > 1)); then
        bad=$((bad + 1))
        verdict="  <-- not 0 or 1"
    elif ((status == 1)); then
        if ! cmp -s "$work/old.pdf" "$work/out.pdf"; then
            bad=$((bad + 1))
            verdict="  <-- the old output changed"
        elif ! grep -qE "Mémoire insuffisante|Impossible d'écrire|Problème de police" "$work/err"; then
            bad=$((bad + 1))
            verdict="  <-- no French message"
        fi
    elif ! tail -c 7 "$work/out.pdf" | grep -q '%%EOF'; then
        bad=$((bad + 1))
        verdict="  <-- status 0 without a whole PDF"
    fi
    if ls -A "$work" | grep -q '^\.brevoli-'; then
        bad=$((bad + 1))
        verdict="$verdict  <-- a temporary file was left"
        rm -f "$work"/.brevoli-*
    fi
    printf '%6d  %6d  %s%s\n' "$mb" "$status" "${message:0:90}" "$verdict"
done

summary=""
for status in "${!statuses[@]}"; do
    summary+=" status $status: ${statuses[$status]};"
done
echo "runs: $runs;$summary unsound: $bad; stopped by the dynamic loader: $loader"
((bad == 0))
