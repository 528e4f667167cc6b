// The bits of a value read as another type of the same size (a double's
// 64 bits as an integer, and back), usable in constant expressions.
//
// std::bit_cast where the standard library has it; otherwise the compiler's
// __builtin_bit_cast, on which std::bit_cast is built in GCC's and Clang's
// libraries alike, for standard libraries that lack it (the libc++ of
// emscripten 3.1.6, which builds the worksheet as WebAssembly).
#pragma once

#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace engine {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of the same size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                "bit_cast needs trivially copyable types");
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace engine
