// CD playback as the rest of the system sees it: the save-state chunks of
// the CD file manager and the audio driver.
#pragma once

struct state_stream;

void cdfm_sync_state(state_stream* stream);   // the "CDFM" chunk
void audio_sync_state(state_stream* stream);  // the "AUD " chunk
