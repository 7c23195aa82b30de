#!/usr/bin/env bash
# Compares a 300,000-line committed file, changed in the work tree, with HEAD under
# address-space limits (ulimit -v) from 150 to 400 MB, and prints, for each limit, the exit
# status and the first line the program said. A run must either give the listing an unlimited
# run gives, or end with status 1 and say that memory ran out; never another cause (an unknown
# revision, a repository that cannot be read, libgit2's English) nor « aucune modification ».
# Run by hand, on an unsanitized build (the sanitizers reserve more address space than these
# limits):
#
#   scripts/compare-memory-sweep.sh [PROGRAM] [FIRST_MB] [LAST_MB] [STEP_MB]
#
# PROGRAM defaults to build/default/src/brevoli. The repository is made twice, its objects
# loose and then packed. The exit status is 1 when a run gave a wrong answer or cause.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/default/src/brevoli}")
first=${2:-150}
last=${3:-400}
step=${4:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export GIT_CONFIG_NOSYSTEM=1
repo="$work/repo"
git init -q "$repo"
git -C "$repo" config user.email a@b
git -C "$repo" config user.name t
seq 1 300000 | sed 's|$| int x; // ligne|' > "$repo/f.c"
git -C "$repo" add f.c
git -C "$repo" commit -qm 1
sed -i 's/^150000 /150000x /' "$repo/f.c"

runs=0 bad=0 loader=0
for layout in loose packed; do
    [[ $layout == packed ]] && git -C "$repo" gc -q
    "$program" --summary --changed-since HEAD "$repo/f.c" > "$work/expected" 2> /dev/null
    echo "objects $layout:"
    printf '%6s  %6s  %s\n' "MB" "status" "message"
    for ((mb = first; mb <= last; mb += step)); do
        (ulimit -v $((mb * 1024)); exec "$program" --summary --changed-since HEAD "$repo/f.c") \
            > "$work/out" 2> "$work/err"
        status=$?
        message=$(head -n 1 "$work/err")
        runs=$((runs + 1))
        verdict=""
        if ((status == 127)) && grep -q "error while loading shared libraries" "$work/err"; then
            loader=$((loader + 1))
            verdict="  (the dynamic loader, before the program starts)"
        elif ((status == 0)); then
            if ! cmp -s "$work/expected" "$work/out"; then
                bad=$((bad + 1))
                message=$(head -n 1 "$work/out")
                verdict="  <-- status 0 with another listing"
            fi
        elif ((status != 1)); then
            bad=$((bad + 1))
            verdict="  <-- not 0 or 1"
        elif ! grep -q "Mémoire insuffisante" "$work/err"; then
            # The comparison module itself may not be mapped; that is said in French too.
            if ! grep -q "ne peut être chargée" "$work/err"; then
                bad=$((bad + 1))
                verdict="  <-- a cause other than memory"
            fi
        fi
        printf '%6d  %6d  %s%s\n' "$mb" "$status" "${message:0:90}" "$verdict"
    done
done
echo "runs: $runs; unsound: $bad; stopped by the dynamic loader: $loader"
((bad == 0))
