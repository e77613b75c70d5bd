"""A task of one of scripts/cluster's array scripts, run as Slurm starts it: the task's id, the
array's first task and size, and the CPUs of a task in its environment."""
import os
import subprocess

CLUSTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "cluster")
CPUS_PER_TASK = "2"


def run_array_task(script, index, first, size, args, timeout):
    """Runs CLUSTER/script with args as task `index` of an array whose first task is `first` and
    whose size is `size`; returns the finished process (output captured)."""
    env = dict(os.environ, SLURM_ARRAY_TASK_ID=str(index), SLURM_ARRAY_TASK_MIN=str(first),
               SLURM_ARRAY_TASK_COUNT=str(size), SLURM_CPUS_PER_TASK=CPUS_PER_TASK)
    return subprocess.run(["bash", os.path.join(CLUSTER, script), *args], capture_output=True, timeout=timeout,
                          env=env)
