#pragma once
// The component's one player: a decoder for the open file, an output on the sound server's
// default device and a playback thread that feeds the one from the other.
//
// Locking: one mutex guards all fields and the decoder. The output belongs to whichever thread
// holds the mutex while the playback thread is idle (`inOutput_` false); the playback thread
// uses it without the mutex only while it is playing and has set `inOutput_`, so a controlling
// call first changes the state and then waits for the playback thread to leave the output.

#include <mpg123.h>
#include <out123.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "vbmp3_api.h"

namespace vbmp3 {

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  bool Open(const std::string& path, void* info);
  // Opens the file that follows the open one in the same output stream, with no pause between
  // them; an empty path forgets it. False when nothing is open or the file cannot follow
  // (not MPEG audio, or another sample rate).
  bool OpenNext(const std::string& path, void* info);
  void Close();
  bool Reload();
  int32_t State();

  bool Play();
  bool Stop();
  bool Pause();
  bool Restart();

  // The samples heard so far: those handed to the output less what it still holds.
  int32_t PlaySamples();
  int32_t TotalSamples();
  bool SetPlaySamples(int64_t samples);
  // Samples per MPEG frame and per second of the open file; 0 when closed.
  int32_t FrameSamples();
  int32_t SampleRate();

  void SetVolume(int32_t left, int32_t right);
  void GetVolume(int32_t& left, int32_t& right);
  // The gain after the volume, in ten-thousandths (10000 for none).
  void SetGain(int32_t tenThousandths);

  void SetCallback(Vbmp3Callback callback);
  void EnableCallback(bool enabled);

  bool SetFadeIn(int32_t milliseconds);
  bool SetFadeOut(int32_t milliseconds);
  bool FadeOut();

  // True on the playback thread (it must not free the player it runs in).
  bool OnPlaybackThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  using Lock = std::unique_lock<std::mutex>;

  // One opened file: its decoder and what it is.
  struct Decoder {
    mpg123_handle* handle = nullptr;
    std::string path;
    long rate = 0;
    int channels = 0;
    int32_t frameSamples = 0;
    int64_t total = 0;
  };
  // Opens a decoder for the file; false when it is not MPEG audio the component plays.
  static bool OpenDecoder(const std::string& path, Decoder& decoder);
  static void FillInfo(const Decoder& decoder, void* info);
  void ForgetNext();
  // The output goes on with the next file: its decoder becomes the open one, while what the
  // output still holds of the finished file sounds first.
  void GoOnWithNext();
  // The finished file's tail has been heard: the next file is the open one for the caller too.
  void ReportJunction(Lock& lock);
  // Before the junction is heard: the finished file is the open one again, the next one
  // waits for its turn at its start.
  void TakeBackJunction();

  void Run();
  void WaitIdle(Lock& lock);
  bool OpenLocked(Lock& lock, const std::string& path, void* info);
  void CloseLocked(Lock& lock);
  bool StartLocked(Lock& lock);
  void StopLocked(Lock& lock);
  void StopOutput();
  void Rewind();
  int64_t HeardLocked() const;
  // Scales the block by the volume and the fade; true when a fade-out has reached silence.
  bool ApplyGain(int16_t* samples, size_t frames);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool quit_ = false;
  bool inOutput_ = false;

  mpg123_handle* decoder_ = nullptr;
  out123_handle* output_ = nullptr;
  bool outputOpen_ = false;
  bool outputStarted_ = false;
  bool dropPending_ = false;

  int32_t state_ = VBMP3_STATE_CLOSED;
  bool atEnd_ = false;
  std::string path_;
  long rate_ = 0;
  int32_t frameSamples_ = 0;
  int64_t total_ = 0;
  // Samples handed to the output. What has been heard trails them by what the output holds.
  int64_t position_ = 0;
  // Where the output began to sound since the last start, resume or seek, and when: from there
  // on it plays in real time, so what has been heard is known from the clock (never more than
  // what was handed over). Not anchored while nothing was handed over yet.
  bool anchored_ = false;
  int64_t anchorPosition_ = 0;
  std::chrono::steady_clock::time_point anchorTime_;
  // Bumped by every stop and seek: a block decoded before it is not counted as played.
  uint64_t generation_ = 0;

  int32_t volumeLeft_ = 99;
  int32_t volumeRight_ = 99;
  double gain_ = 1.0;
  int32_t fadeInMs_ = 0;
  int32_t fadeOutMs_ = 0;
  double fade_ = 1.0;
  double fadeStep_ = 0.0;  // per sample; negative while fading out
  bool fadingOut_ = false;

  Vbmp3Callback callback_ = nullptr;
  bool callbackEnabled_ = true;

  // The file that follows the open one; empty when none.
  Decoder next_;
  // From the moment the output goes on with the next file until its first sample is heard:
  // the finished file, whose tail the output still plays. The positions of the open (next)
  // file are negative until then.
  Decoder finished_;
  bool junctionPending_ = false;
};

}  // namespace vbmp3
