#pragma once
#include "core/QXCFormat.h"
#include "audio/MusicDecoder.h"
#include <string>
#include <vector>

// The music: the show's clock and the source of the frequency spectrum.
// All operations are for the main thread; playback runs on an audio thread.
namespace Audio {

// Opens the sound output: the default device, else a silent output that
// still consumes the music at real-time speed.
void initAudio();
// Takes findMusic's resource (audio/MusicResource.h) as the music. When
// that one cannot be decoded there is no music.
void chooseMusic(const std::vector<Core::QXCFormat::Entry>& resources);
// Plays from the beginning, or from where seekMusic put it before the start.
// Called again while playing, starts over from the beginning.
void startMusic();
void seekMusic(float seconds);
// Pauses or resumes the music and its clock together (rehearsal). While
// paused, musicPosition holds still and seekMusic moves it.
void pauseMusic(bool pause);
bool musicPaused();
// Seconds of music heard so far: smooth and never decreasing between seeks.
// Past the end of the music it runs on in real time through silence, so a
// track that ends with the music or after it still reaches its end. Without
// music, the wall-clock time since startMusic (plus the position given to
// seekMusic).
float musicPosition();
// Fills entries 0 to 255 of the global spectrum with the magnitudes of what
// is heard now (see SpectrumAnalyzer for the scale; zeros past the end of
// the music); 256 to 511 stay 0.
void updateAudio();
// The global 512-entry spectrum table.
float* spectrum();
void shutdownAudio();
// The audio driver and device in use, or why there is none.
std::string outputDescription();

// For rendering off-line at exact frame times: from this call on the clock
// is `seconds` (playback is silenced), and updateAudio analyses the whole
// decoded music at that time. The music is decoded on the first call.
void setMusicClock(double seconds);
// The chosen music fully decoded (empty without music).
PcmBuffer decodeChosenMusic();

} // namespace Audio
