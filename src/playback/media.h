#pragma once
// One file open in the GStreamer backend: a pipeline of its own that decodes the file with
// whatever plugins are installed and plays it on the backend's output device:
//   filesrc ! decodebin ! concat ! audioconvert ! audioresample ! volume ! <the device's sink>
// A file queued to follow (QueueNext) gets a second filesrc ! decodebin into the concat, which
// goes on with it when the first reaches its end, so the sink never drains between the two.
// Every call is made on the user-interface thread. The pipeline's end of stream and errors
// become pending events of the media; each one is announced to the backend's owner with a
// posted AppMessage::MediaEvents whose payload is the media.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "playback/backends.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;
typedef struct _GstObject GstObject;

class CDShow;

namespace playback {

// The volume in hundredths of a decibel for the program's 0 to 10000 scale: 1000 × log2(v ÷
// 10000) truncated toward zero and limited to −10000 to 0; −10000 for 0 and less.
int HundredthsOfDecibel(int volume);
// The linear gain of the volume element for hundredths of a decibel: 10^(dB ÷ 20); −10000 (and
// less) is silence, 0.
double LinearGain(int hundredthsOfDecibel);

}  // namespace playback

class CMedia : public IMedia {
 public:
  // `serial` identifies the media in the backend's notifications; it is never reused.
  CMedia(CDShow* backend, const QString& fileName, const QString& alias, std::uint64_t serial);
  ~CMedia() override;
  CMedia(const CMedia&) = delete;
  CMedia& operator=(const CMedia&) = delete;

  // Builds the pipeline on the backend's device and waits (bounded) until it has prerolled at
  // position 0 with the media's volume. When no output has the device's name any more (it was
  // unplugged), the pipeline plays on the sound server's default output instead (OnDefaultOutput).
  // False when the file cannot be decoded, there is no output at all (NoRenderer) or the
  // preroll does not finish in time; the media is then not ready.
  bool BuildGraph();

  bool Play() override;
  bool Stop() override;
  bool Pause() override;
  bool SetVolume(int volume) override;
  // Multiplies the volume element's gain, after the volume curve.
  bool SetReplayGain(double factor) override;
  bool SetBalance(int balance) override;
  bool SetPosition(double seconds) override;
  bool GetPosition(double& seconds) override;
  double Length() const override { return length_; }
  QString FileName() const override { return fileName_; }
  bool SwitchRenderer() override;
  bool NextEvent(bool& complete) override;
  bool QueueNext(const QString& path) override;
  QString QueuedNext() const override { return nextFile_; }
  bool TakeMovedOn() override;

  // Drops the media's pending events.
  bool DrainMessages();

  QString Alias() const { return alias_; }
  bool Ready() const { return ready_; }
  // The last build found no output to play on (the device name is "なし", or neither the
  // device nor the default output is there).
  bool NoRenderer() const { return noRenderer_; }
  // The last build found no output of the backend's device name and plays on the default one.
  bool OnDefaultOutput() const override { return onDefaultOutput_; }
  bool IsPlaying() const { return playing_; }
  // The stream has played to its end (until the next seek or stop).
  bool Ended() const { return ended_.load(); }
  // The pipeline reported an error since it was built (for instance, its device went away).
  bool Failed() const { return failed_.load(); }
  // The linear gain now on the volume element; 0 when there is no pipeline.
  double OutputGain() const;
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  std::uint64_t Serial() const { return serial_; }

