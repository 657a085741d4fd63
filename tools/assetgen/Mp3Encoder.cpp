/*
 * Encodes a whole PCM sound to a constant-bitrate MP3 in memory with LAME. The order matters:
 * settings, then lame_init_params, then the samples, then the flush, and last the Info tag, which
 * needs the final totals. A failed step throws AssetError, and no partial result is returned.
 */
#include "tools/assetgen/Mp3Encoder.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Synth.h"

#include <lame.h>

#include <memory>
#include <vector>

namespace assetgen {

std::string encodeMp3(const Pcm& pcm, int bitrateKbps) {
    // The deleter closes the encoder on each way out, the throws below included.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) throw AssetError("cannot start the MP3 encoder");
    lame_set_in_samplerate(lame.get(), kSampleRate);
    // Input and output rates are equal, so LAME does not resample.
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), pcm.channels);
    lame_set_mode(lame.get(), pcm.channels == 2 ? JOINT_STEREO : MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), bitrateKbps);
    lame_set_quality(lame.get(), 5);
    lame_set_bWriteVbrTag(lame.get(), 1);  // the Info tag: delay and padding, for gapless play
    if (lame_init_params(lame.get()) < 0) throw AssetError("the MP3 encoder refused its settings");

    const int frames = static_cast<int>(pcm.frames());
    // LAME's worst case is 1.25 bytes per sample plus 7200; the rest leaves room for the flush.
    // For 1000 frames this makes 24834 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200 + 16384));
    int written;
    if (pcm.channels == 2) {
        // LAME's signature lacks const here, though it just reads the samples.
        written = lame_encode_buffer_interleaved(lame.get(), const_cast<short*>(pcm.samples.data()),
                                                 frames, out.data(), static_cast<int>(out.size()));
    } else {
        written = lame_encode_buffer(lame.get(), pcm.samples.data(), nullptr, frames, out.data(),
                                     static_cast<int>(out.size()));
    }
    // Negative values are error codes. Zero is fine, since LAME may hold samples back until the
    // flush.
    if (written < 0) throw AssetError("MP3 encoding failed (" + std::to_string(written) + ")");
    const int flushed =
        lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0)
        throw AssetError("MP3 encoding failed at the end (" + std::to_string(flushed) + ")");
    std::string bytes(reinterpret_cast<const char*>(out.data()),
                      static_cast<size_t>(written + flushed));

    // The stream begins with a placeholder frame for the tag; fill it in now that the
    // encoder knows the totals.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize == 0 || tagSize > bytes.size())
        throw AssetError("the MP3 encoder gave no Info tag");
    // Replaces the same number of bytes, so the audio frames after the tag stay where they are.
    bytes.replace(0, tagSize, reinterpret_cast<const char*>(tag), tagSize);
    return bytes;
}

}  // namespace assetgen
