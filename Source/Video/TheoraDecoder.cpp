/*
 * Turns a byte source into pictures and sound, pulling data only on demand. OpenFile and
 * OpenMemory wrap their source in a read function for Open, which reads the headers and sets up
 * the codecs. After that, NextFrame and DecodeAudio each take packets from their own logical
 * stream and call ReadPage when it runs dry. A page read for one may belong to the other and then
 * waits in that stream's queue, so the two can be called in any proportion. They share m_sync and
 * both stream states, so calls must not overlap.
 */
#include "Source/Video/TheoraDecoder.h"

#include <algorithm>
#include <cstring>

#include "engine/files/PackFileSystem.h"
#include "Source/Video/PictureConversion.h"

namespace Video {

namespace {

constexpr int32_t kReadSize = 4096;

} // namespace

// Puts the library structures into their empty state at once, so that Close can clear them even if
// no Open follows or the headers fail halfway.
COggTheoraDecoder::COggTheoraDecoder()
{
    ogg_sync_init(&m_sync);
    th_info_init(&m_theoraInfo);
    th_comment_init(&m_theoraComment);
    vorbis_info_init(&m_vorbisInfo);
    vorbis_comment_init(&m_vorbisComment);
}

COggTheoraDecoder::~COggTheoraDecoder() { Close(); }

// Tears down users before what they use: the decoder before its setup data, the Vorbis block
// before the DSP state, and that before m_vorbisInfo, which it refers to. The flags tell which
// streams and states were really set up. The source is closed last, when nothing can read from it.
void COggTheoraDecoder::Close()
{
    if (m_decoder) th_decode_free(m_decoder);
    m_decoder = nullptr;
    if (m_setup) th_setup_free(m_setup);
    m_setup = nullptr;
    if (m_hasVideo) ogg_stream_clear(&m_videoStream);
    if (m_hasAudio) ogg_stream_clear(&m_audioStream);
    if (m_vorbisReady) {
        vorbis_block_clear(&m_vorbisBlock);
        vorbis_dsp_clear(&m_vorbisDsp);
    }
    m_vorbisReady = false;
    m_hasVideo = m_hasAudio = false;
    vorbis_comment_clear(&m_vorbisComment);
    vorbis_info_clear(&m_vorbisInfo);
    th_comment_clear(&m_theoraComment);
    th_info_clear(&m_theoraInfo);
    ogg_sync_clear(&m_sync);
    if (m_closeSource) m_closeSource();
    m_closeSource = nullptr;
}

bool COggTheoraDecoder::OpenFile(const std::string& path)
{
    CPackFileSystem* fs = GetPackFileSystem();
    const int32_t handle = fs ? fs->Open(path, "rb") : -1;
    if (handle < 0) {
        m_error = "cannot open " + path;
        return false;
    }
    // Set before Open, so the handle is also released by the destructor when the headers turn out
    // to be unusable.
    m_closeSource = [handle] {
        if (CPackFileSystem* pack = GetPackFileSystem()) pack->Close(handle);
    };
    return Open([handle](char* buffer, int32_t size) {
        CPackFileSystem* pack = GetPackFileSystem();
        return pack ? pack->Read(handle, buffer, size) : 0;
    });
}

bool COggTheoraDecoder::OpenMemory(const char* data, size_t size)
{
    // The position is shared because std::function may copy the lambda; all copies must go on from
    // the same place.
    auto position = std::make_shared<size_t>(0);
    return Open([data, size, position](char* buffer, int32_t want) {
        // Bounded by what is left: 10000 bytes asked for in pieces of 4096 give 4096, 4096, 1808
        // and then 0, which reads as the end.
        const size_t n = std::min(size - *position, static_cast<size_t>(std::max(want, 0)));
        if (n) std::memcpy(buffer, data + *position, n);
        *position += n;
        return static_cast<int32_t>(n);
    });
}

bool COggTheoraDecoder::Open(ReadFunction read)
{
    m_read = std::move(read);
    if (!ReadHeaders()) return false;
    // The coded frame may be larger than the picture by its offset and the
    // 16-pixel blocks, not more.
    if (m_theoraInfo.pic_width == 0 || m_theoraInfo.pic_height == 0 || m_theoraInfo.pic_width > kMaxSide ||
        m_theoraInfo.pic_height > kMaxSide || m_theoraInfo.frame_width > kMaxSide + 272 ||
        m_theoraInfo.frame_height > kMaxSide + 272) {
        // The coded limit is 4096 + 272 = 4368. A picture 4096 wide at the largest offset the
        // format can store, 255, ends at 4351, which rounds up to 4352 in whole blocks and still
        // fits.
        m_error = "picture size out of range";
        return false;
    }
    m_decoder = th_decode_alloc(&m_theoraInfo, m_setup);
    if (!m_decoder) {
        m_error = "theora decoder refuses the stream";
        return false;
    }
    // The decoder keeps `this` as the callback's context, so this object must stay at its address
    // while m_decoder lives; copying is deleted.
    th_stripe_callback stripes{this, &COggTheoraDecoder::OnStripe};
    th_decode_ctl(m_decoder, TH_DECCTL_SET_STRIPE_CB, &stripes, sizeof stripes);
    m_width = static_cast<int>(m_theoraInfo.pic_width);
    m_height = static_cast<int>(m_theoraInfo.pic_height);
    // Seconds per picture, the inverse of the rate: 30000/1001 gives about 0.0334. A zero in
    // either part would make the division meaningless, so 25 pictures a second are assumed.
    m_frameDuration = m_theoraInfo.fps_numerator && m_theoraInfo.fps_denominator
                          ? static_cast<double>(m_theoraInfo.fps_denominator) / m_theoraInfo.fps_numerator
                          : 1.0 / 25.0;
    if (m_hasAudio) {
        // A sound track that cannot be played is dropped; the picture plays on.
        const bool usable = m_vorbisHeaders == 3 && m_vorbisInfo.channels >= 1 && m_vorbisInfo.channels <= 8 &&
                            m_vorbisInfo.rate > 0 && m_vorbisInfo.rate <= kMaxAudioRate &&
                            vorbis_synthesis_init(&m_vorbisDsp, &m_vorbisInfo) == 0;
        // The checks above short-circuit, so vorbis_synthesis_init runs only on a complete set of
        // headers with channels and rate in range.
        if (usable) {
            vorbis_block_init(&m_vorbisDsp, &m_vorbisBlock);
            m_vorbisReady = true;
        } else {
            // Clearing m_hasAudio also stops RoutePage from queueing sound pages that nobody would
            // take out.
            ogg_stream_clear(&m_audioStream);
            m_hasAudio = false;
        }
    }
    return true;
}

// Moves one page from the source into its stream. True means only that a page was read, perhaps
// for the other stream or for neither, so callers try their packetout again and loop. Pages
// already buffered in m_sync are used up before the end of the source is reported.
bool COggTheoraDecoder::ReadPage()
{
    ogg_page page;
    for (;;) {
        const int got = ogg_sync_pageout(&m_sync, &page);
        if (got > 0) {
            RoutePage(page);
            return true;
        }
        if (got < 0) continue; // skipped bytes of garbage
        if (m_sourceEnded) return false;
        char* buffer = ogg_sync_buffer(&m_sync, kReadSize);
        const int32_t read = buffer && m_read ? m_read(buffer, kReadSize) : 0;
        if (read <= 0) {
            m_sourceEnded = true;
            return false;
        }
        ogg_sync_wrote(&m_sync, std::min(read, kReadSize));
    }
}

// ogg_stream_pagein refuses a page whose serial number is not its stream's, so offering the page
// to each stream in turn sorts it. Pages of other streams are dropped.
bool COggTheoraDecoder::RoutePage(ogg_page& page)
{
    bool taken = false;
    if (m_hasVideo) taken = ogg_stream_pagein(&m_videoStream, &page) == 0;
    if (!taken && m_hasAudio) taken = ogg_stream_pagein(&m_audioStream, &page) == 0;
    return taken;
}

// Works in two passes: first it identifies the streams from their opening pages, then it collects
// the rest of the three headers of each. Missing or broken Theora headers fail the call, while
// broken Vorbis headers only drop the sound.
bool COggTheoraDecoder::ReadHeaders()
{
    int theoraHeaders = 0;
    ogg_page page;
    bool firstPages = true;
    // The first page of every stream comes first; each stream's first
    // packet tells what it holds.
    while (firstPages) {
        int got = ogg_sync_pageout(&m_sync, &page);
        if (got < 0) continue;
        if (got == 0) {
            char* buffer = ogg_sync_buffer(&m_sync, kReadSize);
            const int32_t read = buffer ? m_read(buffer, kReadSize) : 0;
            if (read <= 0) {
                m_sourceEnded = true;
                break;
            }
            ogg_sync_wrote(&m_sync, std::min(read, kReadSize));
            continue;
        }
        if (!ogg_page_bos(&page)) {
            // The first page without the beginning flag already carries further header data, so it
            // must be queued and not thrown away.
            RoutePage(page);
            firstPages = false;
            break;
        }
        // A temporary stream with the page's own serial number, needed to cut out the first packet
        // before the codec is known.
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&page));
        ogg_stream_pagein(&test, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&test, &packet) == 1) {
            if (!m_hasVideo && th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_setup, &packet) > 0) {
                // The struct copy takes over the buffers `test` points to. The `continue`
                // therefore has to skip the ogg_stream_clear below, which would free them under
                // m_videoStream; the sound branch does the same.
                m_videoStream = test;
                m_hasVideo = true;
                // The identifying packet was the first header and has left the stream, so counting
                // starts at 1.
                theoraHeaders = 1;
                continue;
            }
            if (!m_hasAudio && vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) == 0) {
                m_audioStream = test;
                m_hasAudio = true;
                m_vorbisHeaders = 1;
                continue;
            }
        }
        ogg_stream_clear(&test);
    }
    if (!m_hasVideo) {
        m_error = "no Theora stream";
        return false;
    }
    // Both codecs have exactly three header packets.
    while (theoraHeaders < 3 || (m_hasAudio && m_vorbisHeaders < 3)) {
        ogg_packet packet;
        bool progress = false;
        // Must stop at three: a further packetout would remove the first picture's packet from the
        // stream, and NextFrame would never see it.
        while (theoraHeaders < 3) {
            const int got = ogg_stream_packetout(&m_videoStream, &packet);
            if (got == 0) break;
            if (got < 0 || th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_setup, &packet) <= 0) {
                m_error = "broken Theora headers";
                return false;
            }
            ++theoraHeaders;
            progress = true;
        }
        while (m_hasAudio && m_vorbisHeaders < 3) {
            const int got = ogg_stream_packetout(&m_audioStream, &packet);
            if (got == 0) break;
            if (got < 0 || vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) != 0) {
                // The picture can still play without its sound.
                ogg_stream_clear(&m_audioStream);
                m_hasAudio = false;
                break;
            }
            ++m_vorbisHeaders;
            progress = true;
        }
        // Another page is read only when neither stream could advance on what is queued; running
        // out of pages here means the headers are incomplete.
        if (!progress && (theoraHeaders < 3 || (m_hasAudio && m_vorbisHeaders < 3)) && !ReadPage()) {
            m_error = "the file ends inside the headers";
            return false;
        }
    }
    return true;
}

