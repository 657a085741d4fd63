/*
 * Renders a single note into a buffer of samples. renderNote seeds a fresh noise generator and
 * sends the voice by its type either to drum, whose length follows from the decay setting, or to
 * tonal, whose length follows from the gate and the release. Tonal notes are shaped by Envelope,
 * and the oscillator types also by Pitch; both work out their value from the time alone and keep
 * no state between samples.
 */
#include "tools/assetgen/Synth.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace assetgen {

namespace {

constexpr double kTau = 2 * M_PI;
constexpr double kDt = 1.0 / kSampleRate;

struct Envelope {
    double attack, decay, sustain, release, gate;

    // Level at time t: linear attack, exponential fall to the sustain level, and a linear
    // release from wherever the level stood when the gate closed.
    double at(double t) const {
        // The release scales the level reached at the gate, so a note let go early does not jump.
        // With an attack of 0.01 and a gate of 0.005 the level is 0.5 when the gate closes, and it
        // fades to zero from there.
        if (t < gate) return held(t);
        const double r = std::max(release, 1e-4);
        return held(gate) * std::max(0.0, 1 - (t - gate) / r);
    }
    double held(double t) const {
        if (t < attack) return t / std::max(attack, 1e-5);
        // Decay is a time constant, not a duration: after one decay about 37% of the way from 1
        // down to sustain is left. The lower bound avoids a division by zero.
        const double k = std::exp(-(t - attack) / std::max(decay, 1e-4));
        return sustain + (1 - sustain) * k;
    }
};

// Reads a comma-separated list of strengths, the fundamental first: "1,0.5" adds the second
// harmonic at half strength. Without the setting only the fundamental sounds. Text that is not a
// number makes std::stod throw.
std::vector<double> harmonicsOf(const Voice& v) {
    std::vector<double> h;
    const auto it = v.params.find("harmonics");
    std::istringstream in(it == v.params.end() ? "1" : it->second);
    std::string part;
    while (std::getline(in, part, ',')) h.push_back(std::stod(part));
    return h;
}

// Pitch at time t, with the glide (semitones over the gate) and vibrato of the voice.
struct Pitch {
    double base, glide, gate, vibrato, vibratoRate, vibratoDelay;
    double at(double t) const {
        // The glide grows in step with time and reaches its full value as the gate closes, then
        // holds through the release. A glide of 12 is at 6 semitones halfway through the gate,
        // about 1.41 times the base frequency.
        double semis = glide * std::min(t / std::max(gate, 1e-3), 1.0);
        if (vibrato > 0 && t > vibratoDelay) {
            // Vibrato swells in over 0.3 s after its delay, so the pitch does not jump when it
            // begins.
            const double fadeIn = std::min(1.0, (t - vibratoDelay) / 0.3);
            semis += vibrato * fadeIn * std::sin(kTau * vibratoRate * t);
        }
        return base * std::pow(2.0, semis / 12);
    }
};

std::vector<double> tonal(const Voice& v, double frequency, double gate, double velocity,
                          Rng& rng) {
    const Envelope env{v.number("attack", 0.01), v.number("decay", 0.3), v.number("sustain", 0.6),
                       v.number("release", 0.2), gate};
    const Pitch pitch{frequency,
                      v.number("glide", 0),
                      gate,
                      v.number("vibrato", 0),
                      v.number("vibratoRate", 5.5),
                      v.number("vibratoDelay", 0.15)};
    // The buffer covers the gate and the release; the extra sample keeps it from being empty even
    // when both are zero.
    const size_t n = static_cast<size_t>((gate + env.release) * kSampleRate) + 1;
    std::vector<double> out(n);
    const double level = v.number("level", 0.3) * velocity;

    if (v.type == "pluck") {
        // A plucked string: a burst of noise circulating in a delay line one period long,
        // softened a little on every pass.
        const size_t period =
            std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / frequency)));
        // The length of the line sets the pitch, so glide and vibrato have no effect on a pluck.
        // At 440 Hz it holds 100 samples, since 44100 / 440 is rounded to a whole number.
        std::vector<double> line(period);
        for (double& s : line) s = rng.range(-1, 1);
        const double damp = v.number("damp", 0.996);
        const double bright = v.number("bright", 0.5);
        double last = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i % period;
            const double next = line[(j + 1) % period];
            const double s = line[j];
            // Each sample is written back mixed with its neighbour, for the next pass to read. A
            // lower bright gives the average more weight, which makes high partials die sooner;
            // damp sets the loss per pass and has to stay below 1 for the string to fade by
            // itself.
            line[j] = damp * (bright * s + (1 - bright) * 0.5 * (s + next));
            // A touch of low-pass on the output takes the edge off the pluck.
            last += 0.6 * (s - last);
            out[i] = level * last * env.at(i * kDt);
        }
        return out;
    }

    const double ratio = v.number("ratio", 1);
    const double index = v.number("index", 0);
    const double indexDecay = v.number("indexDecay", 0.3);
    const double indexFloor = v.number("indexFloor", 0.2);
    const double detune = v.number("detune", 0);  // cents of a second, chorusing copy
    const std::vector<double> harmonics =
        v.type == "organ" ? harmonicsOf(v) : std::vector<double>{1};
    const double bright = v.number("bright", 1.0);
    double phase = 0;
    double phase2 = 0;
    double modPhase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = i * kDt;
        const double f = pitch.at(t);
        // Phase is summed sample by sample because f changes during the note; computing it as f
        // times t would make the wave jump whenever the pitch moves.
        phase += kTau * f * kDt;
        // 1200 cents make an octave, so a detune of 12 runs the second copy about 0.7% faster.
        phase2 += kTau * f * std::pow(2.0, detune / 1200) * kDt;
        modPhase += kTau * f * ratio * kDt;
        double s = 0;
        if (v.type == "fm") {
            // The modulation depth starts at index and falls towards index times indexFloor, so
            // the note begins bright and mellows.
            const double depth =
                index * (indexFloor + (1 - indexFloor) * std::exp(-t / indexDecay));
            s = std::sin(phase + depth * std::sin(modPhase));
        } else if (v.type == "organ") {
            for (size_t k = 0; k < harmonics.size(); ++k) {
                // Partials above 12 kHz are left out, which keeps them well under half the sample
                // rate, where they would fold back as false tones. At 3000 Hz the fourth harmonic
                // still sounds and the fifth does not. The list rises in frequency, so the loop
                // can stop at the first one too high.
                if (f * (k + 1) > 12000) break;
                s += harmonics[k] * std::sin((k + 1) * phase);
                if (detune != 0) s += harmonics[k] * std::sin((k + 1) * phase2);
            }
            // Two copies were added up, so the sum is halved to keep the loudness near that of
            // one.
            if (detune != 0) s *= 0.5;
        } else if (v.type == "square") {
            // Odd harmonics up to a soft limit, rolled off by `bright`.
            for (int k = 1; k <= 15 && f * k < 9000; k += 2)
                s += std::sin(k * phase) / std::pow(k, 1 + (1 - bright));
            s *= 0.8;
        } else {
            throw AssetError("voice " + v.name + " has unknown type '" + v.type + "'");
        }
        out[i] = level * s * env.at(t);
    }
    return out;
}

