// Sound effects: PCM to WAV, loading, the built-ins, and what is heard. The heard tests run
// the mixer on the media library's "disk" driver, which writes the mixed output (signed
// 16-bit stereo at 44100 Hz) to a file, and read that file back.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "builtins.h"
#include "pcm2wav.h"
#include "resource_fixtures.h"
#include "resource_game.h"
#include "run.h"
#include "sound.h"

using namespace fixtures;

namespace {

constexpr int rate = 44100;

// A headerless PCM sound of `n` samples, all of value `v` (128 is silence).
Bytes pcm(size_t n, uint8_t v = 0xC0) { return Bytes(n, v); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (at most `limit_ms`) until no channel plays.
bool wait_silent(int limit_ms = 5000) {
    for (int t = 0; t < limit_ms; t += 5) {
        if (Mix_Playing(-1) == 0) return true;
        sleep_ms(5);
    }
    return false;
}

// Makes a fixture with sox; fails the test when sox fails.
void sox(const std::string& args) {
    const zortest::RunResult r = zortest::run_shell("sox " + args);
    ASSERT_EQ(r.status, 0) << r.out;
}

// A run-time with the mixer open: on the silent driver, or on the disk driver recording
// into a file of the scratch folder.
class Mixer {
  public:
    explicit Mixer(bool record = false) {
        if (record) {
            path_ = game.dir.file("out.raw");
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "2", 1);  // a few times faster than real time
        } else {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        testing::internal::CaptureStdout();
        InitSound();
        testing::internal::GetCapturedStdout();
    }
    ~Mixer() { CloseSound(); }

    int32_t load(const std::string& name, const Bytes& bytes, int loop) {
        write_file(name, bytes);
        int32_t a[2] = {game.text(name), loop};
        testing::internal::CaptureStdout();
        load_pcm(a);
        testing::internal::GetCapturedStdout();
        return a[0];
    }
    static int32_t call(void (*routine)(int32_t*), std::vector<int32_t> args) {
        routine(args.data());
        return args[0];
    }

    // Bytes recorded so far.
    long recorded() const {
        std::error_code ec;
        const auto n = std::filesystem::file_size(path_, ec);
        return ec ? 0 : long(n);
    }
    // Waits (at most 20 s) until `frames` more frames have been recorded.
    bool wait_frames(long frames) const {
        const long until = recorded() + 4 * frames;
        for (int t = 0; t < 20000; t += 5) {
            if (recorded() >= until) return true;
            sleep_ms(5);
        }
        return false;
    }

    // Closes the mixer and returns the recorded output, left and right values interleaved.
    std::vector<int16_t> recording() {
        CloseSound();
        const Bytes b = read_file(path_);
        std::vector<int16_t> v(b.size() / 2);
        for (size_t i = 0; i < v.size(); i++)
            v[i] = int16_t(b[2 * i] | b[2 * i + 1] << 8);
        return v;
    }

    ResourceGame game;

  private:
    std::string path_;
};

// The frames of a recording from its first to its last non-zero value.
struct Heard {
    long first = -1, last = -1;  // frame numbers; -1 when all is silent
    int peak_left = 0, peak_right = 0;
    long zeros_inside = 0;  // values of 0 (either side) between the first and the last
    long frames() const { return first < 0 ? 0 : last - first + 1; }
};
Heard listen(const std::vector<int16_t>& v) {
    Heard h;
    const long n = long(v.size() / 2);
    for (long f = 0; f < n; f++) {
        const int l = v[2 * f], r = v[2 * f + 1];
        if (l || r) {
            if (h.first < 0) h.first = f;
            h.last = f;
        }
        h.peak_left = std::max(h.peak_left, std::abs(l));
        h.peak_right = std::max(h.peak_right, std::abs(r));
    }
    for (long f = h.first; f >= 0 && f <= h.last; f++)
        h.zeros_inside += (v[2 * f] == 0) + (v[2 * f + 1] == 0);
    return h;
}

// ---------------------------------------------------------------------------------------
// PCM to WAV
// ---------------------------------------------------------------------------------------

TEST(Pcm2Wav, OneSecondOfPcmReadsBackAsAWavFile) {
    TempDir dir;
    Bytes data(11025);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 7);
    FILE* in = fmemopen(data.data(), data.size(), "rb");
    FILE* out = std::fopen("one.wav", "wb");
    ASSERT_TRUE(in && out);
    EXPECT_EQ(pcm2wav(in, long(data.size()), out, long(data.size()) + 255), 0);
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(read_file("one.wav").size(), 44u + 11025u);
    write_file("one.pcm", data);
    // An independent reader: Python's wave module.
    const zortest::RunResult r = zortest::run_shell(
        "python3 -c \"import wave; w = wave.open('one.wav'); "
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), "
        "w.readframes(99999) == open('one.pcm', 'rb').read())\"");
    EXPECT_EQ(r.out, "1 1 11025 11025 True\n");
    const zortest::RunResult s = zortest::run_shell("sox --i -D one.wav");
    EXPECT_EQ(s.out, "1.000000\n");
}

