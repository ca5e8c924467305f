/*
 * Turns 16-bit PCM samples into Ogg Vorbis files, and frames drawn by a callback, with optional
 * mono sound, into Ogg Theora files, all as byte strings in memory. Tone, Noise and Melody
 * synthesize samples that can be fed to either encoder. Both encoders hand packets to a libogg
 * stream and copy out the finished pages, keeping headers apart from data, because a file with two
 * streams must interleave them in a set order. Data pages carry a time in seconds, by which the
 * movie encoder merges picture and sound.
 */
#include "tools/datagen/OggMediaWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace MediaWriter {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One finished Ogg page and the time in seconds at which its last complete packet ends. A page on
// which no packet ends has granule position -1, so its time is negative until the movie encoder
// evens it out.
struct TimedPage {
    std::string bytes;
    double time;
};

// Copies the page, since an ogg_page only points into its stream's buffers, which the next call on
// that stream may overwrite.
std::string PageBytes(const ogg_page& page)
{
    std::string bytes(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    return bytes;
}

// A Vorbis encoder writing pages into a list; headers apart from data.
class VorbisTrack {
public:
    VorbisTrack(int channels, int rate, float quality, int serial) : m_rate(rate), m_channels(channels)
    {
        vorbis_info_init(&m_info);
        // The destructor does not run when a constructor throws, so the info is cleared by hand
        // here.
        if (vorbis_encode_init_vbr(&m_info, channels, rate, quality) != 0) {
            vorbis_info_clear(&m_info);
            throw std::runtime_error("vorbis encoder refuses the format");
        }
        vorbis_comment_init(&m_comment);
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        ogg_stream_init(&m_stream, serial);
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &id, &comment, &code);
        ogg_page page;
        // The identification header must stand alone on the stream's first page, hence the flush
        // before the other two headers go in. The second flush makes the audio data start on a
        // fresh page.
        ogg_stream_packetin(&m_stream, &id);
        while (ogg_stream_flush(&m_stream, &page)) firstHeader += PageBytes(page);
        ogg_stream_packetin(&m_stream, &comment);
        ogg_stream_packetin(&m_stream, &code);
        while (ogg_stream_flush(&m_stream, &page)) otherHeaders += PageBytes(page);
    }
    ~VorbisTrack()
    {
        // Clears in reverse order of setup; the info goes last because the encoder state refers to
        // it.
        ogg_stream_clear(&m_stream);
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    // Takes interleaved samples and ends the stream, so it may be called only once per track. The
    // division drops an incomplete last frame: 5 samples in 2 channels give 2 frames.
    void Write(const std::vector<int16_t>& samples)
    {
        const size_t frames = samples.size() / static_cast<size_t>(m_channels);
        constexpr size_t kStep = 1024;
        for (size_t at = 0; at < frames; at += kStep) {
            const size_t n = std::min(kStep, frames - at);
            float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < m_channels; ++c)
                    buffer[c][i] = samples[(at + i) * static_cast<size_t>(m_channels) + static_cast<size_t>(c)] / 32768.0f;
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(n));
            Drain();
        }
        // Zero frames tells the encoder that the input is over; the Drain after it then gets the
        // last packets, the final one marked as end of stream.
        vorbis_analysis_wrote(&m_dsp, 0);
        Drain();
    }

    std::string firstHeader;
    std::string otherHeaders;
    std::vector<TimedPage> pages;

private:
    // Moves all that the encoder has ready through analysis, the bitrate stage and the Ogg stream
    // into pages. Pageout yields a page only once enough data has gathered, so a remainder stays
    // in the stream for the next call. The granule position counts frames, so 22050 at a rate of
    // 44100 is 0.5 s.
    void Drain()
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet)) {
                ogg_stream_packetin(&m_stream, &packet);
                while (ogg_stream_pageout(&m_stream, &page))
                    pages.push_back({PageBytes(page), static_cast<double>(ogg_page_granulepos(&page)) / m_rate});
            }
        }
        // Only after the end-of-stream packet is the remainder forced out; flushing earlier would
        // make many small pages.
        if (m_stream.e_o_s)
            while (ogg_stream_flush(&m_stream, &page))
                pages.push_back({PageBytes(page), static_cast<double>(ogg_page_granulepos(&page)) / m_rate});
    }

    int m_rate;
    int m_channels;
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
};

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

