"""The trainer's float model, its loss and its weight limits (torch).

Two perspectives share one first layer (768 -> N, an EmbeddingBag summing the active features'
columns, plus a bias); each accumulator goes through the activation (clipped to [0, 1], squared
for activation 1); the output layer reads [side to move's, other side's] (2N -> 1), and
eval = output * scale centipawns. This is the function the engine computes in integers once the
weights are multiplied by QA (first layer), QB (output weights) and QA * QB (output bias).
"""
from __future__ import annotations

import numpy as np
import torch
from torch import nn

from features import INPUTS, SparseBatch
from netfile import (
    SQUARED_CLIPPED_RELU,
    FloatNetwork,
    check_hidden,
    first_layer_limit,
    output_limit,
)

SIGMOID_SCALE_CP = 400.0  # K: centipawns that map to the logistic's unit in the loss
RESULT_SCALE = 2.0  # the record's result 0/1/2 over this gives loss 0, draw 1/2, win 1
SCALE_FIT_LOW = 50.0  # the range fit_sigmoid_scale searches, in centipawns
SCALE_FIT_HIGH = 2000.0
SCALE_FIT_TOLERANCE = 0.25
FIRST_INIT_STD = 0.05
FIRST_BIAS_INIT = 0.5  # the middle of the activation's range
OUTPUT_INIT_STD = 0.05


class Network(nn.Module):
    def __init__(self, hidden: int, activation: int, scale: int):
        super().__init__()
        check_hidden(hidden)
        self.hidden = hidden
        self.activation = activation
        self.scale = scale
        self.first = nn.EmbeddingBag(INPUTS, hidden, mode="sum")
        self.first_bias = nn.Parameter(torch.full((hidden,), FIRST_BIAS_INIT))
        self.output = nn.Linear(2 * hidden, 1)
        with torch.no_grad():
            self.first.weight.normal_(0.0, FIRST_INIT_STD)
            self.output.weight.normal_(0.0, OUTPUT_INIT_STD)
            self.output.bias.zero_()

    def act(self, accumulator: torch.Tensor) -> torch.Tensor:
        clipped = accumulator.clamp(0.0, 1.0)
        return clipped * clipped if self.activation == SQUARED_CLIPPED_RELU else clipped

    def forward(self, stm: torch.Tensor, other: torch.Tensor, offsets: torch.Tensor) -> torch.Tensor:
        """The evaluation in centipawns from the side to move's point of view."""
        stm_acc = self.first(stm, offsets) + self.first_bias
        other_acc = self.first(other, offsets) + self.first_bias
        hidden = torch.cat((self.act(stm_acc), self.act(other_acc)), dim=1)
        return self.output(hidden).squeeze(1) * self.scale

    @torch.no_grad()
    def clip_weights(self, qa: int, qb: int) -> None:
        """Holds the weights where quantisation fits int16 (see netfile's limits)."""
        first = first_layer_limit(qa)
        self.first.weight.clamp_(-first, first)
        self.first_bias.clamp_(-first, first)
        out = output_limit(qb)
        self.output.weight.clamp_(-out, out)

    def to_float_network(self) -> FloatNetwork:
        return FloatNetwork(
            first_weights=self.first.weight.detach().double().numpy().copy(),
            first_biases=self.first_bias.detach().double().numpy().copy(),
            output_weights=self.output.weight.detach().double().numpy().reshape(-1).copy(),
            output_bias=float(self.output.bias.detach().double().item()),
            activation=self.activation,
            scale=self.scale,
        )


def tensors(batch: SparseBatch):
    return (
        torch.from_numpy(batch.stm_indices),
        torch.from_numpy(batch.other_indices),
        torch.from_numpy(batch.offsets),
    )


def targets(scores: np.ndarray, results: np.ndarray, blend: float, sigmoid_scale: float) -> torch.Tensor:
    """lambda * result + (1 - lambda) * sigmoid(score / K), results as 0, 1/2, 1."""
    score = torch.from_numpy(np.asarray(scores, dtype=np.float32))
    result = torch.from_numpy(np.asarray(results, dtype=np.float32)) / RESULT_SCALE
    return blend * result + (1.0 - blend) * torch.sigmoid(score / sigmoid_scale)


def fit_sigmoid_scale(scores: np.ndarray, results: np.ndarray, low: float = SCALE_FIT_LOW,
                      high: float = SCALE_FIT_HIGH) -> float:
    """The K in [low, high] whose sigmoid(score / K) best predicts the results (least squares).

    Training with this K keeps the network's centipawns on the scale of the search that labelled
    the data, the scale its margins were set on; a K too large for the data asks the network for
    larger scores than the search's own for the same chances. Golden-section search on the mean
    squared error (one minimum in practice), rounded to a whole centipawn: the same data gives
    the same K."""
    score = np.asarray(scores, dtype=np.float64)
    result = np.asarray(results, dtype=np.float64) / RESULT_SCALE
    if len(score) == 0:
        raise ValueError("no positions to fit the sigmoid scale on")

    def error(k: float) -> float:
        return float(np.mean((0.5 * (1.0 + np.tanh(score / (2.0 * k))) - result) ** 2))

    ratio = (np.sqrt(5.0) - 1.0) / 2.0
    a, b = low, high
    c, d = b - ratio * (b - a), a + ratio * (b - a)
    ec, ed = error(c), error(d)
    while b - a > SCALE_FIT_TOLERANCE:
        if ec < ed:
            b, d, ed = d, c, ec
            c = b - ratio * (b - a)
            ec = error(c)
        else:
            a, c, ec = c, d, ed
            d = a + ratio * (b - a)
            ed = error(d)
    return float(round((a + b) / 2.0))


def loss(evals: torch.Tensor, target: torch.Tensor, sigmoid_scale: float) -> torch.Tensor:
    """Mean squared error between sigmoid(eval / K) and the target."""
    return torch.mean((torch.sigmoid(evals / sigmoid_scale) - target) ** 2)
