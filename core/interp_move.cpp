// MOVE, MOVEA (lines 1-3) and MOVEQ (line 7).
#include "core/interp.h"

namespace {

constexpr int MOVE_DEST_MODES = 9;  // Dn, An and the alterable memory modes

template <int SZ, int SRC, int DST>
struct op_move {
    static interp_result run(u32 op, u32 pc, i64) {
        interp_operand src;
        // The source is decoded first, since its extension words come before the destination's.
        interp_decode_m<SRC>(op & 7, SZ, &src, pc);
        u32 v = interp_read_operand(src, SZ);
        u32 dreg = (op >> 9) & 7;
        // MOVEA sign-extends a word into all of An and changes no flag, so MOVEA.W #0x8000 gives
        // 0xFFFF8000.
        if constexpr (DST == 1) {
            m68k.a[dreg] = SZ == 1 ? (u32)(i32)(i16)v : v;
        } else {
            interp_operand dst;
            interp_decode_m<DST>(dreg, SZ, &dst, pc);
            interp_write_operand(dst, SZ, v);
            // The flags follow the moved value.
            interp_logic_flags(v, SZ);
        }
        return pc;
    }
};

template <int SZ, int S, int... D>
constexpr std::array<interp_handler, sizeof...(D)> move_row(std::integer_sequence<int, D...>) {
    return {&op_move<SZ, S, D>::run...};
}
template <int SZ, int... S>
constexpr std::array<std::array<interp_handler, MOVE_DEST_MODES>, sizeof...(S)> move_plane(
    std::integer_sequence<int, S...>) {
    // Builds, at compile time and for each size, one run pointer per source and destination index,
    // read as move_table[size][src][dst].
    return {move_row<SZ, S>(std::make_integer_sequence<int, MOVE_DEST_MODES>{})...};
}

constexpr std::array<std::array<interp_handler, MOVE_DEST_MODES>, EA_MODES> move_table[3] = {
    move_plane<0>(std::make_integer_sequence<int, EA_MODES>{}),
    move_plane<1>(std::make_integer_sequence<int, EA_MODES>{}),
    move_plane<2>(std::make_integer_sequence<int, EA_MODES>{}),
};

interp_result op_moveq(u32 op, u32 pc, i64) {
    // MOVEQ sign-extends the byte to 32 bits, so 0x70FF sets D0 to 0xFFFFFFFF.
    u32 v = (u32)(i32)(i8)(op & 0xFF);
    m68k.d[(op >> 9) & 7] = v;
    interp_logic_flags(v, 2);
    return pc;
}

}  // namespace

interp_handler interp_decode_move(u32 op) {
    u32 line = op >> 12;
    if (line == 7) return (op & 0x100) ? nullptr : op_moveq;
    int size = line == 1 ? 0 : line == 3 ? 1 : 2;
    int src = interp_ea_index((op >> 3) & 7, op & 7);
    // The destination field keeps its register in bits 9-11 and its mode in bits 6-8, the reverse
    // of the source.
    int dst = interp_ea_index((op >> 6) & 7, (op >> 9) & 7);
    u32 src_allowed = size == 0 ? EA_ALL & ~EA_AN : EA_ALL;
    u32 dst_allowed = size == 0 ? EA_DATA_ALT : EA_ALTERABLE;
    // The checks run before the lookup, whose rows hold only MOVE_DEST_MODES destination columns.
    if (!interp_ea_allowed(src, src_allowed) || !interp_ea_allowed(dst, dst_allowed)) return nullptr;
    return move_table[size][src][dst];
}
