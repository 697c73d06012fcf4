/*
 * Turns one sample description into 8-bit PCM, as a tone when it names no drum and as a drum hit
 * otherwise. Both generators work in floating point and scale the finished sound to a peak of 120,
 * which fits a signed byte. The entry point at the end then applies what the two have in common:
 * the size limit, volume and finetune. Parameters are read by key with a default, and a bad value
 * throws an error naming the sample.
 */
#include "tools/modc/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pc/quoted.h"

namespace modc {
namespace {

constexpr double pi = 3.14159265358979323846;

// Keeps a reference to the spec, which must outlive it.
class Params {
 public:
  explicit Params(const SampleSpec& s) : s_(s) {}
  double num(const std::string& key, double fallback) const {
    auto it = s_.params.find(key);
    if (it == s_.params.end()) return fallback;
    try {
      std::size_t used = 0;
      double v = std::stod(it->second, &used);
      // The whole text has to be a number, so "0.3s" is refused; text that stod rejects ends in
      // the same error.
      if (used == it->second.size()) return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("sample " + s_.id + ": bad " + key + "=" + it->second);
  }
  std::string text(const std::string& key, const std::string& fallback) const {
    auto it = s_.params.find(key);
    return it == s_.params.end() ? fallback : it->second;
  }

 private:
  const SampleSpec& s_;
};

// A repeatable noise source.
class Noise {
 public:
  double next() {
    // Unsigned overflow is intended here. The top 24 bits are scaled to -1 up to just below 1, and
    // the fixed starting state makes repeated builds give the same bytes.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_ = 0x1234567u;
};

double wave(const std::string& name, double phase, const std::string& id) {
  // Any phase is folded into 0..1, so 2.25 reads as 0.25; this lets callers pass multiplied or
  // growing phases.
  phase -= std::floor(phase);
  if (name == "saw") return 2.0 * phase - 1.0;
  if (name == "square") return phase < 0.5 ? 1.0 : -1.0;
  // Pulses are centred on their mean, so that a held note carries no offset.
  if (name == "pulse25") return (phase < 0.25 ? 1.0 : -1.0) + 0.5;
  // High for 1/8 of the cycle and low for 7/8 gives a mean of -0.75, which the added 0.75 cancels.
  if (name == "pulse12") return (phase < 0.125 ? 1.0 : -1.0) + 0.75;
  if (name == "triangle") return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
  if (name == "sine") return std::sin(2 * pi * phase);
  throw std::runtime_error("sample " + id + ": unknown wave " + pc::quoted(name));
}

// Smoothing factor for y += a * (x - y). The cutoff is capped just under half the sample rate.
double one_pole(double cutoff_hz) {
  return 1.0 - std::exp(-2 * pi * std::min(cutoff_hz, sample_rate_hz * 0.49) / sample_rate_hz);
}

SampleData tone(const SampleSpec& spec, const Params& p) {
  const std::string w1 = p.text("wave", "saw");
  const std::string w2 = p.text("wave2", "");
  // A whole ratio makes the second wave end its last period with the cycle, so the loop joins
  // without a step.
  const double ratio2 = std::round(p.num("ratio2", 2));
  const double level2 = p.num("level2", 0.5);
  const int cycle = static_cast<int>(p.num("cycle", 32));
  // An even cycle keeps the body and loop even in length, as the module's word-sized loop points
  // need.
  if (cycle < 2 || cycle > 256 || cycle % 2)
    throw std::runtime_error("sample " + spec.id + ": bad cycle");
  const double attack_s = p.num("attack", 0.0);
  const double decay_s = p.num("decay", 0.3);
  const double sustain = std::clamp(p.num("sustain", 0.0), 0.0, 1.0);
  const double cutoff = p.num("cutoff", 0);
  const double cutoff_end = p.num("cutoff_end", cutoff);

  const double body_s = attack_s + decay_s;
  // The body is rounded up to whole cycles so that the loop starts at phase 0. The defaults, 0.3 s
  // and a cycle of 32, give 77.7, so 78 cycles or 2496 samples.
  const int body_cycles = std::max(1, static_cast<int>(std::ceil(body_s * sample_rate_hz / cycle)));
  const int body = body_cycles * cycle;

  auto osc = [&](int i) {
    const double ph = static_cast<double>(i % cycle) / cycle;
    double v = wave(w1, ph, spec.id);
    if (!w2.empty()) v += level2 * wave(w2, ph * ratio2, spec.id);
    return v;
  };
  // An attack of 0 never reaches the division. After decay_s the distance to the sustain level has
  // shrunk to exp(-4), about 2%.
  auto envelope = [&](double t) {
    if (t < attack_s) return t / attack_s;
    const double d = t - attack_s;
    return sustain + (1.0 - sustain) * std::exp(-4.0 * d / std::max(decay_s, 1e-3));
  };
  // The sweep is even in pitch rather than in Hz: from 2000 to 500 it passes 1000 halfway. A
  // result of 0 means no filter.
  auto cutoff_at = [&](double t) {
    if (cutoff <= 0) return 0.0;
    const double f = std::clamp(t / std::max(body_s, 1e-3), 0.0, 1.0);
    return cutoff * std::pow(cutoff_end / cutoff, f);
  };

  std::vector<double> out;
  double y = 0;
  for (int i = 0; i < body; ++i) {
    const double t = i / sample_rate_hz;
    const double x = osc(i);
    const double fc = cutoff_at(t);
    // The filter runs on the raw wave and the envelope is applied afterwards, so y can carry on
    // into the loop below at full level.
    y = fc > 0 ? y + one_pole(fc) * (x - y) : x;
    out.push_back(y * envelope(t));
  }
  SampleData d;
  if (sustain > 0) {
    // Let the filter settle on the held cycle, then keep its last cycle as the loop.
    const double a = cutoff_end > 0 ? one_pole(cutoff_end) : 1.0;
    std::vector<double> loop(static_cast<std::size_t>(cycle));
    for (int k = 0; k < 16 * cycle; ++k) {
      const double x = osc(k);
      y = cutoff > 0 ? y + a * (x - y) : x;
      // Each pass overwrites the one before, so the sixteenth cycle is what remains.
      loop[static_cast<std::size_t>(k % cycle)] = y * sustain;
    }
    d.loop_start = out.size();
    d.loop_length = loop.size();
    out.insert(out.end(), loop.begin(), loop.end());
  }
  // The peak is taken over body and loop together, which keeps their levels matched; the tiny
  // starting value avoids dividing by zero on silence.
  double peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::abs(v));
  const double gain = 120.0 / peak;
  for (double v : out) d.pcm.push_back(static_cast<std::int8_t>(std::lround(v * gain)));
  return d;
}

SampleData drum(const SampleSpec& spec, const Params& p) {
  const std::string kind = p.text("drum", "");
  const double length_s = p.num("length", kind == "hat" ? 0.06 : 0.3);
  // Rounded up to an even count: a hat of 0.06 s gets 498 samples.
  const int n = static_cast<int>(std::ceil(length_s * sample_rate_hz / 2)) * 2;
  Noise noise;
  std::vector<double> out;
  double phase = 0, lp = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / sample_rate_hz;
    double v = 0;
    if (kind == "kick") {
      const double f = 45.0 + 110.0 * std::exp(-t / 0.03);
      // The phase is summed step by step because the frequency falls from 155 towards 45 Hz;
      // multiplying the current frequency by t would bend the sweep.
      phase += f / sample_rate_hz;
      v = std::sin(2 * pi * phase) * std::exp(-t / (length_s * 0.4));
      if (t < 0.004) v += 0.6 * noise.next() * (1.0 - t / 0.004);
    } else if (kind == "snare") {
      phase += 185.0 / sample_rate_hz;
      const double body = std::sin(2 * pi * phase) * std::exp(-t / 0.04);
      lp += 0.6 * (noise.next() - lp);
      v = 0.55 * body + lp * std::exp(-t / (length_s * 0.3));
    } else if (kind == "hat" || kind == "openhat") {
      const double x = noise.next();
      lp += 0.35 * (x - lp);
      // Taking the low-passed noise away from the noise leaves the high part.
      v = (x - lp) * std::exp(-t / (length_s * 0.3));
    } else {
      throw std::runtime_error("sample " + spec.id + ": unknown drum " + pc::quoted(kind));
    }
    out.push_back(v);
  }
  double peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::abs(v));
  SampleData d;
  for (double v : out) d.pcm.push_back(static_cast<std::int8_t>(std::lround(v * 120.0 / peak)));
  return d;
}

}  // namespace

SampleData synthesise(const SampleSpec& spec) {
  const Params p(spec);
  SampleData d = p.text("drum", "").empty() ? tone(spec, p) : drum(spec, p);
  if (d.pcm.size() % 2) d.pcm.push_back(0);
  // The module stores the length as a 16-bit count of words, and 65535 words are 131070 bytes.
  if (d.pcm.size() > 131070)
    throw std::runtime_error("sample " + spec.id + ": longer than 131070 bytes");
  d.volume = static_cast<int>(std::clamp(p.num("volume", 64), 0.0, 64.0));
  d.finetune = static_cast<int>(std::clamp(p.num("finetune", 0), -8.0, 7.0));
  return d;
}

}  // namespace modc
