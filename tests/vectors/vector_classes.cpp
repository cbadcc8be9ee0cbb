#include "tests/vectors/vector_classes.h"

const char* const vector_skip_names[SKIP_COUNT] = {
    "",
    "address error",
    "refused instruction",
    "exception taken",
    "SR write in user mode",
    "SR write clears S",
    "LINK/UNLK A7",
    "non-decimal operand",
};

namespace {

constexpr u32 SR_S = 0x2000;

bool is_decimal(u32 byte) { return (byte & 0x0F) <= 9 && (byte & 0xF0) <= 0x90; }

// The byte a data read carried: on the upper lane for even addresses, the
// lower lane for odd ones.
u32 bus_byte(const vector_bus& b) { return b.uds ? (b.data >> 8) & 0xFF : b.data & 0xFF; }

bool is_refused(u32 op) {
    if ((op & 0xF000) == 0xA000 || (op & 0xF000) == 0xF000) return true;  // line A, line F
    if ((op & 0xFFF0) == 0x4E40) return true;                               // TRAP #n
    if ((op & 0xFFF0) == 0x4E60) return true;                               // MOVE USP
    return op == 0x4E70 || op == 0x4E72 || op == 0x4E73 || op == 0x4E76 || op == 0x4AFC;
}

bool is_sr_write(u32 op) {
    return op == 0x007C || op == 0x027C || op == 0x0A7C || (op & 0xFFC0) == 0x46C0;
}

bool is_chk(u32 op) { return (op & 0xF1C0) == 0x4180; }
bool is_division(u32 op) { return (op & 0xF0C0) == 0x80C0; }
bool is_abcd_sbcd(u32 op) { return (op & 0xF1F0) == 0xC100 || (op & 0xF1F0) == 0x8100; }
bool is_nbcd(u32 op) { return (op & 0xFFC0) == 0x4800; }

}  // namespace

vector_class vector_classify(const vector_file& file, const vector_test& test) {
    const vector_bus* bus = file.bus.data() + test.first_bus;
    bool writes = false;
    u32 data_reads[2] = {0, 0};
    u32 data_read_count = 0;
    for (u32 i = 0; i < test.bus_count; i++) {
        const vector_bus& b = bus[i];
        if (b.kind == BUS_READ_ADDRESS_ERROR || b.kind == BUS_WRITE_ADDRESS_ERROR) return {SKIP_ADDRESS_ERROR, 0};
        if (b.kind == BUS_WRITE) writes = true;
        if (b.kind == BUS_READ && (b.fc & 3) == 1 && data_read_count < 2) data_reads[data_read_count++] = bus_byte(b);
    }

    u32 op = vector_opcode(file, test);
    if (is_refused(op)) return {SKIP_REFUSED, 0};
    // CHK and the divisions write nothing unless they take their exception
    // (the stack frame).
    if ((is_chk(op) || is_division(op)) && writes) return {SKIP_EXCEPTION, 0};
    if (is_sr_write(op)) {
        if (!(test.initial.sr & SR_S)) return {SKIP_SR_USER, 0};
        if (!(test.final_state.sr & SR_S)) return {SKIP_SR_CLEARS_S, 0};
    }
    if (op == 0x4E57 || op == 0x4E5F) return {SKIP_A7_FRAME, 0};

    // CHK within bounds leaves N, Z, V, C as they were in this core.
    if (is_chk(op)) return {SKIP_NONE, 0x10};

    if (is_abcd_sbcd(op) || is_nbcd(op)) {
        bool decimal;
        if (is_nbcd(op)) {
            bool reg = ((op >> 3) & 7) == 0;
            decimal = reg ? is_decimal(test.initial.d[op & 7] & 0xFF) : data_read_count == 1 && is_decimal(data_reads[0]);
        } else if (op & 8) {
            decimal = data_read_count == 2 && is_decimal(data_reads[0]) && is_decimal(data_reads[1]);
        } else {
            decimal = is_decimal(test.initial.d[(op >> 9) & 7] & 0xFF) && is_decimal(test.initial.d[op & 7] & 0xFF);
        }
        if (!decimal) return {SKIP_NON_DECIMAL, 0};
        return {SKIP_NONE, CCR_ALL & ~0x02u};  // V is undefined for the decimal instructions
    }
    return {SKIP_NONE, CCR_ALL};
}
