// A piece of music or a sound effect as written in assets/music/*.song: the voices and the
// notes they play, bar by bar. See assets/README.md for the format.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Voice {
    std::string name;                           // as the parts name it
    std::string type;                           // fm, organ, square, pluck, kick, snare, hat, noise
    std::map<std::string, std::string> params;  // key=value settings

    // The setting as a number, or `fallback`.
    double number(const std::string& key, double fallback) const;
};

struct NoteEvent {
    int voice = 0;          // index into Song::voices
    int startStep = 0;      // in sixteenths from the start
    int lengthSteps = 1;    // in sixteenths
    int midi = 60;          // pitch (drum voices ignore it)
    double velocity = 1.0;  // 0..1
    int serial = 0;         // position in the part, to seed noise
};

struct Song {
    double tempo = 120;  // beats per minute, as written
    int beatsPerBar = 4;
    int bars = 1;
    bool loop = true;      // a seamless loop (music) or a one-shot (effect)
    double gain = 1.0;     // level into the limiter
    double echoBeats = 0;  // echo delay, beats; 0 for none
    double echoLevel = 0;  // level of the first echo; each further one is this much again
    int channels = 2;      // 1 or 2
    int bitrate = 128;     // kbit/s of the encoded file
    // The rendered level: with a loudness (LUFS, integrated) the sound is brought to it and
    // `peakDb` is a ceiling that it must stay under; without one the peak is brought to
    // `peakDb` (dBFS). Levels are set so that an effect over a track never reaches full scale.
    double peakDb = -1.7;
    bool hasLoudness = false;
    double loudness = 0;
    std::vector<Voice> voices;
    std::vector<NoteEvent> notes;

    int stepsPerBar() const { return beatsPerBar * 4; }
    int totalSteps() const { return bars * stepsPerBar(); }
};

// Reads a song. Every mistake throws AssetError naming the file and line: an unknown
// voice, a bad note, a bar that is not exactly one bar long, a part that is too short.
Song loadSong(const std::filesystem::path& file);

}  // namespace assetgen
