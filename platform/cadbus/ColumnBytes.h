#pragma once

// The numbers of a ReadColumns column as they travel: arrays of bytes holding
// 32-bit integers and 64-bit IEEE doubles in little-endian byte order (see
// CadBusContract.h). Both sides pack and unpack them here.

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace cadbus::columns {

template <typename T>
concept Packed = std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>;

template <Packed T>
using Word = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;

// Appends `value` to `bytes`, any container with append(const char*, size).
template <Packed T, typename Bytes>
void append(Bytes& bytes, T value) {
    auto word = std::bit_cast<Word<T>>(value);
    std::array<char, sizeof(T)> out{};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<char>(word & 0xFFu);
        word >>= 8;
    }
    bytes.append(out.data(), static_cast<decltype(bytes.size())>(out.size()));
}

// The value at `at`, which must hold sizeof(T) bytes.
template <Packed T>
[[nodiscard]] T read(const char* at) {
    Word<T> word = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        word = (word << 8) | static_cast<unsigned char>(at[i]);
    }
    return std::bit_cast<T>(word);
}

// How many values of T the bytes hold; -1 when their size is no multiple.
template <Packed T>
[[nodiscard]] long long countOf(long long bytes) {
    return bytes % static_cast<long long>(sizeof(T)) == 0
               ? bytes / static_cast<long long>(sizeof(T))
               : -1;
}

}  // namespace cadbus::columns
