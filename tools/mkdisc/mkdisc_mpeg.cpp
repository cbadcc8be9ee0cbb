// MPEG real-time sectors: an MPEG-1 program stream cut into form-2 sectors
// of 2,324 bytes as a CD-i disc holds it, each sector marked as video or
// audio by the packets it carries, so that real-time play stores it into
// the video or the audio channel index list.
#include "tools/mkdisc/mkdisc.h"

namespace {

// The stream id of the first video or audio packet in the chunk: 0xE0-0xEF,
// 0xC0-0xDF, or 0 when it holds neither (padding, a system header alone);
// -1 when the chunk does not parse as packs and packets.
int first_stream(const uint8_t* d, size_t n) {
    size_t pos = 0;
    while (pos + 4 <= n) {
        if (d[pos] != 0 || d[pos + 1] != 0 || d[pos + 2] != 1) return -1;
        const uint8_t code = d[pos + 3];
        if (code == 0xB9) return 0;
        if (code == 0xBA) {
            if (pos + 5 > n) return -1;
            if ((d[pos + 4] >> 6) != 1) {
                pos += 12;
            } else {
                if (pos + 14 > n) return -1;
                pos += 14 + (d[pos + 13] & 7);
            }
            continue;
        }
        if (pos + 6 > n) return -1;
        if ((code & 0xF0) == 0xE0 || (code & 0xE0) == 0xC0) return code;
        pos += 6 + ((size_t)d[pos + 4] << 8 | d[pos + 5]);
    }
    return 0;
}

}  // namespace

std::vector<mkdisc_sector> mkdisc_mpeg_sectors(const std::vector<uint8_t>& stream, uint8_t video_channel,
                                               uint8_t audio_channel) {
    std::vector<mkdisc_sector> out;
    for (size_t at = 0; at < stream.size(); at += MKDISC_FORM2_SIZE) {
        const size_t n = stream.size() - at < MKDISC_FORM2_SIZE ? stream.size() - at : MKDISC_FORM2_SIZE;
        const int id = first_stream(stream.data() + at, n);
        if (id < 0) return {};
        mkdisc_sector s;
        s.data.assign(stream.begin() + (long)at, stream.begin() + (long)(at + n));
        const uint8_t rt = MKDISC_SM_FORM2 | MKDISC_SM_REALTIME;
        if ((id & 0xE0) == 0xC0) {
            s.channel = audio_channel;
            s.submode = MKDISC_SM_AUDIO | rt;
            s.coding = MKDISC_CODING_MPEG_AUDIO;
        } else {
            // Video, and the chunks that carry no elementary stream, go with
            // the video so that the intake sees every pack in order.
            s.channel = video_channel;
            s.submode = MKDISC_SM_VIDEO | rt;
            s.coding = MKDISC_CODING_MPEG_VIDEO;
        }
        out.push_back(s);
    }
    if (!out.empty()) out.back().submode |= MKDISC_SM_EOF;
    return out;
}