std::string EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality)
{
    VorbisTrack track(channels, rate, quality, 1);
    track.Write(samples);
    std::string file = track.firstHeader + track.otherHeaders;
    for (const TimedPage& page : track.pages) file += page.bytes;
    return file;
}

std::vector<int16_t> Tone(int rate, double seconds, double hz, double endHz, double amplitude)
{
    // Sums the phase sample by sample, so the pitch glides from hz towards endHz without jumps in
    // the wave. The first and last 10 ms ramp in volume to avoid clicks: at rate 44100 the edge is
    // 441 samples, and sample 220 plays at about half volume. Amplitude must lie within 0 to 1, as
    // the cast to 16 bits does not clamp.
    const size_t count = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> out(count);
    double phase = 0.0;
    const size_t edge = std::max<size_t>(1, static_cast<size_t>(rate * 0.01));
    for (size_t i = 0; i < count; ++i) {
        const double f = hz + (endHz - hz) * static_cast<double>(i) / static_cast<double>(count);
        phase += 2.0 * kPi * f / rate;
        double envelope = 1.0;
        if (i < edge) envelope = static_cast<double>(i) / edge;
        if (count - i < edge) envelope = static_cast<double>(count - i) / edge;
        out[i] = static_cast<int16_t>(std::sin(phase) * amplitude * envelope * 32767.0);
    }
    return out;
}

std::vector<int16_t> Noise(int rate, double seconds, double amplitude, uint32_t seed)
{
    const size_t count = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> out(count);
    // A xorshift generator stays at zero forever once its state is zero, so seed 0 becomes 1.
    // Equal seeds give equal noise.
    uint32_t state = seed ? seed : 1;
    for (size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 16 bits map to -1 up to just under 1. With seed 1 the first state is 270369,
        // whose low bits are 8225, giving about -0.749. The envelope then fades linearly towards
        // silence.
        const double white = static_cast<double>(state & 0xffff) / 32768.0 - 1.0;
        const double envelope = 1.0 - static_cast<double>(i) / static_cast<double>(count);
        out[i] = static_cast<int16_t>(white * amplitude * envelope * 32767.0);
    }
    return out;
}

std::vector<int16_t> Melody(int rate, const std::vector<double>& notesHz, double noteSeconds, double amplitude)
{
    std::vector<int16_t> out;
    for (double hz : notesHz) {
        // Equal start and end pitch gives a steady note; Tone's ramps let the notes join without
        // clicks.
        const std::vector<int16_t> note = Tone(rate, noteSeconds, hz, hz, amplitude);
        out.insert(out.end(), note.begin(), note.end());
    }
    return out;
}

