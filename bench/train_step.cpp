// The arithmetic of one training step of the evaluation network written out in plain C++, on one
// thread: what a trainer of our own would have to do per batch, to weigh against torch
// (scripts/network/train.py, timed by bench/train-speed.py).
//
// Usage: torvo_bench_train_step [BATCH [HIDDEN [FEATURES [STEPS]]]]
//   (defaults 16384 positions, 256 neurons, 22 active features a side, 30 steps)
// Each step: both accumulators of every position (bias + the columns of its features), the
// clipped activation, the output, the sigmoid loss against a target, the gradients back to the
// first layer's columns, and an Adam update of the first layer. Random features and targets; the
// decoding of the data records is left out (the reader's part, small beside this).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kInputs = 768;
constexpr int kSides = 2;
constexpr float kInitStd = 0.05f;
constexpr float kBiasInit = 0.5f;
constexpr float kRate = 1e-3f;
constexpr float kBeta1 = 0.9f;
constexpr float kBeta2 = 0.999f;
constexpr float kEpsilon = 1e-8f;

struct Shape {
    int batch = 16384;
    int hidden = 256;
    int features = 22;
    int steps = 30;
};

float clipped(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

struct Trainer {
    Shape shape;
    std::vector<float> weights, biases, output, weightGrad, biasGrad, outputGrad, moment, variance;
    std::vector<float> acc, accGrad;

    explicit Trainer(const Shape& s, std::mt19937& rng)
        : shape(s),
          weights(size_t(kInputs) * s.hidden),
          biases(s.hidden, kBiasInit),
          output(size_t(kSides) * s.hidden),
          weightGrad(weights.size()),
          biasGrad(s.hidden),
          outputGrad(output.size()),
          moment(weights.size()),
          variance(weights.size()),
          acc(size_t(kSides) * s.hidden),
          accGrad(size_t(kSides) * s.hidden) {
        std::normal_distribution<float> normal(0.0f, kInitStd);
        for (float& w : weights) w = normal(rng);
        for (float& w : output) w = normal(rng);
    }

    // One position: forward, loss, backward into the gradients. Returns the squared error.
    double position(const uint16_t* features, float target) {
        const int n = shape.hidden;
        for (int side = 0; side < kSides; ++side) {
            float* a = &acc[size_t(side) * n];
            std::copy(biases.begin(), biases.end(), a);
            for (int k = 0; k < shape.features; ++k) {
                const float* column = &weights[size_t(features[side * shape.features + k]) * n];
                for (int j = 0; j < n; ++j) a[j] += column[j];
            }
        }
        float value = 0.0f;
        for (size_t j = 0; j < acc.size(); ++j) value += output[j] * clipped(acc[j]);
        const float predicted = 1.0f / (1.0f + std::exp(-value));
        const float error = predicted - target;
        const float grad = 2.0f * error * predicted * (1.0f - predicted) / float(shape.batch);
        for (size_t j = 0; j < acc.size(); ++j) {
            outputGrad[j] += grad * clipped(acc[j]);
            accGrad[j] = (acc[j] > 0.0f && acc[j] < 1.0f) ? grad * output[j] : 0.0f;
        }
        for (int side = 0; side < kSides; ++side) {
            const float* g = &accGrad[size_t(side) * n];
            for (int j = 0; j < n; ++j) biasGrad[j] += g[j];
            for (int k = 0; k < shape.features; ++k) {
                float* column = &weightGrad[size_t(features[side * shape.features + k]) * n];
                for (int j = 0; j < n; ++j) column[j] += g[j];
            }
        }
        return double(error) * error;
    }

    void adam() {
        for (size_t i = 0; i < weights.size(); ++i) {
            moment[i] = kBeta1 * moment[i] + (1.0f - kBeta1) * weightGrad[i];
            variance[i] = kBeta2 * variance[i] + (1.0f - kBeta2) * weightGrad[i] * weightGrad[i];
            weights[i] -= kRate * moment[i] / (std::sqrt(variance[i]) + kEpsilon);
        }
    }

    double step(const std::vector<uint16_t>& features, const std::vector<float>& targets) {
        std::fill(weightGrad.begin(), weightGrad.end(), 0.0f);
        std::fill(biasGrad.begin(), biasGrad.end(), 0.0f);
        std::fill(outputGrad.begin(), outputGrad.end(), 0.0f);
        double loss = 0.0;
        const size_t perPosition = size_t(kSides) * shape.features;
        for (int p = 0; p < shape.batch; ++p) loss += position(&features[p * perPosition], targets[p]);
        adam();
        return loss / shape.batch;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Shape shape;
    if (argc > 1) shape.batch = std::atoi(argv[1]);
    if (argc > 2) shape.hidden = std::atoi(argv[2]);
    if (argc > 3) shape.features = std::atoi(argv[3]);
    if (argc > 4) shape.steps = std::atoi(argv[4]);
    if (shape.batch <= 0 || shape.hidden <= 0 || shape.features <= 0 || shape.steps <= 0) {
        std::fprintf(stderr, "usage: torvo_bench_train_step [BATCH [HIDDEN [FEATURES [STEPS]]]]\n");
        return 2;
    }
    std::mt19937 rng(1);
    Trainer trainer(shape, rng);
    std::vector<uint16_t> features(size_t(shape.batch) * kSides * shape.features);
    for (uint16_t& f : features) f = uint16_t(rng() % kInputs);
    std::vector<float> targets(shape.batch);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float& t : targets) t = unit(rng);

    const auto start = std::chrono::steady_clock::now();
    double loss = 0.0;
    for (int s = 0; s < shape.steps; ++s) loss = trainer.step(features, targets);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = double(shape.steps) * shape.batch / seconds;
    std::printf(
        "hidden %d, batch %d, %d features a side, 1 thread: %.1f ms a step, %.0f positions per second, "
        "an epoch of 10000000 positions in %.1f s (last loss %.6f)\n",
        shape.hidden, shape.batch, shape.features, 1000.0 * seconds / shape.steps, perSecond, 1e7 / perSecond, loss);
    return 0;
}
