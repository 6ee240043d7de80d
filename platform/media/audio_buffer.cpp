/*
 * Allocates every channel's plane at full capacity, zero-filled, up front; the frame length starts
 * at 0 and stays within the capacity.
 */
#include "media/audio_buffer.h"

#include <algorithm>

namespace tz {

AudioPCMBuffer::AudioPCMBuffer(AudioFormat format, std::uint32_t frameCapacity)
    : format_(format),
      capacity_(frameCapacity),
      channels_(format.channelCount, std::vector<float>(frameCapacity, 0.0f)) {}

void AudioPCMBuffer::setFrameLength(std::uint32_t length) { length_ = std::min(length, capacity_); }

}  // namespace tz
