// Ogg Vorbis decoding from files of the pack file system: the decoder's
// callbacks read, seek and close a pack-file handle, carried in the data
// source argument as handle + 1 so that handle 0 stays a valid source.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VyLib {

ov_callbacks PackFileCallbacks();
void* PackHandleSource(int32_t handle);
int32_t PackHandleOf(void* source);

// Opens the decoder on a pack-file handle; on failure the handle is closed.
bool OpenPackVorbis(int32_t handle, OggVorbis_File& file);

// Decodes into out (16-bit signed little-endian), up to `bytes`, until the
// buffer is full or the decoder ends or fails; returns the bytes written.
size_t ReadVorbisPcm(OggVorbis_File& file, char* out, size_t bytes);

// Vorbis orders six channels front-left, centre, front-right, rear-left,
// rear-right, LFE; OpenAL wants front-left, front-right, centre, LFE,
// rear-left, rear-right. Reorders whole frames in place.
void ReorderSixChannels(int16_t* samples, size_t frames);

} // namespace VyLib