TEST(Pcm2Wav, ResultCodes) {
    struct Case {
        const char* name;
        Bytes input;
        long in_len, out_len;
        int result;
        size_t written;
    };
    Bytes riff = pcm(40, 0);
    std::memcpy(riff.data(), "RIFF\0\0\0\0WAVE", 12);
    const Case cases[] = {
        {"converted", pcm(100), 100, 355, 0, 144},
        {"empty", {}, 0, 44, 0, 44},
        {"already WAV", riff, 40, 295, 1, 0},
        {"RIFF without WAVE is PCM", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, 12,
         56, 0, 56},
        {"input shorter than said", pcm(10), 20, 275, 3, 0},
        {"output too small", pcm(100), 100, 143, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in_buf = c.input;
        in_buf.resize(in_buf.size() + 1);  // fmemopen needs a buffer even for no bytes
        Bytes out_buf(size_t(c.out_len) + 1, 0xEE);
        FILE* in = fmemopen(in_buf.data(), c.input.size(), "rb");
        FILE* out = fmemopen(out_buf.data(), out_buf.size(), "wb");
        ASSERT_TRUE(in && out);
        testing::internal::CaptureStdout();
        EXPECT_EQ(pcm2wav(in, c.in_len, out, c.out_len), c.result);
        testing::internal::GetCapturedStdout();
        const long written = std::ftell(out);
        std::fclose(in);
        std::fclose(out);
        EXPECT_EQ(size_t(written), c.written);
        if (c.result == 0) {
            EXPECT_EQ(std::string(out_buf.begin(), out_buf.begin() + 4), "RIFF");
            EXPECT_EQ(out_buf[4] | out_buf[5] << 8, int(c.input.size()) + 36);
            EXPECT_EQ(out_buf[40] | out_buf[41] << 8, int(c.input.size()));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------

TEST(LoadPcm, LoadsPcmWavAndOggAndRefusesWhatItCannotRead) {
    Mixer mixer;
    sox("-n -r 22050 -c 1 -b 16 tone.wav synth 0.5 sine 440");
    sox("-n -r 44100 -c 2 tone.ogg synth 0.5 sine 440");
    Bytes riff_junk = pcm(300, 0x41);
    std::memcpy(riff_junk.data(), "RIFF\x10\0\0\0WAVEjunk", 16);
    // A WAV whose samples run 100 bytes short of its header: the copy with room to spare
    // reads them as silence. One whose format block claims 3 GB is refused.
    Bytes cut = read_file("tone.wav");
    cut.resize(cut.size() - 100);
    Bytes huge(cut.begin(), cut.begin() + 64);
    put32(huge, 16, int32_t(0xB3010000u));
    // Rates and channel counts the media library's converter cannot take (its table of
    // steps overflows onto the stack): refused before any decoder sees them.
    sox("-n -r 8000 -c 1 -b 16 low.wav synth 0.5 sine 440");
    auto patched = [](Bytes b, size_t at, int32_t v) {
        put32(b, at, v);
        return b;
    };
    const Bytes wav = read_file("tone.wav"), ogg = read_file("tone.ogg");
    const size_t ogg_rate = 27 + size_t(ogg[26]) + 12;  // in the identification header
    Bytes six_channels = wav;
    six_channels[22] = 6;
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
        long seconds_x1000;  // length of the decoded sound, in ms (-1: not checked)
    };
    const Case cases[] = {
        {"11025 bytes of PCM", pcm(11025), true, 1000},
        {"one byte of PCM", pcm(1), true, -1},
        {"WAV made by sox", read_file("tone.wav"), true, 500},
        {"OGG made by sox", read_file("tone.ogg"), true, 500},
        {"RIFF WAVE with junk after it", riff_junk, false, 0},
        {"WAV cut short", cut, true, 500},
        {"WAV claiming a 3 GB block", huge, false, 0},
        {"WAV at 8000 Hz", read_file("low.wav"), true, -1},
        {"WAV at 1 Hz", patched(wav, 24, 1), false, 0},
        {"WAV at 10 MHz", patched(wav, 24, 10000000), false, 0},
        {"WAV with six channels", six_channels, false, 0},
        {"OGG at 1 Hz: not decoded, taken as headerless PCM", patched(ogg, ogg_rate, 1), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t code = mixer.load("s.snd", c.file, 0);
        if (!c.loads) {
            EXPECT_EQ(code, -1);
            continue;
        }
        ASSERT_GE(code, 0);
        ASSERT_EQ(sonido[code].smp, 1);
        const long ms = long(sonido[code].sound->alen / 4) * 1000 / rate;
        if (c.seconds_x1000 >= 0) { EXPECT_NEAR(ms, c.seconds_x1000, 2); }
        Mixer::call(unload_pcm, {code});
        EXPECT_EQ(sonido[code].smp, 0);
    }
}

TEST(LoadPcm, MissingFileIsError128) {
    Mixer mixer;
    const int err = ResourceGame::error_of([&] {
        Mixer::call(load_pcm, {mixer.game.text("none.pcm"), 0});
    });
    EXPECT_EQ(err, 128);
}

TEST(LoadPcm, TableHolds128SoundsAndFreesCodesForReuse) {
    Mixer mixer;
    for (int k = 0; k < 128; k++)
        ASSERT_EQ(mixer.load("s.pcm", pcm(8), k), k);
    EXPECT_EQ(mixer.load("s.pcm", pcm(8), 0), -1);
    EXPECT_EQ(sonido[127].loop, 127);
    EXPECT_EQ(Mixer::call(unload_pcm, {40}), 40);
    EXPECT_EQ(mixer.load("s.pcm", pcm(8), 257), 40);
    EXPECT_EQ(sonido[40].loop, 1);  // the low 8 bits of the loop argument
}

// ---------------------------------------------------------------------------------------
// The built-ins on the silent driver: channel table and mixer state
// ---------------------------------------------------------------------------------------

TEST(SoundBuiltins, PlayChangeStopAndOutOfRangeArguments) {
    Mixer mixer;
    const int32_t code = mixer.load("s.pcm", pcm(11025 * 4), 1);
    ASSERT_EQ(code, 0);

    // Speed 0 plays nothing and answers the sound code.
    EXPECT_EQ(Mixer::call(_sound, {code, 100, 0}), code);
    EXPECT_EQ(Mix_Playing(-1), 0);

    const int32_t c = Mixer::call(_sound, {code, 128, 256});
    ASSERT_GE(c, 0);
    EXPECT_EQ(Mix_Playing(c), 1);
    EXPECT_EQ(Mix_Volume(c, -1), 64);
    EXPECT_EQ(channels[c].freq, 256);
    EXPECT_EQ(channels[c].vol, 128);
    EXPECT_EQ(channels[c].num, code);
    EXPECT_EQ(channels[c].con, c);

    EXPECT_EQ(Mixer::call(change_sound, {c, -5, 3}), c);
    EXPECT_EQ(Mix_Volume(c, -1), 0);
    EXPECT_EQ(channels[c].freq, 16);
    Mixer::call(change_sound, {c, 1000, 300});
    EXPECT_EQ(Mix_Volume(c, -1), 128);  // the mixer's maximum
    EXPECT_EQ(channels[c].freq, 300);

    // Codes and channels outside the tables are ignored and answered with themselves.
    const t_channel before = channels[c];
    for (int32_t bad : {-1, 128, 99, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Mixer::call(_sound, {bad, 128, 256}), -1);
        EXPECT_EQ(Mixer::call(unload_pcm, {bad}), bad);
        EXPECT_EQ(Mixer::call(stop_sound, {bad}), bad);
        EXPECT_EQ(Mixer::call(change_sound, {bad, 10, 10}), bad);
    }
    EXPECT_EQ(std::memcmp(&channels[c], &before, sizeof before), 0);
    EXPECT_EQ(Mix_Playing(c), 1);

    EXPECT_EQ(Mixer::call(stop_sound, {c}), c);
    EXPECT_EQ(Mix_Playing(c), 0);
    EXPECT_EQ(Mixer::call(reset_sound, {7}), 0);
}

TEST(SoundBuiltins, UnloadHaltsTheChannelsPlayingTheSound) {
    Mixer mixer;
    const int32_t a = mixer.load("a.pcm", pcm(11025), 1);
    const int32_t b = mixer.load("b.pcm", pcm(11025), 1);
    const int32_t ca1 = Mixer::call(_sound, {a, 100, 256});
    const int32_t ca2 = Mixer::call(_sound, {a, 100, 200});
    const int32_t cb = Mixer::call(_sound, {b, 100, 256});
    ASSERT_TRUE(ca1 >= 0 && ca2 >= 0 && cb >= 0);
    sleep_ms(60);  // let the mixer's thread run the effect
    Mixer::call(unload_pcm, {a});
    EXPECT_EQ(Mix_Playing(ca1), 0);
    EXPECT_EQ(Mix_Playing(ca2), 0);
    EXPECT_EQ(Mix_Playing(cb), 1);
    EXPECT_EQ(Mixer::call(_sound, {a, 100, 256}), -1);
    sleep_ms(60);
}

TEST(SoundBuiltins, NoFreeChannelAnswersMinusOne) {
    Mixer mixer;
    const int32_t code = mixer.load("s.pcm", pcm(11025), 1);
    const int n = Mix_AllocateChannels(-1);
    for (int k = 0; k < n; k++)
        ASSERT_EQ(Mixer::call(_sound, {code, 50, 256}), k);
    const t_channel last = channels[n - 1];
    EXPECT_EQ(Mixer::call(_sound, {code, 90, 512}), -1);
    EXPECT_EQ(std::memcmp(&channels[n - 1], &last, sizeof last), 0);
}

TEST(SoundBuiltins, SetVolumeClampsTheSetupRecord) {
    ResourceGame game;
    struct Case {
        int32_t in, out;
    };
    const Case cases[] = {{20, 15}, {15, 15}, {7, 7}, {0, 0}, {-3, 0}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        _setup* s = reinterpret_cast<_setup*>(&mem[setup_addr]);
        s->card = 99;
        s->master = s->sound_fx = s->cd_audio = c.in;
        EXPECT_EQ(Mixer::call(set_volume, {123}), 0);
        EXPECT_EQ(s->master, c.out);
        EXPECT_EQ(s->sound_fx, c.out);
        EXPECT_EQ(s->cd_audio, c.out);
        EXPECT_EQ(s->card, 99);
    }
}

TEST(SoundBuiltins, WithoutADeviceTheGameRunsSilent) {
    ResourceGame game;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStdout();
    InitSound();
    testing::internal::GetCapturedStdout();
    write_file("s.pcm", pcm(11025));
    const int32_t code = Mixer::call(load_pcm, {game.text("s.pcm"), 0});
    EXPECT_EQ(code, 0);
    const int32_t c = Mixer::call(_sound, {code, 128, 256});
    EXPECT_GE(c, 0);
    EXPECT_EQ(Mixer::call(stop_sound, {c}), c);
    CloseSound();
}

// ---------------------------------------------------------------------------------------
// What is heard (disk driver)
// ---------------------------------------------------------------------------------------

TEST(SoundHeard, SpeedAndVolumeSetLengthAndLoudness) {
    struct Case {
        int volume, speed;
        long frames;  // frames heard: 0.25 s of sound at the speed
        int peak;     // 0xC0 is +16384, scaled by the mixer volume volume / 2 of 128
    };
    const Case cases[] = {
        {128, 256, 11025, 8192}, {256, 512, 5513, 16384},  {64, 1024, 2757, 4096},
        {128, 2000, 2757, 8192}, {300, 128, 22050, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " speed " << c.speed);
        Mixer mixer(true);
        const int32_t code = mixer.load("s.pcm", pcm(2756), 0);
        ASSERT_GE(Mixer::call(_sound, {code, c.volume, c.speed}), 0);
        ASSERT_TRUE(wait_silent());
        const Heard h = listen(mixer.recording());
        EXPECT_NEAR(h.frames(), c.frames, 8);
        EXPECT_EQ(h.peak_left, c.peak);
        EXPECT_EQ(h.peak_right, c.peak);
        EXPECT_EQ(h.zeros_inside, 0);
    }
}

TEST(SoundHeard, LoopingSoundRepeatsWithoutAGapUntilStopped) {
    // 1000 samples: 4000 output frames, so the repeats fall inside the mixer's buffers.
    for (int speed : {256, 384}) {
        SCOPED_TRACE(speed);
        Mixer mixer(true);
        const int32_t code = mixer.load("s.pcm", pcm(1000), 1);
        const int32_t c = Mixer::call(_sound, {code, 128, speed});
        ASSERT_GE(c, 0);
        ASSERT_TRUE(mixer.wait_frames(8 * 4000 * 256 / speed));
        EXPECT_EQ(Mix_Playing(c), 1);
        Mixer::call(stop_sound, {c});
        EXPECT_EQ(Mix_Playing(c), 0);
        ASSERT_TRUE(mixer.wait_frames(4 * 1024));
        const std::vector<int16_t> v = mixer.recording();
        const Heard h = listen(v);
        EXPECT_GT(h.frames(), 5 * 4000 * 256 / speed);  // repeated several times
        EXPECT_EQ(h.zeros_inside, 0);
        // Silent after the stop: more than a buffer of zeros ends the recording.
        EXPECT_GT(long(v.size() / 2) - 1 - h.last, 1024);
    }
}

TEST(SoundHeard, OnceOnlySoundsHaltAtTheirEnd) {
    for (int loop : {0, 2}) {
        SCOPED_TRACE(loop);
        Mixer mixer(true);
        const int32_t code = mixer.load("s.pcm", pcm(1000), loop);
        const int32_t c = Mixer::call(_sound, {code, 128, 256});
        ASSERT_TRUE(wait_silent());
        EXPECT_EQ(Mix_Playing(c), 0);
        EXPECT_NEAR(listen(mixer.recording()).frames(), 4000, 8);
    }
}

TEST(SoundHeard, StereoSoundKeepsItsChannelsAtAnySpeed) {
    // Left: a tone; right: silence.
    for (int speed : {256, 384, 512}) {
        SCOPED_TRACE(speed);
        Mixer mixer(true);
        sox("-D -n -r 44100 -c 2 -b 16 st.wav synth 0.3 sine 300 remix 1 0");
        const int32_t code = mixer.load("st.wav", read_file("st.wav"), 0);
        ASSERT_GE(Mixer::call(_sound, {code, 256, speed}), 0);
        ASSERT_TRUE(wait_silent());
        const Heard h = listen(mixer.recording());
        EXPECT_GT(h.peak_left, 20000);
        EXPECT_EQ(h.peak_right, 0);
        EXPECT_NEAR(h.frames(), 0.3 * rate * 256 / speed, 200);
    }
}

TEST(SoundHeard, ChangeSoundTakesEffectWhilePlaying) {
    Mixer mixer(true);
    const int32_t code = mixer.load("s.pcm", pcm(11025), 0);
    const int32_t c = Mixer::call(_sound, {code, 128, 256});
    sleep_ms(50);
    Mixer::call(change_sound, {c, 256, 1024});
    ASSERT_TRUE(wait_silent());
    const Heard h = listen(mixer.recording());
    // Louder after the change, and over well before a second at normal speed.
    EXPECT_EQ(h.peak_left, 16384);
    EXPECT_LT(h.frames(), rate * 3 / 4);
}

}  // namespace
