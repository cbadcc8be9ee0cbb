// The ten quick-save slots: full states kept in memory for the whole run and
// mirrored to "quicksave_01.state" .. "quicksave_10.state" in the saves
// folder. The hotkey actions (state/actions.h) call these at the end of a
// field, between dispatch steps.
//
// A slot file holds the slot's state and then one chunk of its own, tag
// "CRC " and 4 bytes: the CRC-32 (base/crc32.h) of every byte of the file
// before that tag, little-endian. A file without it, as builds before the
// checksum wrote it, ends with the state's "RAM " chunk and loads as it
// stands. The checksum belongs to the file: a slot's stream holds the state
// alone.
#pragma once

#include <cstddef>

#include "base/path_bytes.h"
#include "core/m68k.h"
#include "state/state.h"

constexpr i32 QUICK_SAVE_SLOTS = 10;
// A slot file larger than this is refused unread: the largest state (16 MiB
// of 68000 memory, every NVR file at its limit, the frame, the decoders'
// buffers) stays far below it.
constexpr u64 QUICK_SAVE_MAX_FILE_SIZE = 0x10000000;
constexpr size_t QUICK_SAVE_PATH_SIZE = PLATFORM_PATH_BYTES;
// The checksum chunk that ends a slot file: tag, length 4, the CRC.
constexpr char QUICK_SAVE_CHECK_TAG[5] = "CRC ";
constexpr u64 QUICK_SAVE_CHECK_CHUNK_SIZE = 12;

// The slot F2 and F4 act on, 0..9 (shown as 1..10); starts at 0.
extern i32 current_slot;
// Each slot's full state once it has been saved or read in this run; the
// buffers are kept.
extern state_stream slot_streams[QUICK_SAVE_SLOTS];
// The slot's stream holds a state: loads take it from there, not the file.
extern i32 slot_in_memory[QUICK_SAVE_SLOTS];

// The new file of a save, beside the slot's file until it replaces it:
// "quicksave_10.state.new" is the longest name the program gives a file of
// the saves folder (NVR files aside).
constexpr char QUICK_SAVE_NEW_SUFFIX[] = ".new";

// "<saves>/quicksave_NN.state" for slot 0..9 (NN = slot + 1), with suffix
// appended; 0, or -1 (and an empty out) when it does not fit.
int quick_save_path(i32 slot, const char* suffix, char* out, size_t size);

// F3: the next slot (10 wraps to 1), with "SLOT %d" and " (EMPTY)" when
// the slot holds nothing in memory and its file cannot be opened.
void quick_save_next_slot();
// F2: captures a full state into the current slot ("CANNOT SAVE HERE"
// unless process 1 runs) and writes it to a new file renamed over the
// slot's file, so that the old save survives any failed step; the message
// then says "(NOT WRITTEN TO DISK)" and the slot still loads from memory.
void quick_save_save();
// F4: loads the current slot, from memory or else from its file. A missing
// file gives "SLOT %d IS EMPTY"; anything that is not a full state of this
// program, a damaged file and one that fails part way among them, gives
// "SLOT %d: NOT A SAVE FROM THIS GAME", leaves the machine as it was
// before the load (the memory above the heap's high-water mark too) and
// the NVR host files untouched, and makes the next load read the file
// again.
void quick_save_load();

// Reads the slot's file into its stream: 0 read (slot_in_memory set), 1 no
// file, -1 refused (not a regular file, above QUICK_SAVE_MAX_FILE_SIZE, no
// memory, unreadable, or damaged: a checksum that does not match, bytes
// after it, chunks that run past the file's end, or a file that ends in
// neither the checksum nor "RAM ") with one log line; the stream keeps its
// old block unless a new one was allocated, and its capacity is the
// block's size. The stream then holds the state without the checksum chunk.
int quick_save_read_file(i32 slot);
// Writes the slot's stream and its checksum chunk to its file (a ".new"
// file renamed over it); 0, or -1 with the old file left as it was.
int quick_save_write_file(i32 slot);

// Empty slots, slot 0: a fresh start for tests (buffers are kept).
void quick_save_reset();