std::string EncodeTheoraMovie(const MovieOptions& options, const DrawFrame& draw)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16-pixel blocks, so the coded frame is rounded up, while the picture size
    // tells players what to show: a width of 100 is coded as 112.
    info.frame_width = static_cast<ogg_uint32_t>((options.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((options.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(options.width);
    info.pic_height = static_cast<ogg_uint32_t>(options.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(options.fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.target_bitrate = 0;
    info.quality = options.quality;
    // Six bits of the granule position count the frames since the last key frame, which limits the
    // distance between key frames to 64.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder) throw std::runtime_error("theora encoder refuses the format");

    ogg_stream_state stream;
    ogg_stream_init(&stream, 2);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    std::string videoFirst, videoOther;
    bool first = true;
    // All header packets must be taken before the first frame goes in. The first gets a page of
    // its own, as with Vorbis.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            while (ogg_stream_flush(&stream, &page)) videoFirst += PageBytes(page);
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page)) videoOther += PageBytes(page);
    th_comment_clear(&comment);

    const int fw = (options.width + 15) & ~15, fh = (options.height + 15) & ~15;
    std::vector<uint8_t> luma(static_cast<size_t>(fw * fh)), cb(static_cast<size_t>(fw * fh / 4)),
        cr(static_cast<size_t>(fw * fh / 4));
    std::vector<uint8_t> rgb;
    std::vector<TimedPage> videoPages;
    for (int n = 0; n < options.frames; ++n) {
        // Each frame starts out black, so the callback need paint only what differs.
        rgb.assign(static_cast<size_t>(options.width * options.height * 3), 0);
        draw(n, options.width, options.height, rgb);
        // Coordinates beyond the picture repeat its last column or row, which fills the padding
        // without a hard edge: at width 100, columns 100 to 111 read column 99.
        auto at = [&](int x, int y) {
            x = std::min(x, options.width - 1);
            y = std::min(y, options.height - 1);
            return &rgb[static_cast<size_t>((y * options.width + x) * 3)];
        };
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const uint8_t* p = at(x, y);
                // Video-range luma: black gives 16 and white 235.
                luma[static_cast<size_t>(y * fw + x)] = Clamp8(16 + 0.257 * p[0] + 0.504 * p[1] + 0.098 * p[2]);
            }
        for (int y = 0; y < fh / 2; ++y)
            for (int x = 0; x < fw / 2; ++x) {
                double r = 0, g = 0, b = 0;
                // Each chroma sample averages a 2 by 2 block; the low bit of k steps in x and the
                // high bit in y.
                for (int k = 0; k < 4; ++k) {
                    const uint8_t* p = at(2 * x + (k & 1), 2 * y + (k >> 1));
                    r += p[0] / 4.0;
                    g += p[1] / 4.0;
                    b += p[2] / 4.0;
                }
                cb[static_cast<size_t>(y * fw / 2 + x)] = Clamp8(128 - 0.148 * r - 0.291 * g + 0.439 * b);
                cr[static_cast<size_t>(y * fw / 2 + x)] = Clamp8(128 + 0.439 * r - 0.368 * g - 0.071 * b);
            }
        th_ycbcr_buffer planes;
        planes[0] = {fw, fh, fw, luma.data()};
        planes[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        planes[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        if (th_encode_ycbcr_in(encoder, planes) != 0) {
            th_encode_free(encoder);
            ogg_stream_clear(&stream);
            throw std::runtime_error("theora encoder refuses a frame");
        }
        // The flag on the last frame lets the encoder mark its packet as the end of the stream.
        const int last = n + 1 == options.frames ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                videoPages.push_back({PageBytes(page), th_granule_time(encoder, ogg_page_granulepos(&page))});
        }
    }
    // This must come before the encoder is freed, since th_granule_time needs it.
    while (ogg_stream_flush(&stream, &page))
        videoPages.push_back({PageBytes(page), th_granule_time(encoder, ogg_page_granulepos(&page))});
    th_encode_free(encoder);
    ogg_stream_clear(&stream);

    if (options.sound.empty()) {
        std::string file = videoFirst + videoOther;
        for (const TimedPage& p : videoPages) file += p.bytes;
        return file;
    }
    // Serial 3 differs from the video's 2, as the streams of one file must have distinct serials.
    VorbisTrack audio(1, options.soundRate, 0.1f, 3);
    audio.Write(options.sound);
    // First pages of both streams, then the other headers, then the data in
    // time order.
    std::string file = videoFirst + audio.firstHeader + videoOther + audio.otherHeaders;
    // A page that ends no packet has no time of its own: it takes its
    // predecessor's, so each stream keeps its order in the merge.
    auto settle = [](std::vector<TimedPage>& pages) {
        double last = 0.0;
        // Times of 0.5, -1 and 1.0 become 0.5, 0.5 and 1.0.
        for (TimedPage& p : pages) last = p.time = std::max(p.time, last);
    };
    settle(videoPages);
    settle(audio.pages);
    std::vector<TimedPage> all;
    // Merging needs both lists sorted by time, which settle ensures. At equal times the video page
    // comes first.
    std::merge(videoPages.begin(), videoPages.end(), audio.pages.begin(), audio.pages.end(), std::back_inserter(all),
               [](const TimedPage& a, const TimedPage& b) { return a.time < b.time; });
    for (const TimedPage& p : all) file += p.bytes;
    return file;
}

} // namespace MediaWriter
