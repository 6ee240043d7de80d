/*
 * Builds WAV file bytes in memory for tests. wavBytes writes a 44-byte RIFF header followed by the
 * samples, and rampSamples supplies a fixed series of values.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tz::testing {

// The bytes of a 16-bit PCM WAV file of interleaved samples.
inline std::string wavBytes(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate,
                            std::uint16_t channels) {
  // Both writers emit the lowest byte first, the little-endian order RIFF uses.
  auto put32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [](std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  // Each sample takes two bytes. For example, 100 mono samples at 8000 Hz give a dataSize of 200,
  // a RIFF size of 236, a byte rate of 16000 and a block align of 2.
  const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  put32(out, 36 + dataSize);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, channels);
  put32(out, sampleRate);
  put32(out, sampleRate * channels * 2);
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataSize);
  for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

// A deterministic, varied sample sequence.
inline std::vector<std::int16_t> rampSamples(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The product is taken modulo 65536 and shifted down by 32768 so it fits int16; e.g. i = 0
    // gives -32768 and i = 1 gives -24849.
    samples[i] = static_cast<std::int16_t>(static_cast<int>((i * 7919) % 65536) - 32768);
  }
  return samples;
}

}  // namespace tz::testing
