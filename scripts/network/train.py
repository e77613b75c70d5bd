#!/usr/bin/env python3
"""Trains Torvo's evaluation network on data files and writes the quantised network file.

Usage: scripts/network/train.py DATA... --out NET.tnn [--hidden 256] [--activation 0|1]
       [--epochs 10] [--batch-size 16384] [--lr 0.001] [--lr-step 4] [--lr-gamma 0.3]
       [--lambda 0.5] [--sigmoid-scale 400|fit] [--holdout 0.05] [--seed 1] [--threads 4]
       [--qa 255] [--qb 256] [--scale 400]

The loss: the mean squared error between sigmoid(eval / K) and
lambda * result + (1 - lambda) * sigmoid(score / K), with the record's result as 0, 1/2, 1 and
its score in centipawns (both from the side to move's point of view), K = --sigmoid-scale.
With --sigmoid-scale fit, K is the one that best predicts the training positions' results from
their scores (model.fit_sigmoid_scale), so the network keeps the labelling search's scale.
A fraction of the games (--holdout) is kept out of training; each epoch prints the loss on the
training positions (the mean over the epoch's batches) and on the held-out ones, the positions
per second and the epoch's time. Adam, the learning rate multiplied by --lr-gamma every
--lr-step epochs; after each step the weights are held where quantisation fits int16.

Reproducible: the seed fixes the initial weights, the held-out games and every epoch's order,
torch runs its deterministic algorithms on --threads threads, so the same data, arguments and
thread count give the same network file byte for byte.

Needs Debian's python3-torch and python3-numpy; when the Python that runs this script lacks
them, it runs itself again with /usr/bin/python3.
"""
from __future__ import annotations

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from systempython import require  # noqa: E402

if not require("numpy", "torch"):
    sys.exit("scripts/network/train.py needs torch and numpy: apt-get install python3-torch")
import numpy as np  # noqa: E402
import torch  # noqa: E402

import argparse  # noqa: E402
import time  # noqa: E402
from dataclasses import dataclass, field, fields, replace  # noqa: E402
from typing import Callable, List, Optional  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import datafile  # noqa: E402
import features  # noqa: E402
import model  # noqa: E402
import netfile  # noqa: E402


FIT_SCALE = 0.0  # --sigmoid-scale fit


@dataclass
class Settings:
    hidden: int = 256
    activation: int = netfile.CLIPPED_RELU
    epochs: int = 10
    batch_size: int = 16384
    lr: float = 1e-3
    lr_step: int = 4
    lr_gamma: float = 0.3
    blend: float = 0.5  # lambda
    sigmoid_scale: float = model.SIGMOID_SCALE_CP  # 0: fitted to the training positions
    holdout: float = 0.05
    seed: int = 1
    threads: int = 4
    qa: int = netfile.DEFAULT_QA
    qb: int = netfile.DEFAULT_QB
    scale: int = netfile.DEFAULT_SCALE


@dataclass
class EpochReport:
    epoch: int
    train_loss: float
    holdout_loss: Optional[float]
    positions: int
    seconds: float

    @property
    def positions_per_second(self) -> float:
        return self.positions / self.seconds if self.seconds > 0 else 0.0


@dataclass
class Outcome:
    network: model.Network
    quantised: netfile.QuantNetwork
    epochs: List[EpochReport] = field(default_factory=list)
    quantisation_error: Optional[float] = None  # mean |integer - float| eval on held-out positions


QUANTISATION_SAMPLE = 100000  # held-out positions the rounding's cost is measured on


@torch.no_grad()
def quantisation_error(net: model.Network, quantised: netfile.QuantNetwork, records: np.ndarray,
                       indices: np.ndarray) -> Optional[float]:
    """How far the integer network's evaluations are from the float model's, in centipawns."""
    if len(indices) == 0:
        return None
    chunk = records[indices[:QUANTISATION_SAMPLE]]
    batch = features.batch_from_records(chunk)
    exact = net(*model.tensors(batch)).double().numpy()
    return float(np.abs(netfile.evaluate_batch(quantised, batch) - exact).mean())


def load_records(paths: List[str]) -> tuple:
    """Every counted record of the given files (a memory map for one file), with game numbers."""
    files = [datafile.open_data(path) for path in paths]
    for data in files:
        if len(data.records) and int(data.records["result"].max()) > datafile.WIN:
            raise datafile.DataFormatError(f"{data.path}: a result other than 0, 1 or 2")
    records = files[0].records if len(files) == 1 else np.concatenate([f.records for f in files])
    return records, datafile.game_ids(files)


def seed_everything(settings: Settings) -> None:
    torch.manual_seed(settings.seed)
    np.random.seed(settings.seed)
    torch.set_num_threads(settings.threads)
    torch.use_deterministic_algorithms(True)


def batch_loss(net: model.Network, records: np.ndarray, settings: Settings) -> torch.Tensor:
    batch = features.batch_from_records(records)
    evals = net(*model.tensors(batch))
    target = model.targets(records["score"], records["result"], settings.blend, settings.sigmoid_scale)
    return model.loss(evals, target, settings.sigmoid_scale)


@torch.no_grad()
def mean_loss(net: model.Network, records: np.ndarray, indices: np.ndarray, settings: Settings) -> Optional[float]:
    if len(indices) == 0:
        return None
    total = 0.0
    for start in range(0, len(indices), settings.batch_size):
        chunk = indices[start : start + settings.batch_size]
        total += float(batch_loss(net, records[chunk], settings)) * len(chunk)
    return total / len(indices)


