// Sound effects: sounds loaded by code (0 to 127), played on the mixer's channels at a
// volume and a playback speed (256 = normal), changed and stopped while they play.
#pragma once

#include <cstdint>

struct Mix_Chunk;

constexpr int CHANNELS = 128;  // sound codes; also the most mixer channels the table follows

struct t_sonido {
    uint8_t smp;       // 1 = in use
    Mix_Chunk* sound;  // the decoded samples, owned by this record
    uint8_t loop;      // 1 = the sound repeats; any other value plays once
};

struct t_channel {
    int freq;  // playback speed, 256 = normal
    int vol;   // volume as the game gave it
    int con;   // the channel's own number
    int num;   // the sound code playing on it
    int pos;   // read position in the sound's samples, counted in 16-bit values
};

// Both tables are read by the mixer's thread (freqEffect); every write from the game side
// is made with the audio device locked.
extern t_sonido sonido[CHANNELS];
extern t_channel channels[CHANNELS];
extern int initted;

// Opens the mixer once: 44100 Hz, signed 16-bit, stereo, 1024-frame buffers. Without a
// usable audio device it opens the media library's silent driver instead, so that every
// built-in behaves the same, only unheard.
void InitSound();
// Nothing: the mixer stays open until the program ends.
void EndSound();
// Closes the mixer and forgets every sound (tests and benchmarks between runs).
void CloseSound();

// Decodes `length` bytes (anything the mixer reads, else headerless PCM) into the lowest
// free sound code; -1 when the table is full or nothing could be decoded.
int LoadSound(const uint8_t* data, int length, int loop);
// Halts the channels playing `code` and frees its samples; codes outside 0 to 127 or not
// loaded are ignored. Returns 1.
int UnloadSound(int code);
// Plays `code` on the first free channel; returns the channel, or -1 when `code` names no
// loaded sound or no channel is free (the channel table is then left alone).
int ZorPlaySound(int code, int volume, int speed);
// Halts `channel` if it plays; channels outside the mixer's are ignored.
void StopSound(int channel);
// Sets the speed and the mixer volume (volume / 2) of `channel`. Returns 1.
int ChangeSound(int channel, int volume, int speed);

// The mixer effect of every playback: writes the channel's buffer from its sound at its
// speed (nearest sample, whole frames).
void freqEffect(int chan, void* stream, int len, void* udata);
