// Numbers in byte arrays, one byte at a time so that neither the host's byte
// order nor the alignment matters: little-endian for the files the player
// writes (save states, WAV, BMP), big-endian for the disc's records and the
// MPEG streams. The caller makes sure the bytes are there.
#pragma once

#include "base/types.h"

inline void bytes_put_le16(u8* p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
inline void bytes_put_le32(u8* p, u32 v) {
    bytes_put_le16(p, v);
    bytes_put_le16(p + 2, v >> 16);
}
inline u16 bytes_get_le16(const u8* p) { return (u16)(p[0] | p[1] << 8); }
inline u32 bytes_get_le32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

inline void bytes_put_be16(u8* p, u32 v) {
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
}
inline void bytes_put_be32(u8* p, u32 v) {
    bytes_put_be16(p, v >> 16);
    bytes_put_be16(p + 2, v);
}
inline u16 bytes_get_be16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }
inline u32 bytes_get_be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
// Eight bytes, the first in the top bits: the bit readers' window.
inline u64 bytes_get_be64(const u8* p) { return (u64)bytes_get_be32(p) << 32 | bytes_get_be32(p + 4); }