// Wraps the plain NextFrame. m_rows is set only for the length of that call, so OnStripe never
// holds on to a callback that has gone out of scope.
bool COggTheoraDecoder::NextFrame(double& time, const RowsDecoded& rows)
{
    m_rows = &rows;
    m_rowsHanded = 0;
    const bool got = NextFrame(time);
    m_rows = nullptr;
    // A repeated picture (no rows decoded) or rows the decoder did not
    // report: the whole picture, as it stands in the planes.
    if (got && m_rowsHanded < m_height) {
        const YCbCrPicture picture = GetPicture();
        if (picture.width > 0) rows(picture, 0, picture.height);
    }
    return got;
}

// Runs inside th_decode_packetin. Converts fragment rows of the coded frame to rows of the visible
// picture and clips them: with picture.y = 8, fragment rows 0 to 2 cover coded rows 0 to 15, which
// become picture rows 0 to 7.
void COggTheoraDecoder::OnStripe(void* self, th_ycbcr_buffer planes, int firstFragmentRow, int endFragmentRow)
{
    auto* decoder = static_cast<COggTheoraDecoder*>(self);
    if (!decoder->m_rows) return;
    const YCbCrPicture picture = decoder->PictureOf(planes);
    const int first = std::max(firstFragmentRow * 8 - picture.y, 0);
    const int end = std::min(endFragmentRow * 8 - picture.y, picture.height);
    // A band lying wholly in the hidden border has nothing to show.
    if (first >= end) return;
    (*decoder->m_rows)(picture, first, end);
    decoder->m_rowsHanded += end - first;
}

