/*
 * Mixes a parsed song into two floating-point channels and converts them to 16-bit samples. All
 * notes are rendered first, because an effect's buffer length depends on its longest tail; then
 * they are panned and added, echoed, limited, trimmed and scaled. Loops and effects share this
 * path but differ in indexing: a loop wraps round a buffer of fixed length, while an effect gets a
 * longer buffer that is cut where it falls silent. Levels are measured last, on just the samples
 * that are kept.
 */
#include "tools/assetgen/SongRenderer.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Loudness.h"
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace assetgen {

namespace {

constexpr int kMp3FrameSamples = 1152;

// An effect ends where it falls silent for good.
size_t audibleLength(const std::vector<double>& left, const std::vector<double>& right) {
    size_t end = left.size();
    while (end > 0 && std::abs(left[end - 1]) < 1e-4 && std::abs(right[end - 1]) < 1e-4) --end;
    return end;
}

// The gain that brings the limited sound to the song's level: its loudness, under its peak
// ceiling, or else its peak. A mono effect is heard on both channels, as the mixer plays it.
double levelScale(const Song& song, const std::vector<double>& left,
                  const std::vector<double>& right, double peak) {
    const double ceiling = fromDecibels(song.peakDb);
    // With no loudness given, the highest sample lands exactly on the ceiling: a peak of 0.5 under
    // a ceiling of 0.8 gives a scale of 1.6. The caller never passes a peak of zero.
    if (!song.hasLoudness) return ceiling / peak;
    double measured;
    if (song.channels == 2) {
        measured = integratedLoudness({left, right}, kSampleRate);
    } else {
        std::vector<double> mono(left.size());
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = (left[i] + right[i]) * 0.5;
        measured = integratedLoudness({mono, mono}, kSampleRate);
    }
    const double scale = fromDecibels(song.loudness - measured);
    // A sound too peaky for its loudness is refused rather than turned down, so the song's own
    // settings have to change.
    if (peak * scale > ceiling) {
        throw AssetError("at " + std::to_string(song.loudness) + " LUFS the sound would peak at " +
                         std::to_string(toDecibels(peak * scale)) + " dBFS, above its ceiling of " +
                         std::to_string(song.peakDb) + " dBFS");
    }
    return scale;
}

}  // namespace

int samplesPerStep(double tempo, int steps) {
    // The smallest step length whose product with steps is a multiple of 1152. For 128 steps it is
    // 1152 / 128 = 9; at tempo 120 the ideal 5512.5 samples becomes 613 * 9 = 5517, and the loop
    // is exactly 613 frames.
    const int multiple = kMp3FrameSamples / std::gcd(kMp3FrameSamples, steps);
    const double ideal = kSampleRate * 60.0 / tempo / 4;
    // The lower bound keeps a very fast tempo from rounding to a step of no samples.
    return std::max(multiple, static_cast<int>(std::lround(ideal / multiple)) * multiple);
}

Pcm renderSong(const Song& song) {
    // Only a loop needs its tempo nudged to fit whole frames; an effect uses the nearest sample
    // count.
    const int stepSamples =
        song.loop ? samplesPerStep(song.tempo, song.totalSteps())
                  : static_cast<int>(std::lround(kSampleRate * 60.0 / song.tempo / 4));
    const size_t loopLength = static_cast<size_t>(stepSamples) * song.totalSteps();

    // The ring for a loop; for an effect, room for the longest tail.
    size_t length = loopLength;
    std::vector<std::vector<double>> rendered;
    rendered.reserve(song.notes.size());
    for (const NoteEvent& note : song.notes) {
        const Voice& voice = song.voices[note.voice];
        const double gate = note.lengthSteps * stepSamples / static_cast<double>(kSampleRate);
        // The seed depends on the voice and the note's place only, so one note's change does
        // not reshuffle every other note's noise.
        const std::uint64_t seed = (static_cast<std::uint64_t>(note.voice) << 32) ^
                                   static_cast<std::uint64_t>(note.serial) ^ 0x5EED0000ull;
        rendered.push_back(renderNote(voice, midiFrequency(note.midi), gate, note.velocity, seed));
        if (!song.loop)
            length = std::max(
                length, note.startStep * static_cast<size_t>(stepSamples) + rendered.back().size());
    }
    const size_t echoDelay = static_cast<size_t>(std::lround(song.echoBeats * 4 * stepSamples));
    // Leaves room for the last of the four echo taps below, which comes four delays after the dry
    // sound.
    if (!song.loop && echoDelay > 0) length += echoDelay * 4;

    std::vector<double> left(length, 0.0);
    std::vector<double> right(length, 0.0);
    for (size_t k = 0; k < song.notes.size(); ++k) {
        const NoteEvent& note = song.notes[k];
        const double pan = std::clamp(song.voices[note.voice].number("pan", 0), -1.0, 1.0);
        // Constant-power pan.
        const double angle = (pan + 1) * M_PI / 4;
        // The root of two makes the centre neutral: pan 0 gives both sides a gain of 1, and pan -1
        // gives about 1.41 on the left and 0 on the right.
        const double gl = std::cos(angle) * std::sqrt(2.0);
        const double gr = std::sin(angle) * std::sqrt(2.0);
        const size_t start = static_cast<size_t>(note.startStep) * stepSamples;
        const std::vector<double>& s = rendered[k];
        for (size_t i = 0; i < s.size(); ++i) {
            // The remainder lets a tail longer than the whole loop wrap round as many times as it
            // needs.
            const size_t at = song.loop ? (start + i) % length : start + i;
            left[at] += gl * s[i];
            right[at] += gr * s[i];
        }
    }

    // Echoes, alternating sides; on a loop they wrap round the ring like everything else.
    if (echoDelay > 0 && song.echoLevel > 0) {
        // The taps read from these copies; reading the buffers being written would echo the echoes
        // again.
        const std::vector<double> dryL = left;
        const std::vector<double> dryR = right;
        double level = song.echoLevel;
        for (int tap = 1; tap <= 4; ++tap, level *= song.echoLevel) {
            const size_t d = echoDelay * tap;
            // Odd taps swap the sides and even taps return to them. With an echo level of 0.5 the
            // four taps are at 0.5, 0.25, 0.125 and 0.0625.
            std::vector<double>& toL = tap % 2 ? right : left;
            std::vector<double>& toR = tap % 2 ? left : right;
            for (size_t i = 0; i < length; ++i) {
                size_t from;
                if (song.loop) {
                    // Reducing d first keeps the unsigned sum from going below zero: with length
                    // 100, d 130 and i 10 it reads 10 + 100 - 30 = 80, which is 130 samples
                    // earlier on the ring.
                    from = (i + length - d % length) % length;
                } else if (i >= d) {
                    from = i - d;
                } else {
                    continue;
                }
                toL[i] += level * dryL[from];
                toR[i] += level * dryR[from];
            }
        }
    }

    // A loop keeps its exact length even if it ends in silence, since trimming would break its
    // timing. An effect keeps at least one sample, so a silent one is not empty.
    const size_t used = song.loop ? length : std::max<size_t>(1, audibleLength(left, right));
    // A soft limiter, then the level the song asks for.
    double peak = 1e-9;
    // tanh holds each sample within -1 to 1 however many notes add up, and the small starting peak
    // prevents a division by zero for silence.
    for (size_t i = 0; i < used; ++i) {
        left[i] = std::tanh(left[i] * song.gain);
        right[i] = std::tanh(right[i] * song.gain);
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    // Trimming comes before levelScale so that the loudness is measured on what will be written.
    left.resize(used);
    right.resize(used);
    const double scale = levelScale(song, left, right, peak) * 32767;

    Pcm pcm;
    pcm.channels = song.channels;
    pcm.secondsPerStep = stepSamples / static_cast<double>(kSampleRate);
    pcm.samples.reserve(used * song.channels);
    auto toInt = [](double x) {
        return static_cast<std::int16_t>(std::clamp<long>(std::lround(x), -32768, 32767));
    };
    for (size_t i = 0; i < used; ++i) {
        if (song.channels == 2) {
            pcm.samples.push_back(toInt(left[i] * scale));
            pcm.samples.push_back(toInt(right[i] * scale));
        } else {
            // The average of two samples cannot exceed the larger one, so the peak taken over both
            // channels still bounds the mono sound.
            pcm.samples.push_back(toInt((left[i] + right[i]) * 0.5 * scale));
        }
    }
    return pcm;
}

}  // namespace assetgen
