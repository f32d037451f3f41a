// The compiler-specific attributes the game uses, for GCC and Clang and for
// MSVC: the search's step operations must be inlined whatever the optimiser
// would choose (at -O2 GCC does not, and the search runs 1.5 times slower),
// and its rare paths must stay out of line.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define LUKURUUTU_ALWAYS_INLINE __forceinline
#define LUKURUUTU_NOINLINE __declspec(noinline)
#else
#define LUKURUUTU_ALWAYS_INLINE [[gnu::always_inline]] inline
#define LUKURUUTU_NOINLINE [[gnu::noinline]]
#endif
