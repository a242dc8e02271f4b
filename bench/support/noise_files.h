#pragma once
// Files of noise for the benchmarks that archive them: what zip stores of
// them is as long as they are, so their archives are as large as asked.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quelt::bench {

// Fills `size` bytes at `data` with xorshift noise going on from `state`,
// 8 bytes at a time (a last part shorter than 8 is left as it was).
inline void FillNoise(void* data, std::size_t size, std::uint64_t& state) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::size_t j = 0; j + 8 <= size; j += 8) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    std::memcpy(bytes + j, &state, 8);
  }
}

// `count` files of `size` bytes of xorshift noise from `seed` in `dir`,
// named FILE0000.BIN on; each file goes on where the last one ended.
inline void WriteNoiseFiles(const std::filesystem::path& dir, int count, std::size_t size, std::uint64_t seed) {
  std::filesystem::create_directories(dir);
  std::vector<char> data(size);
  std::uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    FillNoise(data.data(), data.size(), x);
    char name[32];
    std::snprintf(name, sizeof name, "FILE%04d.BIN", i);
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

}  // namespace quelt::bench