std::vector<double> drum(const Voice& v, double velocity, Rng& rng) {
    const double level = v.number("level", 0.5) * velocity;
    const double decay = v.number("decay", 0.15);
    // After seven decays the level is down to about 0.001, so the cut at the end is not heard. A
    // decay of 0.15 gives a little over one second.
    const size_t n = static_cast<size_t>(decay * 7 * kSampleRate) + 1;
    std::vector<double> out(n);
    if (v.type == "kick") {
        // A sine that drops quickly from a high pitch: the thump; a click starts it.
        const double high = v.number("high", 160);
        const double low = v.number("low", 48);
        const double sweep = v.number("sweep", 0.035);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i * kDt;
            // The frequency slides from high towards low with sweep as its time constant: with the
            // defaults it starts at 160 Hz and is near 89 Hz after 0.035 s. The phase is summed so
            // that the slide stays smooth.
            phase += kTau * (low + (high - low) * std::exp(-t / sweep)) * kDt;
            const double click = t < 0.003 ? rng.range(-1, 1) * (1 - t / 0.003) * 0.3 : 0;
            out[i] = level * (std::sin(phase) * std::exp(-t / decay) + click);
        }
    } else if (v.type == "snare") {
        const double tone = v.number("tone", 190);
        double hp = 0;
        double prev = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i * kDt;
            const double noise = rng.range(-1, 1);
            // prev must still hold the noise of the sample before, so it is updated only after
            // this line.
            hp = 0.6 * (hp + noise - prev);  // a gentle high-pass keeps it crisp
            prev = noise;
            // The tone fades 2.5 times as fast as the noise, leaving the rattle to ring on.
            const double body = std::sin(kTau * tone * t) * std::exp(-t / (decay * 0.4));
            out[i] = level * (0.75 * hp * std::exp(-t / decay) + 0.5 * body);
        }
    } else if (v.type == "hat") {
        double a = 0;
        double b = 0;
        double prev = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i * kDt;
            const double noise = rng.range(-1, 1);
            a = noise - prev;  // two differences: only the hiss is left
            prev = noise;
            // b still holds the difference from the sample before, so this is a difference of
            // differences: x[i] - 2x[i-1] + x[i-2].
            const double hiss = a - b;
            b = a;
            out[i] = level * 0.5 * hiss * std::exp(-t / decay);
        }
    } else if (v.type == "noise") {
        // Noise through a low-pass whose corner falls over the sound: a splat.
        const double from = v.number("cutoff", 3000);
        // Without cutoffEnd both ends are equal and the corner stays where it is.
        const double to = v.number("cutoffEnd", from);
        double y = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i * kDt;
            const double cutoff = to + (from - to) * std::exp(-t / decay);
            // Turns the corner frequency into the share of the gap that y closes per sample: 3000
            // Hz gives about 0.35, and a lower corner gives a smaller share and a duller sound.
            const double a = 1 - std::exp(-kTau * cutoff * kDt);
            y += a * (rng.range(-1, 1) - y);
            out[i] = level * 1.8 * y * std::exp(-t / decay);
        }
    }
    return out;
}

}  // namespace

double midiFrequency(int midi) {
    // Twelve steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<double> renderNote(const Voice& voice, double frequency, double gate, double velocity,
                               std::uint64_t seed) {
    Rng rng(seed);
    const std::string& t = voice.type;
    // Drums take neither frequency nor gate: a longer note in the song does not lengthen them. A
    // new type has to be named here as well as in the function that renders it.
    if (t == "kick" || t == "snare" || t == "hat" || t == "noise")
        return drum(voice, velocity, rng);
    if (t == "fm" || t == "organ" || t == "square" || t == "pluck")
        return tonal(voice, frequency, gate, velocity, rng);
    throw AssetError("voice " + voice.name + " has unknown type '" + t + "'");
}

}  // namespace assetgen
