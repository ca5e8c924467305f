// Reader of Ogg Theora movies with an optional Vorbis sound track: finds the
// two streams by their first packets, decodes pictures in order with their
// presentation times, converts a picture to 32-bit RGBA into a caller's
// buffer (no allocation per frame) and decodes the sound to 16-bit PCM.
//
// Bytes come from a read function (a pack-file handle or memory). A file
// without a Theora stream, with broken headers or with a picture larger than
// kMaxSide is refused by Open (an unplayable sound track is dropped); a stream that ends early or mid-packet simply
// ends. One thread at a time.
#pragma once
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/Video/PictureConversion.h"

namespace Video {

class COggTheoraDecoder {
public:
    // Bytes read into the buffer, 0 at the end (negative counts as the end).
    using ReadFunction = std::function<int32_t(char* buffer, int32_t size)>;
    static constexpr int kMaxSide = 4096;
    // A sound track beyond this rate is dropped; the picture plays on.
    static constexpr long kMaxAudioRate = 192000;

    COggTheoraDecoder();
    ~COggTheoraDecoder();
    COggTheoraDecoder(const COggTheoraDecoder&) = delete;
    COggTheoraDecoder& operator=(const COggTheoraDecoder&) = delete;

    // Reads the headers; false (with the reason in GetError) when the bytes
    // hold no playable Theora stream.
    bool Open(ReadFunction read);
    // Through the pack file system; the handle is closed with the decoder.
    bool OpenFile(const std::string& path);
    // Over bytes the caller keeps alive.
    bool OpenMemory(const char* data, size_t size);
    const std::string& GetError() const { return m_error; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    double GetFrameDuration() const { return m_frameDuration; }
    bool HasAudio() const { return m_hasAudio; }
    int GetAudioRate() const { return m_hasAudio ? static_cast<int>(m_vorbisInfo.rate) : 0; }
    int GetAudioChannels() const { return m_hasAudio ? m_vorbisInfo.channels : 0; }

    // Decodes the next picture; its presentation time (seconds) in `time`.
    // False at the end of the video stream.
    bool NextFrame(double& time);
    // Picture rows firstRow to endRow - 1 (0 the top row shown) are decoded
    // for good, readable in `picture` while the call lasts.
    using RowsDecoded = std::function<void(const YCbCrPicture& picture, int firstRow, int endRow)>;
    // As NextFrame, handing the picture's rows to `rows` band by band as the
    // decoder finishes them, while they are still in the processor's cache
    // (the bands come from the bottom up); every row of the picture comes
    // at least once, the whole picture at once when the packet repeats the
    // last one.
    bool NextFrame(double& time, const RowsDecoded& rows);
    // The last decoded picture's planes, as the decoder holds them until the
    // next NextFrame (width and height 0 before the first picture).
    YCbCrPicture GetPicture();
    // The last decoded picture as RGBA (alpha 255) rows of `pitch` bytes,
    // converted straight from the decoder's planes.
    void ConvertFrame(uint8_t* rgba, int pitch);
    // Up to maxFrames interleaved 16-bit sample frames; 0 at the end.
    int DecodeAudio(int16_t* out, int maxFrames);
    bool IsVideoEnded() const { return m_videoEnded; }

private:
    // The decoder's report of finished fragment rows (top-down, in 8-pixel
    // luma rows).
    static void OnStripe(void* self, th_ycbcr_buffer planes, int firstFragmentRow, int endFragmentRow);
    YCbCrPicture PictureOf(th_ycbcr_buffer planes) const;
    bool ReadPage();
    bool RoutePage(ogg_page& page);
    bool ReadHeaders();
    void Close();

    ReadFunction m_read;
    std::function<void()> m_closeSource;
    std::string m_error;
    ogg_sync_state m_sync{};
    ogg_stream_state m_videoStream{};
    ogg_stream_state m_audioStream{};
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    bool m_sourceEnded = false;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
    th_info m_theoraInfo{};
    th_comment m_theoraComment{};
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    vorbis_info m_vorbisInfo{};
    vorbis_comment m_vorbisComment{};
    vorbis_dsp_state m_vorbisDsp{};
    vorbis_block m_vorbisBlock{};
    bool m_vorbisReady = false;
    int m_vorbisHeaders = 0;
    ogg_packet m_pendingVideo{};
    bool m_hasPendingVideo = false;
    int m_width = 0;
    int m_height = 0;
    double m_frameDuration = 0.0;
    int64_t m_frameIndex = -1;
    bool m_haveFrame = false;
    // While NextFrame hands rows on: where to, and how many went.
    const RowsDecoded* m_rows = nullptr;
    int m_rowsHanded = 0;
};

} // namespace Video
