/*
 * Parses the line-based song text into voices and a flat list of notes timed in sixteenths. The
 * first word of a line decides its meaning: a setting, a voice, a switch to a voice's part, or
 * bars of notes for the part chosen last. Voices must therefore be defined before their parts, and
 * a part chosen before its notes. Each voice has a running length, which places its next line and
 * is compared with the length of the piece once the whole file is read.
 */
#include "tools/assetgen/Song.h"

#include "tools/assetgen/AssetError.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

// Holds the place in the file for error messages. loadSong advances the line number before it
// parses a line, so the first line is 1.
struct Reader {
    std::string file;
    int line = 0;
    [[noreturn]] void fail(const std::string& message) const {
        throw AssetError(file + ":" + std::to_string(line) + ": " + message);
    }
};

// Turns a note name into a MIDI number, with octaves changing at c: a4 is 12 * 5 + 9 = 69 and c4
// is 60. A sharp or flat is applied after the octave is fixed, so cb4 is 59, just below c4.
int pitchOf(const std::string& name, const Reader& r) {
    static const int classes[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') r.fail("'" + name + "' is not a note");
    int pc = classes[name[0] - 'a'];
    size_t i = 1;
    if (name[i] == '#') {
        ++pc;
        // A 'b' in second place is a flat only if something follows it, as an octave must: bb3 is
        // 11 - 1 + 48 = 58.
        ++i;
    } else if (name[i] == 'b' && i + 1 < name.size()) {
        --pc;
        ++i;
    }
    try {
        size_t used = 0;
        const int octave = std::stoi(name.substr(i), &used);
        // Text left over after the octave is an error, so a4x is refused. Whether or not the
        // handler below catches this failure, the message is the same.
        if (used != name.size() - i) r.fail("'" + name + "' is not a note");
        return 12 * (octave + 1) + pc;
    } catch (const std::exception&) {
        r.fail("'" + name + "' is not a note");
    }
}

int lengthOf(const std::string& text, const Reader& r) {
    try {
        size_t used = 0;
        const int steps = std::stoi(text, &used);
        // Zero, negative numbers and trailing text fall through to the failure below, just as text
        // that is no number does.
        if (used == text.size() && steps > 0) return steps;
    } catch (const std::exception&) {
    }
    r.fail("'" + text + "' is not a length in sixteenths");
}

std::vector<std::string> split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        // A '#' starts a comment only at the beginning of a word, so the sharp in c#4 survives.
        if (w[0] == '#') break;
        words.push_back(w);
    }
    return words;
}

// Parses one line of a part: an optional "*N" and bars between '|' marks, repeated N times.
// Gives the number of sixteenths it added.
int addPartLine(Song& song, int voice, bool hits, const std::vector<std::string>& words,
                int startStep, int& serial, const Reader& r) {
    size_t i = 0;
    int repeat = 1;
    if (!words.empty() && words[0][0] == '*') {
        // A repeat count has the same rules as a length: a whole number above zero.
        repeat = lengthOf(words[0].substr(1), r);
        i = 1;
    }
    if (i >= words.size() || words[i] != "|") r.fail("a part line starts with '|'");
    int step = startStep;
    // Each pass reads the words again, so repeated notes get their own start and serial. In
    // four-beat bars, "*2 | c4:8 r:8 |" adds notes at steps 0 and 16 after startStep and returns
    // 32.
    for (int pass = 0; pass < repeat; ++pass) {
        int barStart = step;
        for (size_t k = i + 1; k < words.size(); ++k) {
            const std::string& w = words[k];
            if (w == "|") {
                // The bar length is taken from the song as read so far, so a 'beats' line that
                // changes it has to come before the notes. An empty bar between two marks fails
                // here too, with 0 sixteenths.
                if (step - barStart != song.stepsPerBar()) {
                    r.fail("a bar has " + std::to_string(step - barStart) + " sixteenths, not " +
                           std::to_string(song.stepsPerBar()));
                }
                barStart = step;
                continue;
            }
            if (hits) {
                for (char c : w) {
                    if (c == 'x' || c == 'o') {
                        // Each character is one sixteenth: x a full hit, o one at half velocity,
                        // and a dot a rest that only moves time on.
                        song.notes.push_back({voice, step, 1, 60, c == 'x' ? 1.0 : 0.5, serial++});
                    } else if (c != '.') {
                        r.fail(std::string("hit '") + c + "' is not x, o or .");
                    }
                    ++step;
                }
                continue;
            }
            const size_t colon = w.rfind(':');
            if (colon == std::string::npos) r.fail("'" + w + "' needs a length: NOTE:SIXTEENTHS");
            const int length = lengthOf(w.substr(colon + 1), r);
            const std::string pitches = w.substr(0, colon);
            // A rest adds no note but still moves the step by its length below.
            if (pitches != "r") {
                std::istringstream chord(pitches);
                std::string p;
                // The pitches of a chord share one start and length, and the step moves once for
                // all of them: c4+e4:4 gives two notes and advances 4.
                while (std::getline(chord, p, '+'))
                    song.notes.push_back({voice, step, length, pitchOf(p, r), 1.0, serial++});
            }
            step += length;
        }
        // Steps counted since the last '|' mean the closing mark is absent, so that bar was never
        // measured.
        if (step != barStart) r.fail("a part line ends with '|'");
    }
    return step - startStep;
}

}  // namespace

