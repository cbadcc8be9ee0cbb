/*
 * Moves one vector test in and out of the interpreter. vector_load puts the initial registers and
 * listed bytes into the shared m68k block and memory and points interp_pc at the opcode, and one
 * interp_step runs. vector_compare then lists every register, CCR bit, system byte, pc and listed
 * byte that differs from the final state. vector_clear zeroes the listed bytes again, so the next
 * test finds only its own bytes as long as the instruction wrote nowhere else.
 */
#include "tests/vectors/vector_run.h"

#include <cstdio>
#include <cstring>

#include "core/interp.h"

namespace {

constexpr u32 SR_S = 0x2000;

u32 stack_pointer(const vector_state& s, bool supervisor) { return supervisor ? s.ssp : s.usp; }

// With zero set, writes 0 to both bytes of every listed word instead of its value; the high byte
// goes to the even address.
void put_words(const vector_file& file, const vector_state& s, bool zero) {
    const vector_word* w = file.words.data() + s.first_word;
    for (u32 i = 0; i < s.word_count; i++) {
        m68k_write8(w[i].address, zero ? 0 : w[i].value >> 8);
        m68k_write8(w[i].address + 1, zero ? 0 : w[i].value & 0xFF);
    }
}

void differ(std::string* out, const char* what, u32 got, u32 want, int digits) {
    char text[80];
    snprintf(text, sizeof text, " %s=%0*x (want %0*x)", what, digits, got, digits, want);
    *out += text;
}

}  // namespace

void vector_load(const vector_file& file, const vector_test& test) {
    const vector_state& s = test.initial;
    memset(&m68k, 0, sizeof m68k);
    for (int i = 0; i < 8; i++) m68k.d[i] = s.d[i];
    for (int i = 0; i < 7; i++) m68k.a[i] = s.a[i];
    m68k.a[7] = stack_pointer(s, s.sr & SR_S);
    m68k_set_sr(s.sr);
    m68k.insn_deadline = INT64_MAX;
    put_words(file, s, false);
    // A vector's pc is four bytes past the opcode word, as vector_opcode reads it at pc - 4: pc
    // 0x1004 starts the interpreter at 0x1000.
    interp_pc = s.pc - 4;
    interp_leave = 0;
    interp_branch_taken = 0;
}

std::string vector_compare(const vector_file& file, const vector_test& test, u32 ccr_mask) {
    const vector_state& f = test.final_state;
    std::string out;
    char name[16];  // room for any int, as the compiler cannot always see i's range
    for (int i = 0; i < 8; i++) {
        snprintf(name, sizeof name, "D%d", i);
        if (m68k.d[i] != f.d[i]) differ(&out, name, m68k.d[i], f.d[i], 8);
    }
    for (int i = 0; i < 7; i++) {
        snprintf(name, sizeof name, "A%d", i);
        if (m68k.a[i] != f.a[i]) differ(&out, name, m68k.a[i], f.a[i], 8);
    }
    // The stack pointer chosen at the start: SR writes that change S are
    // not run.
    u32 sp = stack_pointer(f, test.initial.sr & SR_S);
    if (m68k.a[7] != sp) differ(&out, "A7", m68k.a[7], sp, 8);
    u32 ccr = m68k_get_ccr() & ccr_mask, want_ccr = f.sr & ccr_mask;
    if (ccr != want_ccr) differ(&out, "CCR", ccr, want_ccr, 2);
    // The system byte keeps T, S and the interrupt mask, bits 15, 13 and 10-8 of sr: sr 0x2715
    // wants 0x27.
    u32 want_system = (f.sr >> 8) & 0xA7;
    if (m68k.sr_system != want_system) differ(&out, "SR.system", m68k.sr_system, want_system, 2);
    // Compared four bytes back, the offset vector_load used, and masked to the address width.
    u32 pc = interp_pc & M68K_ADDRESS_MASK, want_pc = (f.pc - 4) & M68K_ADDRESS_MASK;
    if (pc != want_pc) differ(&out, "PC", pc, want_pc, 6);
    const vector_word* w = file.words.data() + f.first_word;
    for (u32 i = 0; i < f.word_count; i++) {
        for (u32 k = 0; k < 2; k++) {
            u32 address = (w[i].address + k) & M68K_ADDRESS_MASK;
            u32 want = k ? w[i].value & 0xFF : w[i].value >> 8;
            u32 got = m68k_read8(address);
            if (got != want) {
                snprintf(name, sizeof name, "%06x", address);
                differ(&out, name, got, want, 2);
            }
        }
    }
    return out;
}

bool vector_refused(u32 op) { return !interp_decode(op); }

void vector_clear(const vector_file& file, const vector_test& test) {
    put_words(file, test.initial, true);
    put_words(file, test.final_state, true);
}
