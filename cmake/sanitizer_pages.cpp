// Linked into every program of the sanitizer build (the top-level
// CMakeLists.txt). These machines map no shared zero page, so each first
// touch of a 4 KiB page is a fault of its own, and a test case touches
// megabytes it never uses: at exit, the leak check reads through the
// 68000's 16 MiB and the runtime's zeroed tables.
// On 2 MiB pages that is one fault for each 2 MiB. What runs and what the
// sanitizers check are the same.
#include <sys/mman.h>
#include <cstddef>
#include <cstdint>

// The sanitizers' runtime has it (clang's and GCC's); GCC ships no header
// that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

constexpr uintptr_t PAGE = 4096;
constexpr uintptr_t LARGE = uintptr_t{2} << 20;
constexpr int MADVISE_COLLAPSE = 25;  // MADV_COLLAPSE (Linux 6.1); refused on older kernels

// The whole pages of [begin, end), when they span at least a large page.
void advise_large(uintptr_t begin, uintptr_t end) {
    begin = (begin + PAGE - 1) & ~(PAGE - 1);
    end &= ~(PAGE - 1);
    if (end > begin && end - begin >= LARGE) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Called by the sanitizer's allocator with each block it hands out.
void on_malloc(const volatile void* p, size_t size) {
    if (size >= LARGE) advise_large(reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + size);
}

void on_free(const volatile void*) {}

extern "C" char __bss_start[], _end[];

// Starts the zeroed data on a large page, so that the runtime's tables fill
// whole ones.
alignas(LARGE) __attribute__((used)) char zeroed_data_on_a_large_page[1];

// The program's zeroed data (madvise marks what of the range is mapped).
// The runtime has written into some of it before any constructor runs, and
// a 2 MiB stretch that already has a 4 KiB page gets no large page on a
// later fault: those stretches are collapsed into large pages now (one that
// nothing has touched is refused, and needs it not).
__attribute__((constructor)) void ask_for_large_pages() {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(__bss_start), end = reinterpret_cast<uintptr_t>(_end);
    advise_large(begin, end);
    for (uintptr_t at = (begin + LARGE - 1) & ~(LARGE - 1); at + LARGE <= end; at += LARGE)
        madvise(reinterpret_cast<void*>(at), LARGE, MADVISE_COLLAPSE);
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}

}  // namespace