def train(
    records: np.ndarray,
    games: np.ndarray,
    settings: Settings,
    report: Callable[[EpochReport], None] = lambda epoch: None,
    note: Callable[[str], None] = lambda text: None,
) -> Outcome:
    seed_everything(settings)
    training, held_out = datafile.split_games(games, settings.holdout, settings.seed)
    if len(training) == 0:
        raise ValueError("no training positions (every game held out, or no data)")
    if settings.sigmoid_scale == FIT_SCALE:
        fitted = model.fit_sigmoid_scale(records["score"][training], records["result"][training])
        settings = replace(settings, sigmoid_scale=fitted)
        note(f"sigmoid scale fitted to the training positions: {fitted:g}")
    net = model.Network(settings.hidden, settings.activation, settings.scale)
    net.clip_weights(settings.qa, settings.qb)
    optimiser = torch.optim.Adam(net.parameters(), lr=settings.lr)
    schedule = torch.optim.lr_scheduler.StepLR(optimiser, step_size=settings.lr_step, gamma=settings.lr_gamma)
    outcome_epochs: List[EpochReport] = []
    for epoch in range(1, settings.epochs + 1):
        started = time.perf_counter()
        order = np.random.default_rng([settings.seed, epoch]).permutation(training)
        total = 0.0
        for start in range(0, len(order), settings.batch_size):
            # Sorted within the batch: the same sum, read in file order.
            chunk = np.sort(order[start : start + settings.batch_size])
            optimiser.zero_grad(set_to_none=True)
            value = batch_loss(net, records[chunk], settings)
            value.backward()
            optimiser.step()
            net.clip_weights(settings.qa, settings.qb)
            total += float(value) * len(chunk)
        schedule.step()
        seconds = time.perf_counter() - started
        entry = EpochReport(epoch, total / len(order), mean_loss(net, records, held_out, settings), len(order), seconds)
        outcome_epochs.append(entry)
        report(entry)
    quantised = netfile.quantise(net.to_float_network(), settings.qa, settings.qb)
    error = quantisation_error(net, quantised, records, held_out)
    if error is not None:
        note(f"the quantised network is {error:.2f} cp from the trained one on average (held-out positions)")
    return Outcome(network=net, quantised=quantised, epochs=outcome_epochs, quantisation_error=error)


def print_epoch(entry: EpochReport) -> None:
    held = "-" if entry.holdout_loss is None else f"{entry.holdout_loss:.6g}"
    print(
        f"epoch {entry.epoch}: train loss {entry.train_loss:.6g}, held-out loss {held}, "
        f"{entry.positions} positions in {entry.seconds:.1f} s ({entry.positions_per_second:,.0f} per second)",
        flush=True,
    )


def sigmoid_scale_word(text: str) -> float:
    if text == "fit":
        return FIT_SCALE
    try:
        value = float(text)
    except ValueError:
        value = -1.0
    if not value > 0.0 or value != value or value == float("inf"):
        raise argparse.ArgumentTypeError(f"not a positive number or 'fit': {text!r}")
    return value


def parse_arguments(argv: List[str]) -> tuple:
    defaults = Settings()
    parser = argparse.ArgumentParser(description="Trains the evaluation network and writes the network file.")
    parser.add_argument("data", nargs="+", help="training data files (torvo datagen)")
    parser.add_argument("--out", required=True, help="the network file to write")
    parser.add_argument("--hidden", type=int, default=defaults.hidden)
    parser.add_argument("--activation", type=int, choices=netfile.ACTIVATIONS, default=defaults.activation)
    parser.add_argument("--epochs", type=int, default=defaults.epochs)
    parser.add_argument("--batch-size", type=int, default=defaults.batch_size)
    parser.add_argument("--lr", type=float, default=defaults.lr)
    parser.add_argument("--lr-step", type=int, default=defaults.lr_step)
    parser.add_argument("--lr-gamma", type=float, default=defaults.lr_gamma)
    parser.add_argument("--lambda", dest="blend", type=float, default=defaults.blend)
    parser.add_argument("--sigmoid-scale", type=sigmoid_scale_word, default=defaults.sigmoid_scale)
    parser.add_argument("--holdout", type=float, default=defaults.holdout)
    parser.add_argument("--seed", type=int, default=defaults.seed)
    parser.add_argument("--threads", type=int, default=defaults.threads)
    parser.add_argument("--qa", type=int, default=defaults.qa)
    parser.add_argument("--qb", type=int, default=defaults.qb)
    parser.add_argument("--scale", type=int, default=defaults.scale)
    args = parser.parse_args(argv)
    if not 0.0 <= args.blend <= 1.0:
        parser.error("--lambda must lie in [0, 1]")
    try:
        netfile.check_hidden(args.hidden)
    except ValueError as error:
        parser.error(str(error))
    settings = Settings(**{entry.name: getattr(args, entry.name) for entry in fields(Settings)})
    return args.data, args.out, settings


def main(argv: List[str]) -> int:
    paths, out, settings = parse_arguments(argv)
    try:
        records, games = load_records(paths)
    except (OSError, datafile.DataFormatError) as error:
        print(f"train.py: {error}", file=sys.stderr)
        return 1
    shown = str(settings).replace(f"sigmoid_scale={FIT_SCALE}", "sigmoid_scale=fit")
    print(f"{len(records)} positions of {int(games.max()) + 1 if len(games) else 0} games; {shown}", flush=True)
    try:
        outcome = train(records, games, settings, print_epoch, lambda text: print(text, flush=True))
    except (ValueError, datafile.DataFormatError) as error:
        print(f"train.py: {error}", file=sys.stderr)
        return 1
    netfile.write_network(out, outcome.quantised)
    print(f"wrote {out} ({netfile.file_size(settings.hidden)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
