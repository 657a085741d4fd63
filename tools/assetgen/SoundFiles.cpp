/*
 * Turns one named song into an MP3, each step feeding the next: parse, render, then encode at the
 * song's own bitrate.
 */
#include "tools/assetgen/SoundFiles.h"

#include "tools/assetgen/Mp3Encoder.h"
#include "tools/assetgen/Song.h"
#include "tools/assetgen/SongRenderer.h"

namespace assetgen {

void makeSound(const JobContext& context, const std::string& name) {
    const Song song = loadSong(context.assetsDir / "music" / (name + ".song"));
    const Pcm pcm = renderSong(song);
    context.out.write("music/" + name + ".mp3", encodeMp3(pcm, song.bitrate));
}

}  // namespace assetgen