// Feeds packets to the decoder until one yields a picture, reading pages as needed. Once the
// source has run out, m_videoEnded makes later calls return false at once.
bool COggTheoraDecoder::NextFrame(double& time)
{
    if (!m_decoder || m_videoEnded) return false;
    for (;;) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&m_videoStream, &packet);
        if (got == 0) {
            if (!ReadPage()) {
                m_videoEnded = true;
                return false;
            }
            continue;
        }
        if (got < 0) continue; // a hole in the data
        ogg_int64_t granule = 0;
        // Reset for each packet, so that rows reported for a packet that gave no picture do not
        // count towards the next one.
        m_rowsHanded = 0;   // the rows of this packet's picture
        const int result = th_decode_packetin(m_decoder, &packet, &granule);
        if (result == 0) m_haveFrame = true;
        // A repeat packet counts as a picture of its own in time, but only once there is an
        // earlier picture to repeat.
        if ((result == 0 || result == TH_DUPFRAME) && m_haveFrame) {
            ++m_frameIndex;
            // m_frameIndex starts at -1, so the first picture has time 0; at 0.04 s each the
            // fourth has 3 * 0.04 = 0.12.
            time = static_cast<double>(m_frameIndex) * m_frameDuration;
            return true;
        }
    }
}

YCbCrPicture COggTheoraDecoder::GetPicture()
{
    th_ycbcr_buffer planes;
    if (!m_decoder || !m_haveFrame || th_decode_ycbcr_out(m_decoder, planes) != 0) return YCbCrPicture();
    return PictureOf(planes);
}

