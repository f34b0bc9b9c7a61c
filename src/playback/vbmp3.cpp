/*
 * Loads the vbmp3 component with dlopen, looks up its entry points by name into an array indexed
 * by Entry, and turns each backend operation into calls through those pointers. Load must succeed
 * before Init, and Init before playback, because every call goes through that table. The
 * component's events arrive on its playback thread at one static trampoline. The trampoline finds
 * the receiving object through an atomic global, raises movedOn_ and forwards the event to the
 * stored callback. started_ and halted_ decide whether Play starts afresh or resumes, while
 * queued_, nextInfo_ and movedOn_ carry a queued file until TakeMovedOn adopts it.
 */
#include "playback/vbmp3.h"

#include <dlfcn.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/app_events.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

// Indexed by Entry, so the names must stay in the enum's order; Load stores each looked-up pointer
// at its name's index.
constexpr const char* kEntryNames[CVBMP3::kEntryCount] = {"vbmp3_callback",
                                                          "vbmp3_startCallback",
                                                          "vbmp3_stopCallback",
                                                          "vbmp3_setStepPitch",
                                                          "vbmp3_getStepPitch",
                                                          "vbmp3_reload",
                                                          "vbmp3_setPitch",
                                                          "vbmp3_getPitch",
                                                          "vbmp3_init",
                                                          "vbmp3_free",
                                                          "vbmp3_open",
                                                          "vbmp3_openW",
                                                          "vbmp3_close",
                                                          "vbmp3_getState",
                                                          "vbmp3_play",
                                                          "vbmp3_stop",
                                                          "vbmp3_pause",
                                                          "vbmp3_restart",
                                                          "vbmp3_seek",
                                                          "vbmp3_getPlayFlames",
                                                          "vbmp3_setPlayFlames",
                                                          "vbmp3_getPlaySamples",
                                                          "vbmp3_getTotalSamples",
                                                          "vbmp3_setPlaySamples",
                                                          "vbmp3_setVolume",
                                                          "vbmp3_getVolume",
                                                          "vbmp3_setFadeIn",
                                                          "vbmp3_setFadeOut",
                                                          "vbmp3_fadeOut",
                                                          "vbmp3_openNextW"};

// What the program calls and so cannot do without. vbmp3_openW is missing here on purpose:
// without it the program opens through vbmp3_open.
constexpr CVBMP3::Entry kRequired[] = {
    CVBMP3::kCallback,       CVBMP3::kStartCallback,  CVBMP3::kStopCallback,
    CVBMP3::kInit,           CVBMP3::kOpen,           CVBMP3::kClose,
    CVBMP3::kPlay,           CVBMP3::kStop,           CVBMP3::kPause,
    CVBMP3::kRestart,        CVBMP3::kGetPlaySamples, CVBMP3::kGetTotalSamples,
    CVBMP3::kSetPlaySamples, CVBMP3::kSetVolume,      CVBMP3::kGetVolume};

// The component's events: the open file has played to its end; the component has gone on with
// the queued file.
constexpr int kEventEnd = 4;
constexpr int kEventNext = 5;

// The object whose callback receives the component's events. The component takes a plain
// function, so its events go through one trampoline.
std::atomic<CVBMP3*> g_receiver{nullptr};

}  // namespace

const char* CVBMP3::EntryName(Entry e) { return kEntryNames[e]; }

CVBMP3::~CVBMP3() {
  // Unloading the component ends its playback thread, so no event can come after this.
  if (module_) dlclose(module_);
  // The receiver is cleared only while it is still this object; if a later Init on another object
  // has taken it over, that object keeps its events.
  CVBMP3* self = this;
  g_receiver.compare_exchange_strong(self, nullptr);
}

bool CVBMP3::Load(const QString& libraryPath) {
  // A second Load on an object that already holds a module fails and leaves the first module in
  // place.
  if (module_ || !platform::FileExists(libraryPath)) return false;
  // RTLD_NOW resolves the library's references at load time, so a broken library fails here rather
  // than on a later call; RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
  void* module = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  std::array<void*, kEntryCount> entries{};
  for (int i = 0; i < kEntryCount; ++i) entries[i] = dlsym(module, kEntryNames[i]);
  for (Entry e : kRequired) {
    if (!entries[e]) {
      dlclose(module);
      return false;
    }
  }
  // The object's fields change only once every required entry is present, so a failed Load leaves
  // it unloaded.
  module_ = module;
  entries_ = entries;
  // Optional: a component without it plays every file at the volume alone.
  setGain_ = reinterpret_cast<Fn1>(dlsym(module, "vbmp3_setGain"));
  return true;
}

