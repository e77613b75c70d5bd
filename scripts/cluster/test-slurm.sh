#!/usr/bin/env bash
# The cluster run, tested on a real single-node Slurm cluster started here: munged, slurmctld
# and slurmd on localhost with a private configuration, key, state, spool, ports and logs in a
# temporary folder. A four-task array of analyse-array.sbatch annotates the engine's match games;
# merge.sh joins the slices, and the result must be byte for byte the run of one machine; one
# task rerun alone redoes its own slice, and a slice without its footer is refused by the merge.
# A task that fails must fail the array. A four-task array of datagen-array.sbatch writes training
# data, one task rerun alone redoes its own slice, and merge-data.sh joins them into the records
# of one machine's run. The daemons are stopped and the folder removed at the end,
# whatever happens.
#
#   scripts/cluster/test-slurm.sh TORVO [GAMES...]   (as root; default games: bench/results/*.pgn)
#
# Debian's slurm-wlm and munge are installed first when missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cluster="$root/scripts/cluster"
if [ $# -lt 1 ]; then
    echo "usage: $0 TORVO [GAMES...]" >&2
    exit 2
fi
torvo="$(realpath "$1")"
shift
games=("$@")
[ ${#games[@]} -gt 0 ] || games=("$root"/bench/results/*.pgn)
limit=(--nodes 1000)

. "$root/scripts/deps.sh"
ensure_packages slurm-wlm munge

tmp="$(mktemp -d /tmp/torvo-slurm.XXXXXX)"
chmod 0755 "$tmp"
export SLURM_CONF="$tmp/slurm.conf"

# Stops the daemons this script started (by the ids in their pid files) and removes the folder.
stop_cluster() {
    local status=$? pidfile pid i
    trap - EXIT INT TERM
    if [ -f "$tmp/slurmctld.pid" ]; then
        timeout 10 scontrol shutdown >/dev/null 2>&1 || true
    fi
    for pidfile in "$tmp/slurmd.pid" "$tmp/slurmctld.pid" "$tmp/munge/munged.pid"; do
        # A daemon that is shutting down removes its pid file: it may be gone by now.
        pid="$(cat "$pidfile" 2>/dev/null)" || continue
        [ -n "$pid" ] || continue
        [ "$pidfile" = "$tmp/munge/munged.pid" ] && kill -TERM "$pid" 2>/dev/null
        for i in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            sleep 1
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    if [ "$status" -ne 0 ]; then
        for log in "$tmp"/*.log "$tmp"/munge/*.log; do
            [ -f "$log" ] && { echo "---- $log"; tail -n 30 "$log"; }
        done
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# munged: its own key (mode 0400), socket, pid, seed and log in a folder of mode 0755.
mkdir -m 0755 "$tmp/munge"
dd if=/dev/urandom of="$tmp/munge/munge.key" bs=1024 count=1 status=none
chmod 0400 "$tmp/munge/munge.key"
munged --key-file="$tmp/munge/munge.key" --socket="$tmp/munge/munge.socket" \
    --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/munge/munged.log" \
    --seed-file="$tmp/munge/munged.seed"

mkdir -p "$tmp/state" "$tmp/spool" "$tmp/out"
node="$(slurmd -C | head -n 1 | sed 's/^NodeName=[^ ]*/NodeName=localhost/; s/ UpTime=.*//')"
cat > "$SLURM_CONF" <<CONF
ClusterName=torvotest
SlurmctldHost=localhost
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge/munge.socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
# sbatch --wait sleeps 2 s, then four times as long while that stays under half of MinJobAge
# (and 32 s): with the default of 300 s a 12 s array returns after 42 s. At 4 s it asks every
# 2 s, and a finished job's record still lasts twice that long, so no answer is missed.
MinJobAge=4
$node State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF

slurmctld
slurmd -N localhost
for _ in $(seq 300); do
    sinfo -h -o %t 2>/dev/null | grep -q '^idle' && break
    sleep 0.1
done
sinfo -h -o %t | grep -q '^idle' || { echo "test-slurm: the node did not come up" >&2; exit 1; }
echo "test-slurm: a one-node cluster is up ($(sinfo -h -o '%c CPUs, %m MB'))"

cat "${games[@]}" > "$tmp/games.pgn"
count="$(grep -c '^\[Event ' "$tmp/games.pgn")"
started=$SECONDS
sbatch --wait --quiet --array=0-3 --output="$tmp/task-%a.log" --chdir="$tmp" \
    "$cluster/analyse-array.sbatch" "$torvo" 4 "$tmp/games.pgn" "$tmp/out" "${limit[@]}"
echo "test-slurm: four tasks over $count games in $((SECONDS - started)) s"
"$cluster/merge.sh" "$torvo" "$tmp/out" "$tmp/merged.pgn"
"$torvo" analyse --no-progress --jobs 1 "${limit[@]}" --output "$tmp/single.pgn" "$tmp/games.pgn" 2>/dev/null
if ! cmp "$tmp/merged.pgn" "$tmp/single.pgn"; then
    echo "test-slurm: FAILED: the merged slices differ from the run of one machine" >&2
    exit 1
fi
echo "ok      the merged output of the array is byte for byte the run of one machine"

# Task 3 of the finished array failed (its output lost): rerun alone, it redoes slice 3 of 4 and
# nothing else, and the merge is again the run of one machine.
rm "$tmp/out/shard-3.pgn"
started=$SECONDS
sbatch --wait --quiet --array=3 --output="$tmp/task-again.log" --chdir="$tmp" \
    "$cluster/analyse-array.sbatch" "$torvo" 4 "$tmp/games.pgn" "$tmp/out" "${limit[@]}"
echo "test-slurm: task 3 rerun alone in $((SECONDS - started)) s"
if ! "$cluster/merge.sh" "$torvo" "$tmp/out" "$tmp/merged.pgn" ||
    ! cmp "$tmp/merged.pgn" "$tmp/single.pgn"; then
    echo "test-slurm: FAILED: task 3 rerun alone did not give back the run of one machine" >&2
    exit 1
fi
echo "ok      one task of the array rerun alone redoes its own slice, and the merge is one machine's run"

# A slice whose task was stopped (its footer never written) is refused by the merge, by name.
head -n -1 "$tmp/out/shard-1.pgn" > "$tmp/shard-1.stopped"
mv "$tmp/shard-1.stopped" "$tmp/out/shard-1.pgn"
if "$cluster/merge.sh" "$torvo" "$tmp/out" "$tmp/merged.pgn" 2> "$tmp/merge.err" ||
    ! grep -q "shard-1.pgn: no footer" "$tmp/merge.err"; then
    echo "test-slurm: FAILED: the merge took a slice without its footer" >&2
    exit 1
fi
echo "ok      the merge refuses a slice whose run did not complete, and names it"

# A task whose run fails fails the array.
if sbatch --wait --quiet --array=0-1 --output="$tmp/bad-%a.log" --chdir="$tmp" \
    "$cluster/analyse-array.sbatch" "$torvo" 2 "$tmp/no-such-games.pgn" "$tmp/bad" "${limit[@]}"; then
    echo "test-slurm: FAILED: an array whose tasks fail returned success" >&2
    exit 1
fi
echo "ok      an array whose tasks fail returns a failure"

# Training data: a four-task array of datagen-array.sbatch, task 2 rerun alone (it must redo
# slice 2 of 4, nothing else), merge-data.sh, and the records of the one-machine run.
datagen=(--games 8 --nodes 300 --seed 5)
sbatch --wait --quiet --array=0-3 --output="$tmp/data-%a.log" --chdir="$tmp" \
    "$cluster/datagen-array.sbatch" "$torvo" 4 "$tmp/data" "${datagen[@]}"
cp "$tmp/data/shard-2.dat" "$tmp/shard-2.first"
rm "$tmp/data/shard-2.dat"
sbatch --wait --quiet --array=2 --output="$tmp/data-again.log" --chdir="$tmp" \
    "$cluster/datagen-array.sbatch" "$torvo" 4 "$tmp/data" "${datagen[@]}"
if ! cmp "$tmp/data/shard-2.dat" "$tmp/shard-2.first"; then
    echo "test-slurm: FAILED: task 2 rerun alone did not write slice 2 again" >&2
    exit 1
fi
"$cluster/merge-data.sh" "$torvo" "$tmp/data" 4 8 "$tmp/merged.dat"
"$torvo" datagen --no-progress --jobs 1 "${datagen[@]}" --output "$tmp/single.dat" 2>/dev/null
records() { tail -c +33 "$1" | od -An -v -tx1 -w32 | sort; }
if ! cmp <(records "$tmp/merged.dat") <(records "$tmp/single.dat") ||
    ! cmp <(head -c 32 "$tmp/merged.dat") <(head -c 32 "$tmp/single.dat"); then
    echo "test-slurm: FAILED: the merged training data are not the records of one machine's run" >&2
    exit 1
fi
echo "ok      the training data of the array, a task rerun alone and merged, are one machine's run"