// The plane pointers address the whole coded frame; x and y tell where the visible picture starts
// in it.
YCbCrPicture COggTheoraDecoder::PictureOf(th_ycbcr_buffer planes) const
{
    YCbCrPicture picture;
    for (int p = 0; p < 3; ++p) {
        picture.plane[p] = planes[p].data;
        picture.stride[p] = planes[p].stride;
    }
    // Subsampling is read off the plane sizes: luma 640x480 with chroma 320x240 gives shifts 1 and
    // 1, with chroma 320x480 it gives 1 and 0.
    picture.chromaShiftX = planes[0].width > planes[1].width ? 1 : 0;
    picture.chromaShiftY = planes[0].height > planes[1].height ? 1 : 0;
    picture.x = static_cast<int>(m_theoraInfo.pic_x);
    picture.y = static_cast<int>(m_theoraInfo.pic_y);
    picture.width = m_width;
    picture.height = m_height;
    return picture;
}

void COggTheoraDecoder::ConvertFrame(uint8_t* rgba, int pitch)
{
    const YCbCrPicture picture = GetPicture();
    if (picture.width > 0) ConvertPicture(picture, rgba, pitch);
}

// Drains samples the synthesis already holds before decoding another packet, so what does not fit
// into `out` stays there for the next call. A return below maxFrames means the sound has ended.
int COggTheoraDecoder::DecodeAudio(int16_t* out, int maxFrames)
{
    if (!m_vorbisReady || m_audioEnded) return 0;
    const int channels = m_vorbisInfo.channels;
    int written = 0;
    while (written < maxFrames) {
        float** pcm = nullptr;
        const int ready = vorbis_synthesis_pcmout(&m_vorbisDsp, &pcm);
        if (ready > 0) {
            const int take = std::min(ready, maxFrames - written);
            for (int i = 0; i < take; ++i)
                for (int c = 0; c < channels; ++c) {
                    // Decoded samples can exceed the range -1 to 1, so they are clamped before the
                    // cast: 1.2 becomes 39320 and is stored as 32767.
                    const float s = pcm[c][i] * 32767.0f;
                    out[(written + i) * channels + c] =
                        static_cast<int16_t>(s > 32767.0f ? 32767 : s < -32768.0f ? -32768 : s);
                }
            // Without this, pcmout would hand out the same samples again.
            vorbis_synthesis_read(&m_vorbisDsp, take);
            written += take;
            continue;
        }
        ogg_packet packet;
        const int got = ogg_stream_packetout(&m_audioStream, &packet);
        if (got > 0) {
            if (vorbis_synthesis(&m_vorbisBlock, &packet) == 0) vorbis_synthesis_blockin(&m_vorbisDsp, &m_vorbisBlock);
            continue;
        }
        if (got < 0) continue;
        if (!ReadPage()) {
            m_audioEnded = true;
            break;
        }
    }
    return written;
}

} // namespace Video