// A missing key gives the fallback, but a key whose text does not start with a number is an error.
// It names the voice instead of a line, because settings are converted only when asked for.
double Voice::number(const std::string& key, double fallback) const {
    const auto it = params.find(key);
    if (it == params.end()) return fallback;
    try {
        return std::stod(it->second);
    } catch (const std::exception&) {
        throw AssetError("voice " + name + ": " + key + "=" + it->second + " is not a number");
    }
}

Song loadSong(const std::filesystem::path& path) {
    std::ifstream in(path);
    Reader r{path.filename().string()};
    if (!in) throw AssetError("cannot read " + path.string());
    Song song;
    std::map<std::string, int> voiceIndex;
    std::map<int, int> partLength;  // voice -> sixteenths written so far
    std::map<int, int> serials;     // voice -> notes written so far
    int current = -1;
    bool currentHits = false;
    std::string line;
    // The reader is captured by reference so that a failure reports the line being read at that
    // moment.
    auto number = [&r](const std::string& w) {
        try {
            return std::stod(w);
        } catch (const std::exception&) {
            r.fail("'" + w + "' is not a number");
        }
    };
    while (std::getline(in, line)) {
        ++r.line;
        const std::vector<std::string> w = split(line);
        if (w.empty()) continue;
        const std::string& key = w[0];
        if (key == "|" || key[0] == '*') {
            if (current < 0) r.fail("notes before any 'part' or 'hits'");
            // Both maps start a new voice at 0. The serial is passed by reference and goes on
            // counting, so a part can span many lines, or be left and taken up again where it
            // stopped.
            partLength[current] += addPartLine(song, current, currentHits, w, partLength[current],
                                               serials[current], r);
        } else if (key == "voice") {
            if (w.size() < 3) r.fail("expected 'voice NAME TYPE key=value...'");
            Voice v{w[1], w[2], {}};
            for (size_t i = 3; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) r.fail("expected key=value, got '" + w[i] + "'");
                v.params[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
            // If a name is defined twice, later parts use the newer voice, while notes already
            // read keep the index of the older one.
            voiceIndex[v.name] = static_cast<int>(song.voices.size());
            song.voices.push_back(v);
        } else if (key == "part" || key == "hits") {
            if (w.size() != 2 || !voiceIndex.count(w[1]))
                r.fail("'" + key + "' needs a voice defined above");
            current = voiceIndex[w[1]];
            currentHits = key == "hits";
        } else if (w.size() >= 2 && key == "tempo") {
            song.tempo = number(w[1]);
        } else if (w.size() >= 2 && key == "beats") {
            song.beatsPerBar = static_cast<int>(number(w[1]));
        } else if (w.size() >= 2 && key == "bars") {
            song.bars = static_cast<int>(number(w[1]));
        } else if (w.size() >= 2 && key == "loop") {
            // Any word other than "yes" makes the song a one-shot.
            song.loop = w[1] == "yes";
        } else if (w.size() >= 2 && key == "gain") {
            song.gain = number(w[1]);
        } else if (w.size() >= 2 && key == "channels") {
            song.channels = static_cast<int>(number(w[1]));
        } else if (w.size() >= 2 && key == "bitrate") {
            song.bitrate = static_cast<int>(number(w[1]));
        } else if (w.size() >= 2 && key == "peak") {
            song.peakDb = number(w[1]);
            if (song.peakDb > 0) r.fail("peak must be at or below 0 dBFS");
        } else if (w.size() >= 2 && key == "loudness") {
            song.hasLoudness = true;
            song.loudness = number(w[1]);
        } else if (w.size() >= 3 && key == "echo") {
            song.echoBeats = number(w[1]);
            song.echoLevel = number(w[2]);
        } else {
            r.fail("unknown line '" + key + "'");
        }
    }
    for (const auto& [voice, steps] : partLength) {
        // This waits for the end of the file because a 'bars' line may follow the notes. With 8
        // bars of 4 beats every written part must hold 128 sixteenths; a voice without note lines
        // has no entry and is not checked.
        if (steps != song.totalSteps()) {
            throw AssetError(r.file + ": part " + song.voices[voice].name + " has " +
                             std::to_string(steps) + " sixteenths, the piece has " +
                             std::to_string(song.totalSteps()));
        }
    }
    // The renderer divides by the tempo and sizes its buffers from bars and beats, so zero must
    // not reach it.
    if (song.tempo <= 0 || song.bars <= 0 || song.beatsPerBar <= 0)
        throw AssetError(r.file + ": tempo, bars and beats must be positive");
    // The renderer writes two samples per frame for 2 and one otherwise, so no other count could
    // be described correctly by the samples.
    if (song.channels != 1 && song.channels != 2)
        throw AssetError(r.file + ": channels must be 1 or 2");
    return song;
}

}  // namespace assetgen