int32_t CVBMP3::Trampoline(int32_t code, int32_t param) {
  CVBMP3* receiver = g_receiver.load();
  // The flag is raised before the callback runs, so a message the callback posts already finds it
  // set when TakeMovedOn runs on the user-interface thread.
  if (receiver && code == kEventNext) receiver->movedOn_ = true;
  if (receiver && receiver->callback_) receiver->callback_(code, param);
  return 0;
}

bool CVBMP3::Init(Callback callback) {
  if (!module_) return false;
  callback_ = std::move(callback);
  // The receiver is published before the trampoline is registered, so an event that arrives at
  // once already finds this object.
  g_receiver.store(this);
  Call(kInit);
  using CallbackFn = int32_t (*)(int32_t(*)(int32_t, int32_t));
  Fn<CallbackFn>(kCallback)(&CVBMP3::Trampoline);
  return true;
}

CVBMP3::Callback CVBMP3::PostMp3Ended(QObject* receiver) {
  return [receiver](int code, int) {
    if (code == kEventEnd || code == kEventNext)
      platform::PostAppMessage(receiver, platform::AppMessage::Mp3Ended);
  };
}

bool CVBMP3::Open(const QString& path) {
  if (!module_ || !platform::FileExists(path)) return false;
  // The open file and any queued file are stopped and closed first; the information block is
  // zeroed so that a failed open leaves no old sample rate behind.
  Stop();
  Close();
  info_.fill(0);
  int32_t opened = 0;
  // Without vbmp3_openW the path goes through code page 932; with it the UTF-16 text goes to the
  // component directly.
  if (!entries_[kOpenW]) {
    // The file must be reachable through the code page: a name with characters it cannot hold
    // comes back changed and names no file.
    QByteArray ansi = platform::Utf16ToCp932(path);
    if (!platform::FileExists(platform::Cp932ToUtf16(ansi))) return false;
    using OpenFn = int32_t (*)(const char*, void*);
    opened = Fn<OpenFn>(kOpen)(ansi.constData(), info_.data());
  } else {
    if (!platform::FileExists(path)) return false;
    using OpenWFn = int32_t (*)(const char16_t*, void*);
    opened = Fn<OpenWFn>(kOpenW)(reinterpret_cast<const char16_t*>(path.utf16()), info_.data());
  }
  if (opened == 0) return false;
  queued_.clear();
  movedOn_ = false;
  totalSamples_ = Call(kGetTotalSamples);
  fileName_ = path;
  // started_ false with halted_ true makes the next Play go through vbmp3_startCallback and
  // vbmp3_play rather than vbmp3_restart.
  started_ = false;
  halted_ = true;
  return true;
}

double CVBMP3::SamplesPerSecond() const {
  if (fileName_.isEmpty()) return 0.0;
  // The information block begins with the sample rate, a 32-bit integer in the machine's order.
  std::int32_t rate = 0;
  // memcpy reads the rate without assuming the block is aligned for a 32-bit integer; a zero or
  // negative rate, as in a zeroed block, gives 0.
  std::memcpy(&rate, info_.data(), sizeof rate);
  return rate > 0 ? rate : 0.0;
}

bool CVBMP3::QueueNext(const QString& path) {
  if (!module_ || !entries_[kOpenNextW] || fileName_.isEmpty()) return false;
  using OpenNextFn = int32_t (*)(const char16_t*, void*);
  nextInfo_.fill(0);
  // An empty path passes a null pointer to the component; queued_ keeps the path only when the
  // component accepts it, and is cleared otherwise.
  const bool taken = Fn<OpenNextFn>(kOpenNextW)(
                         path.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(path.utf16()),
                         nextInfo_.data()) != 0;
  queued_ = taken ? path : QString();
  return taken;
}

