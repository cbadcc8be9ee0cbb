// The wave-out device with the Windows multimedia calls: the default device
// opened without callback, and one WAVEHDR per buffer of the ring, whose
// flags the ring polls. Results of the calls after the open are not looked
// at, except that a buffer the device refuses to queue gets the done flag
// back: the device would never set it, and the ring would wait for it for
// the rest of the run. Its sound is lost; the next buffers still play.
// How far the device has played comes from waveOutGetPosition.
#include <windows.h>
#include <mmsystem.h>

#include "base/wave_out.h"

namespace {

HWAVEOUT wave_out = nullptr;
WAVEHDR wave_headers[WAVE_BUFFER_COUNT];
// Devices that count the position in bytes rather than samples: the
// frames are carried on from the bytes played since the last call, the
// bytes of a part frame kept for the next, so that they wrap at 2^32
// frames as samples do, not at 2^30.
wave_out_byte_position position = {};

int open_device(int rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = (DWORD)rate;
    format.nAvgBytesPerSec = (DWORD)rate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    if (waveOutOpen(&wave_out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        wave_out = nullptr;
        return -1;
    }
    position = {};
    return 0;
}

void attach(int i, void* block, u32 bytes) {
    WAVEHDR& h = wave_headers[i];
    h = {};
    h.lpData = static_cast<LPSTR>(block);
    h.dwBufferLength = bytes;
    h.dwFlags = WHDR_DONE;
}

int is_done(int i) { return (wave_headers[i].dwFlags & WHDR_DONE) != 0; }
int is_prepared(int i) { return (wave_headers[i].dwFlags & WHDR_PREPARED) != 0; }
void unprepare(int i) { waveOutUnprepareHeader(wave_out, &wave_headers[i], sizeof(WAVEHDR)); }
void prepare(int i) {
    wave_headers[i].dwFlags = 0;
    wave_headers[i].dwBufferLength = WAVE_BUFFER_BYTES;
    waveOutPrepareHeader(wave_out, &wave_headers[i], sizeof(WAVEHDR));
}
int write(int i) {
    if (waveOutWrite(wave_out, &wave_headers[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR) return 0;
    wave_headers[i].dwFlags |= WHDR_DONE;
    return -1;
}

i64 played() {
    MMTIME t = {};
    t.wType = TIME_SAMPLES;
    if (!wave_out || waveOutGetPosition(wave_out, &t, sizeof t) != MMSYSERR_NOERROR) return -1;
    if (t.wType == TIME_SAMPLES) return t.u.sample;
    if (t.wType != TIME_BYTES) return -1;
    return wave_out_frames_of_bytes(&position, t.u.cb);
}

}  // namespace

const wave_out_device wave_out_platform = {open_device, attach, is_done, is_prepared,
                                           unprepare, prepare, write, played};