 private:
  friend struct MediaProbes;
  // gst_element_set_state on the pipeline; the state and result are GstState and
  // GstStateChangeReturn.
  int SetPipelineState(int state);
  static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);
  static void OnPadAdded(GstElement* decoder, GstPad* pad, void* self);
  static void OnNoMorePads(GstElement* decoder, void* self);
  static void OnActivePad(GstElement* concat, void* property, void* self);
  // The source and decoder of one file and the concat's pad they feed.
  struct Branch {
    GstElement* source = nullptr;
    GstElement* decoder = nullptr;
    GstPad* pad = nullptr;  // requested from the concat; owned here
  };
  // Makes a branch for `file` in the pipeline (not yet started); false when it cannot.
  bool AddBranch(const QString& file, Branch& branch, bool main);
  // Takes the branch out of the pipeline. Its decoder may be waiting in the concat's pad for
  // its turn; that wait is broken first.
  void RemoveBranch(Branch& branch);
  // Forgets the file queued to follow. False when the concat has already gone on with it, or
  // is about to. `standing`: the pipeline stands in READY or NULL, nothing flows.
  bool DropNext(bool standing);
  // Makes the queued file the open one once it is heard: the finished file's branch goes.
  void AdoptNext();
  // Cancels the junction's clock wait, if any.
  void CancelJunction();
  // On a streaming thread: the concat has gone on with the queued file; the junction is heard
  // once the sink's clock reaches the running time where it begins.
  void ScheduleJunction(std::int64_t runningTime);
  void HandleBusMessage(GstMessage* message);
  // Whether a bus message's source belongs to the queued file's branch.
  bool FromQueued(GstObject* source) const;
  void PushEvent(bool complete);
  void Teardown();
  // Waits until a pending state change or seek has finished; false on error or time-out.
  bool WaitSettled(int timeoutMs);
  bool Seek(double seconds);
  // Sets the pipeline running and waits until it runs.
  bool RunAndSettle();
  // Whether the running stream is seen to move on from `start` (nanoseconds), and no faster
  // than the time since it was set running at `ranAt`.
  bool Moves(std::int64_t start, std::chrono::steady_clock::time_point ranAt);
  // A flushing seek of the standing pipeline, awaited.
  bool SeekPaused(std::int64_t nanoseconds);
  // Opens a new sink stream and prerolls at the start.
  bool Reprepare();
  // The pipeline's position; false when even a settled pipeline does not know it.
  bool QueryPosition(std::int64_t& nanoseconds);
  double ClampToLength(double seconds) const;
  void ApplyGain(double gain);
  // The gain for the volume asked for, on the 0 to 10000 scale.
  static double GainFor(int volume);
  // That gain with the file's ReplayGain factor.
  double OutputGainFor(int volume) const { return GainFor(volume) * replayGain_; }
  static double StartReplayGainOf(const CDShow* backend);
  // Prerolls again where the stream stands, so that what it holds was made at the gain now set.
  bool PrerollAtGain();

  CDShow* backend_;
  QString fileName_;
  QString alias_;
  std::uint64_t serial_;
  int index_ = -1;

  GstElement* pipeline_ = nullptr;
  GstElement* concat_ = nullptr;  // where the decoders' audio pads are linked
  GstElement* convert_ = nullptr;
  Branch branch_;  // the open file
  Branch next_;    // the file queued to follow; empty when none
  QString nextFile_;
  // The junction's clock wait holds this; Teardown clears the media in it under its lock, so a
  // wait that fires late finds no media.
  struct Guard {
    std::mutex mutex;
    CMedia* media = nullptr;
  };
  std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
  std::uint64_t junctionGeneration_ = 0;  // guarded by guard_->mutex; bumped by every drop
  GstElement* volume_ = nullptr;
  GstElement* sink_ = nullptr;  // the audio renderer; owned by the pipeline

  bool ready_ = false;
  bool noRenderer_ = false;  // the last build found no output at all
  bool onDefaultOutput_ = false;  // the last build fell back on the default output
  // The gain the volume element had when the stream last prerolled: the audio the sink holds
  // before it first runs was made at it.
  double prerollGain_ = -1.0;
  bool streamRan_ = false;   // the sink's stream has run since it was opened
  // Where the running stream was paused (nanoseconds); −1 when it was not, or has been moved.
  std::int64_t pausedAt_ = -1;
  std::chrono::steady_clock::time_point preparedAt_;  // when the sink's stream was opened
  bool playing_ = false;
  int volume_setting_;
  // Taken from the backend as the media is made, like the volume (backend_ comes first).
  double replayGain_ = StartReplayGainOf(backend_);
  int balance_ = 0;
  double length_ = 0.0;
  double last_position_ = 0.0;

  // Written by the streaming threads through the bus handler.
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> announce_{false};  // events are queued and announced once the build is done
  std::atomic<bool> switched_{false};  // the concat has gone on with the queued file
  std::atomic<bool> movedOn_{false};   // ... and its first sample has been heard
  // The queued file's decoder, source and concat pad, as the streaming threads compare them.
  std::atomic<GstElement*> nextDecoder_{nullptr};
  std::atomic<GstElement*> nextSource_{nullptr};
  std::atomic<GstPad*> nextPad_{nullptr};
  std::mutex mutex_;
  std::condition_variable settled_;
  bool audio_linked_ = false;  // guarded by mutex_
  bool no_audio_ = false;      // guarded by mutex_
  bool async_done_ = false;    // guarded by mutex_
  bool error_ = false;         // guarded by mutex_
  std::deque<bool> events_;    // guarded by mutex_; true for the end of stream

  void* junctionWait_ = nullptr;  // guarded by mutex_; the GstClockID of the junction's wait
  bool nextLinked_ = false;       // guarded by mutex_; the queued decoder's audio is linked
  bool nextFailed_ = false;       // guarded by mutex_; the queued file reported an error
};