bool CVBMP3::TakeMovedOn() {
  // exchange clears the flag in every case, so each move is taken at most once; a move with
  // nothing queued is dropped and gives false.
  if (!movedOn_.exchange(false) || queued_.isEmpty()) return false;
  fileName_ = queued_;
  queued_.clear();
  // The queued file's block becomes the current one, so SamplesPerSecond and TotalSamples describe
  // the file now playing.
  info_ = nextInfo_;
  totalSamples_ = Call(kGetTotalSamples);
  storedPosition_ = 0;
  return true;
}

bool CVBMP3::Close() {
  if (!module_) return false;
  Stop();
  // Leaves the component at 99 on both channels; volume_ is unchanged, so the chosen volume
  // reaches the component again only through the next SetVolume.
  Fn<Fn2>(kSetVolume)(99, 99);
  Call(kClose);
  fileName_.clear();
  queued_.clear();
  movedOn_ = false;
  started_ = false;
  halted_ = true;
  return true;
}

bool CVBMP3::Play() {
  if (!module_) return false;
  // After Pause, started_ is still true and halted_ true, so Play resumes with vbmp3_restart;
  // after Open or Stop, playback starts over with vbmp3_play.
  if (started_ && halted_) {
    if (Call(kRestart) == 0) return false;
    halted_ = false;
    return true;
  }
  Call(kStartCallback);
  if (Call(kPlay) == 0) return false;
  started_ = true;
  halted_ = false;
  return true;
}

bool CVBMP3::Stop() {
  if (!module_) return false;
  Call(kStopCallback);
  if (Call(kStop) == 0) return false;
  // The component forgets the queued file, unless it has gone on with it already: that move
  // is still to be taken.
  if (!movedOn_) queued_.clear();
  started_ = false;
  halted_ = true;
  return true;
}

bool CVBMP3::Pause() {
  if (!module_) return false;
  if (Call(kPause) == 0) return false;
  halted_ = true;
  return true;
}

bool CVBMP3::SetBalance(int balance) {
  balance_ = balance;
  return SetVolume(volume_);
}

bool CVBMP3::SetVolume(int volume) {
  volume_ = volume;
  if (!module_) return false;
  // The volume is divided by 100 and capped at 99: 5000 gives 50 on each channel, 12000 gives 99.
  const int32_t channel = std::min(volume / 100, 99);
  if (Fn<Fn2>(kSetVolume)(channel, channel) == 0) return false;
  int32_t left = 0;
  int32_t right = 0;
  using GetVolumeFn = int32_t (*)(int32_t*, int32_t*);
  return Fn<GetVolumeFn>(kGetVolume)(&left, &right) != 0;
}

bool CVBMP3::SetReplayGain(double factor) {
  if (!module_) return false;
  // The factor is held within 0 to 10 and scaled to ten-thousandths: 0.5 gives 5000, 12 gives
  // 100000, and NaN or infinity gives 0.
  const double scaled = std::isfinite(factor) ? std::clamp(factor, 0.0, 10.0) * kUnityGain : 0.0;
  const auto gain = static_cast<int32_t>(std::lround(scaled));
  // Without vbmp3_setGain, only a factor that rounds to exactly 10000, such as 1.00004, reports
  // success.
  if (!setGain_) return gain == kUnityGain;
  return setGain_(gain) != 0;
}

bool CVBMP3::SetPosition(double samples) {
  // Truncated towards zero; a value beyond 32 bits is kept at the nearest end.
  const double whole = std::isnan(samples) ? 0.0 : std::trunc(samples);
  // Example: 1e10 is stored as 2147483647, -3.7 as -3 and NaN as 0.
  storedPosition_ = static_cast<int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0));
  // The position is stored even before playback starts, and GetPosition hands it back until then.
  if (!module_ || !started_) return false;
  return Fn<Fn1>(kSetPlaySamples)(storedPosition_) != 0;
}

bool CVBMP3::GetPosition(double& samples) {
  if (!module_ || !started_) {
    samples = storedPosition_;
    return false;
  }
  // While playing, the component's position is read and also stored, so it remains the answer
  // after a later Stop.
  storedPosition_ = Call(kGetPlaySamples);
  samples = storedPosition_;
  return true;
}
