#include "playback/media.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/dir_enum.h"
#include "platform/files.h"
#include "platform/thread_handoff.h"
#include "playback/devices.h"
#include "playback/dshow.h"

namespace playback {

int HundredthsOfDecibel(int volume) {
  if (volume <= 0) return -10000;
  const double db = std::trunc(1000.0 * std::log(volume * 0.0001) / std::log(2.0));
  return static_cast<int>(std::clamp(db, -10000.0, 0.0));
}

double LinearGain(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0.0;
  return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

}  // namespace playback

namespace {

// A damaged file fails at once; this bound is only for a pipeline that hangs (a loaded
// machine needs a few hundred milliseconds for a preroll at most).
constexpr int kPrerollTimeoutMs = 10000;
constexpr int kSeekTimeoutMs = 5000;
// How long a position query waits for a state change or a flush to finish before it asks again.
constexpr int kQuerySettleMs = 200;
// How long a stream that was set running may take to be seen moving (a loaded machine needs a
// few tens of milliseconds at most), and how often one that stands still is replaced.
constexpr int kStartTimeoutMs = 500;
constexpr int kRestartAttempts = 2;
// How far ahead of the time it has run a started stream may stand (the sink's own latency).
constexpr gint64 kJumpToleranceNs = 150 * 1000 * 1000;
// A sink stream prerolled longer ago than this is made again before it first runs.
constexpr auto kStaleStream = std::chrono::milliseconds(100);
// Closer than this to where it stands, a stream is not moved.
constexpr double kSamePlaceSeconds = 0.05;

constexpr double kNanoseconds = 1e9;

// The concat pad a decoder's audio is linked to, kept on the decoder.
constexpr const char* kTargetPad = "quomm3u-target-pad";
// How long a file queued to follow may take to offer its audio (typefinding and the decoder's
// start; a few tens of milliseconds on a loaded machine).
constexpr int kQueueTimeoutMs = 2000;
// Closer than this to its end, the open file keeps the file queued to follow: the concat may
// be going on with it already.
constexpr double kLastMomentSeconds = 0.5;

// The length of a stream whose header does not state it (an MP3 file without a Xing or VBRI
// header): the parser converts the file size by the bit rate of the frames it has seen. 0 when
// there is no parser that can.
gint64 DurationFromParser(GstElement* pipeline, qint64 fileSize) {
  gint64 duration = 0;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  while (duration <= 0 && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    const gchar* klass =
        gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element), GST_ELEMENT_METADATA_KLASS);
    gint64 converted = 0;
    if (klass != nullptr && std::strstr(klass, "Parser") != nullptr &&
        gst_element_query_convert(element, GST_FORMAT_BYTES, fileSize, GST_FORMAT_TIME,
                                  &converted)) {
      duration = converted;
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return duration;
}

// Whether the decoder that feeds a pad of the concat has stated its format.
bool FormatKnown(GstPad* pad) {
  GstPad* source = gst_pad_get_peer(pad);
  if (source == nullptr) return false;
  GstCaps* caps = gst_pad_get_current_caps(source);
  gst_object_unref(source);
  if (caps == nullptr) return false;
  gst_caps_unref(caps);
  return true;
}

// Whether the decoders that feed two pads of the concat deliver the same rate and channel
// count; false when either is not known.
bool SameAudioFormat(GstPad* one, GstPad* other) {
  int values[2][2] = {{0, 0}, {0, 0}};
  GstPad* pads[2] = {one, other};
  for (int i = 0; i < 2; ++i) {
    GstPad* source = pads[i] != nullptr ? gst_pad_get_peer(pads[i]) : nullptr;
    if (source == nullptr) return false;
    GstCaps* caps = gst_pad_get_current_caps(source);
    gst_object_unref(source);
    if (caps == nullptr) return false;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const bool known = format != nullptr && gst_structure_get_int(format, "rate", &values[i][0]) &&
                       gst_structure_get_int(format, "channels", &values[i][1]);
    gst_caps_unref(caps);
    if (!known) return false;
  }
  return values[0][0] == values[1][0] && values[0][1] == values[1][1];
}

}  // namespace

// The streaming threads' view of the concat: which pad it plays, and the segment it sends on.
struct MediaProbes {
  static GstPadProbeReturn OnJoinedEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* media = static_cast<CMedia*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event != nullptr && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT && !media->movedOn_ &&
        media->nextPad_.load() != nullptr && !media->switched_) {
      // The concat may announce its new pad only after the new pad's first events have
      // passed: it is asked here.
      GstPad* active = nullptr;
      g_object_get(media->concat_, "active-pad", &active, nullptr);
      if (active != nullptr) {
        if (active == media->nextPad_.load()) media->switched_ = true;
        gst_object_unref(active);
      }
    }
    if (event != nullptr && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT && media->switched_ &&
        !media->movedOn_) {
      // The queued file's segment, placed by the concat right after the finished one's.
      const GstSegment* segment = nullptr;
      gst_event_parse_segment(event, &segment);
      const guint64 running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, segment->start);
      if (running != GST_CLOCK_TIME_NONE) media->ScheduleJunction(std::int64_t(running));
    }
    return GST_PAD_PROBE_OK;
  }
};

CMedia::CMedia(CDShow* backend, const QString& fileName, const QString& alias, std::uint64_t serial)
    : backend_(backend),
      fileName_(fileName),
      alias_(alias),
      serial_(serial),
      volume_setting_(backend->StartVolume()) {
  guard_->media = this;
}

CMedia::~CMedia() {
  Teardown();
  {
    std::lock_guard lock(guard_->mutex);
    guard_->media = nullptr;
  }
  DrainMessages();
}

bool CMedia::BuildGraph() {
  Teardown();
  ready_ = false;
  streamRan_ = false;
  pausedAt_ = -1;
  length_ = 0.0;
  last_position_ = 0.0;
  ended_ = false;
  failed_ = false;
  {
    std::lock_guard lock(mutex_);
    audio_linked_ = false;
    no_audio_ = false;
    error_ = false;
  }
  noRenderer_ = false;
  onDefaultOutput_ = false;
  if (!playback::EnsureGStreamer()) return false;

  const QString device = backend_->DeviceName();
  GstElement* sink = playback::CreateAudioRenderer(device);
  if (sink == nullptr && device != playback::kNoDevice &&
      device != QLatin1String(playback::kDefaultDirectSoundDevice)) {
    // The chosen device has gone (unplugged): the track plays on the default output, as the
    // program starts on it when a saved device is missing. The choice itself stays, and the
    // next build goes back to the device once it is there again.
    sink = playback::CreateAudioRenderer(QString::fromLatin1(playback::kDefaultDirectSoundDevice));
    onDefaultOutput_ = sink != nullptr;
  }
  if (sink == nullptr) {
    noRenderer_ = true;
    return false;
  }
  pipeline_ = gst_pipeline_new(nullptr);
  concat_ = gst_element_factory_make("concat", nullptr);
  convert_ = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  volume_ = gst_element_factory_make("volume", nullptr);
  GstElement* parts[] = {concat_, convert_, resample, volume_, sink};
  for (GstElement* part : parts) {
    if (part == nullptr) {
      for (GstElement* p : parts) {
        if (p != nullptr) gst_object_unref(p);
      }
      gst_object_unref(pipeline_);
      pipeline_ = concat_ = convert_ = volume_ = sink_ = nullptr;
      return false;
    }
    gst_bin_add(GST_BIN(pipeline_), part);
  }
  sink_ = sink;
  if (!gst_element_link_many(concat_, convert_, resample, volume_, sink, nullptr) ||
      !AddBranch(fileName_, branch_, true)) {
    Teardown();
    return false;
  }
  g_signal_connect(concat_, "notify::active-pad", G_CALLBACK(&CMedia::OnActivePad), this);
  GstPad* joined = gst_element_get_static_pad(concat_, "src");
  gst_pad_add_probe(joined, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &MediaProbes::OnJoinedEvent, this,
                    nullptr);
  gst_object_unref(joined);
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
  gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&CMedia::OnBusMessage), this,
                           nullptr);
  gst_object_unref(bus);
  // The first buffer passes the volume element during the preroll, long before the stream runs:
  // it must already be at the media's volume, or the start is heard at full level.
  ApplyGain(OutputGainFor(volume_setting_));
  prerollGain_ = OutputGain();

  if (SetPipelineState(GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
      !WaitSettled(kPrerollTimeoutMs)) {
    Teardown();
    return false;
  }
  gint64 duration = 0;
  if ((gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0) ||
      (duration = DurationFromParser(pipeline_, platform::FileSize(fileName_))) > 0) {
    length_ = duration / kNanoseconds;
  }
  ready_ = true;
  announce_ = true;
  preparedAt_ = std::chrono::steady_clock::now();
  return true;
}

bool CMedia::Play() {
  if (pipeline_ == nullptr) {
    // Built without an output, or the output was lost in a switch: try again on the
    // backend's device, where it stopped.
    const double resumeAt = last_position_;
    if (!BuildGraph()) {
      last_position_ = resumeAt;
      // With no output of that name there is nothing to run, as for a graph without a
      // renderer: that is not a fault of the file. The media stays not ready with no length,
      // so the transport does not count it as playing.
      return noRenderer_;
    }
    if (resumeAt > 0.0) SetPosition(resumeAt);
  }
  if (failed_) return false;
  if (streamRan_ && pausedAt_ >= 0) {
    // A resume goes on on a new sink stream from the place where the paused one stopped
    // sounding. The paused stream itself, set running again, loses its clock now and then on a
    // busy machine: it throws away what it holds as late, or stands at a place it never
    // played, and either is heard as a skip.
    const gint64 at = pausedAt_;
    if (!Reprepare() || (at > 0 && !SeekPaused(at))) return false;
  } else if (!streamRan_ && std::chrono::steady_clock::now() - preparedAt_ > kStaleStream) {
    // A new sink stream that has stood prerolled for a while takes about 0.3 s to sound once
    // it runs; one prerolled just now starts at once. So it is made again at its place.
    gint64 at = 0;
    if (!QueryPosition(at) || !Reprepare() || (at > 0 && !SeekPaused(at))) return false;
  } else if (!streamRan_ && prerollGain_ != OutputGain() && !PrerollAtGain()) {
    // The volume changed after the preroll: what the sink holds would sound at the old one.
    return false;
  }
  if (!RunAndSettle()) return false;
  playing_ = true;
  SetVolume(volume_setting_);
  SetBalance(balance_);
  return true;
}

bool CMedia::RunAndSettle() {
  // Waiting for the state to arrive means that no later seek or pause ever overlaps the
  // change. Then the stream must be seen to move: now and then a sink stream that had been
  // paused or flushed comes back standing still for good (the position frozen, the end of the
  // stream never posted, nothing heard). Such a stream is replaced by a new one at the same
  // place, which starts.
  // Where the stream stands before it runs is where a replacement starts: a stream that stood
  // still may have reported a jump first, of sound nobody heard.
  gint64 start = 0;
  if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &start) || start < 0) start = 0;
  for (int attempt = 0;; ++attempt) {
    const auto ranAt = std::chrono::steady_clock::now();
    if (SetPipelineState(GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return false;
    streamRan_ = true;
    if (!WaitSettled(kSeekTimeoutMs)) return false;
    if (attempt == kRestartAttempts || Moves(start, ranAt)) return true;
    if (!Reprepare() || (start > 0 && !SeekPaused(start))) return false;
  }
}

bool CMedia::Moves(std::int64_t start, std::chrono::steady_clock::time_point ranAt) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // Measured from the first answer of the running stream: the paused one may answer with a
  // slightly different place for the same sample.
  gint64 from = -1;
  do {
    // A stream at its end has nowhere to move.
    if (ended_) return true;
    gint64 now = -1;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &now) && now >= 0) {
      if (from < 0) {
        from = now;
      } else if (now != from) {
        // Now and then a resumed sink stream reports a place far ahead of where it stood, more
        // than the time it has run could give: the knob would jump, and the place kept would
        // be wrong. Such a stream is replaced like one that stands still.
        const auto ran = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - ranAt);
        return now - start <= static_cast<gint64>(ran.count()) + kJumpToleranceNs;
      }
    }
    g_usleep(2000);
  } while (Clock::now() < deadline);
  return false;
}

bool CMedia::Stop() {
  // Without an output nothing runs, so there is nothing to stop.
  if (pipeline_ == nullptr) return noRenderer_;
  // Back to the start on a new sink stream (see Seek). The volume is left alone: the prerolled
  // start is what plays first, and it must be heard.
  playing_ = false;
  last_position_ = 0.0;
  // Forgotten once the old stream's threads have stopped, so that its end cannot come after.
  const bool rewound = Reprepare() && SeekPaused(0);
  ended_ = false;
  return rewound;
}

bool CMedia::Pause() {
  if (pipeline_ == nullptr) return false;
  // Not muted first: the stream stops where it stands, and the resume goes on from the place
  // it reports then; sound muted on its way out would be missing from what was heard.
  if (SetPipelineState(GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    return false;
  }
  playing_ = false;
  WaitSettled(kSeekTimeoutMs);
  double position = 0.0;
  GetPosition(position);
  // Where the sound stopped: the stream's place once it stands.
  gint64 at = 0;
  if (switched_ && !movedOn_)
    pausedAt_ = static_cast<gint64>(length_ * kNanoseconds);  // at the end of this file
  else if (streamRan_ && QueryPosition(at))
    pausedAt_ = at;
  return true;
}

bool CMedia::SetVolume(int volume) {
  volume_setting_ = volume;
  backend_->SetStartVolume(volume);
  if (!ready_ || volume_ == nullptr) return false;
  ApplyGain(OutputGainFor(volume));
  return true;
}

double CMedia::StartReplayGainOf(const CDShow* backend) { return backend->StartReplayGain(); }

bool CMedia::SetReplayGain(double factor) {
  replayGain_ = factor;
  backend_->SetStartReplayGain(factor);
  // A stream that has not run yet prerolls again at the new gain when it starts (see Play).
  if (ready_ && volume_ != nullptr) ApplyGain(OutputGainFor(volume_setting_));
  return true;
}

double CMedia::GainFor(int volume) {
  return playback::LinearGain(playback::HundredthsOfDecibel(volume));
}

bool CMedia::PrerollAtGain() {
  // On a new sink stream, as for one that stood too long: its preroll passes the volume
  // element at the gain now set, and it starts at once.
  gint64 at = 0;
  return QueryPosition(at) && Reprepare() && (at == 0 || SeekPaused(at));
}

bool CMedia::SetBalance(int balance) {
  // The program always centres the sound; the value is kept for a rebuilt pipeline.
  balance_ = balance;
  return ready_;
}

bool CMedia::SetPosition(double seconds) {
  if (pipeline_ == nullptr) return false;
  seconds = std::max(seconds, 0.0);
  if (length_ > 0.0) seconds = std::min(seconds, length_);
  // A stream that already stands there is left alone (a resume after a pause asks for the
  // place it paused at): a flush would throw away what the sink holds and be heard as a gap.
  gint64 now = 0;
  if (!ended_ && QueryPosition(now) && std::abs(now / kNanoseconds - seconds) < kSamePlaceSeconds) {
    last_position_ = now / kNanoseconds;
    return true;
  }
  // The end of the stream before the seek no longer counts (Seek forgets it before the stream
  // runs at the new place, whose own end may come at once); then the real place is read back.
  Seek(seconds);
  last_position_ = seconds;
  if (QueryPosition(now)) last_position_ = ClampToLength(now / kNanoseconds);
  return true;
}

bool CMedia::GetPosition(double& seconds) {
  if (switched_ && !movedOn_) {
    // The sink already holds the start of the queued file, but what is heard is still the end
    // of this one.
    last_position_ = length_;
  } else if (ended_) {
    // The end of stream is exactly the length, so that the end check of the transport holds.
    last_position_ = length_;
  } else if (pipeline_ != nullptr) {
    gint64 position = 0;
    if (QueryPosition(position)) last_position_ = ClampToLength(position / kNanoseconds);
  }
  seconds = last_position_;
  return true;
}

bool CMedia::QueryPosition(gint64& nanoseconds) {
  // The sink knows what has been played; asking it directly spares the pipeline's walk over
  // its sinks ten times a second while a track plays.
  GstElement* asked = sink_ != nullptr ? sink_ : pipeline_;
  if (gst_element_query_position(asked, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0)
    return true;
  // The answer is missing while a state change or a flush is under way; once it has settled
  // the stream knows its place again. An old value must not stand for it.
  WaitSettled(kQuerySettleMs);
  return gst_element_query_position(asked, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0;
}

double CMedia::ClampToLength(double seconds) const {
  return length_ > 0.0 ? std::min(seconds, length_) : seconds;
}

bool CMedia::SwitchRenderer() {
  if (!ready_) return true;
  double position = 0.0;
  GetPosition(position);
  const bool wasPlaying = playing_;
  const bool wasEnded = ended_;
  const double gain = OutputGain();
  if (!BuildGraph()) {
    // Silent until another device is chosen or the transport plays it again; the position
    // stays where it was.
    last_position_ = position;
    return false;
  }
  // Placed while the new pipeline stands, then started with the volume it had.
  playing_ = false;
  if (wasEnded) {
    ended_ = true;  // no second end of stream for a track that has already ended
  } else if (position > 0.0) {
    SetPosition(position);
  }
  ApplyGain(gain);
  playing_ = wasPlaying;
  if (wasPlaying && !wasEnded && !RunAndSettle()) return false;
  return true;
}

bool CMedia::NextEvent(bool& complete) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  complete = events_.front();
  events_.pop_front();
  return true;
}

bool CMedia::DrainMessages() {
  std::lock_guard lock(mutex_);
  events_.clear();
  return true;
}

double CMedia::OutputGain() const {
  if (volume_ == nullptr) return 0.0;
  gdouble gain = 0.0;
  g_object_get(volume_, "volume", &gain, nullptr);
  return gain;
}

int CMedia::SetPipelineState(int state) {
  // The streaming threads this starts or wakes see what this thread set up before.
  platform::HandOff(this);
  return gst_element_set_state(pipeline_, static_cast<GstState>(state));
}

int CMedia::OnBusMessage(GstBus*, GstMessage* message, void* self) {
  platform::TakeOver(self);
  static_cast<CMedia*>(self)->HandleBusMessage(message);
  // Nobody pops this bus: everything is handled here, on the thread that posted it.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void CMedia::HandleBusMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      ended_ = true;
      if (announce_) PushEvent(true);
      break;
    case GST_MESSAGE_ERROR: {
      if (!switched_ && FromQueued(GST_MESSAGE_SRC(message))) {
        // The file queued to follow cannot be played: it is not taken, and the open one plays
        // on undisturbed.
        std::lock_guard lock(mutex_);
        nextFailed_ = true;
        settled_.notify_all();
        break;
      }
      failed_ = true;
      {
        std::lock_guard lock(mutex_);
        error_ = true;
      }
      if (announce_) PushEvent(false);
      break;
    }
    default:
      break;
  }
}

bool CMedia::FromQueued(GstObject* source) const {
  GstElement* decoder = nextDecoder_.load();
  GstElement* file = nextSource_.load();
  if (source == nullptr || (decoder == nullptr && file == nullptr)) return false;
  return source == GST_OBJECT(file) ||
         (decoder != nullptr && (source == GST_OBJECT(decoder) ||
                                 gst_object_has_as_ancestor(source, GST_OBJECT(decoder))));
}

void CMedia::OnPadAdded(GstElement* decoder, GstPad* pad, void* self) {
  platform::TakeOver(self);
  auto* media = static_cast<CMedia*>(self);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  const bool audio =
      caps != nullptr && gst_caps_get_size(caps) > 0 &&
      g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
  if (caps != nullptr) gst_caps_unref(caps);
  if (!audio) return;
  auto* target = static_cast<GstPad*>(g_object_get_data(G_OBJECT(decoder), kTargetPad));
  if (target == nullptr) return;
  const bool queued = decoder == media->nextDecoder_.load();
  {
    std::lock_guard lock(media->mutex_);
    bool& linked = queued ? media->nextLinked_ : media->audio_linked_;
    if (linked) return;  // the first audio stream plays
    linked = true;
  }
  // Linked outside the lock: a failing link posts its error to the bus on this thread.
  const bool linked = gst_pad_link(pad, target) == GST_PAD_LINK_OK;
  std::lock_guard lock(media->mutex_);
  if (!linked) (queued ? media->nextLinked_ : media->audio_linked_) = false;
  // A queued file is taken once its audio is linked.
  if (queued) media->settled_.notify_all();
}

void CMedia::OnActivePad(GstElement* concat, void*, void* self) {
  auto* media = static_cast<CMedia*>(self);
  GstPad* active = nullptr;
  g_object_get(concat, "active-pad", &active, nullptr);
  if (active == nullptr) return;
  if (active == media->nextPad_.load()) media->switched_ = true;
  gst_object_unref(active);
}

void CMedia::OnNoMorePads(GstElement*, void* self) {
  platform::TakeOver(self);
  auto* media = static_cast<CMedia*>(self);
  std::lock_guard lock(media->mutex_);
  if (!media->audio_linked_) media->no_audio_ = true;
}

void CMedia::PushEvent(bool complete) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(complete);
  }
  backend_->Announce(serial_);
}

void CMedia::Teardown() {
  announce_ = false;
  ready_ = false;
  CancelJunction();
  if (pipeline_ == nullptr) return;
  // Going to NULL joins the streaming threads, so no bus message of this pipeline comes later.
  SetPipelineState(GST_STATE_NULL);
  DropNext(true);
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  if (branch_.pad != nullptr) gst_object_unref(branch_.pad);
  branch_ = {};
  gst_object_unref(pipeline_);
  pipeline_ = concat_ = convert_ = volume_ = sink_ = nullptr;
}

bool CMedia::AddBranch(const QString& file, Branch& branch, bool main) {
  GstElement* source = gst_element_factory_make("filesrc", nullptr);
  GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
  if (source == nullptr || decoder == nullptr) {
    if (source != nullptr) gst_object_unref(source);
    if (decoder != nullptr) gst_object_unref(decoder);
    return false;
  }
  gst_bin_add_many(GST_BIN(pipeline_), source, decoder, nullptr);
  branch.source = source;
  branch.decoder = decoder;
  // By the name's bytes, so that a name that is not UTF-8 opens.
  g_object_set(source, "location", platform::EncodeFileName(file).constData(), nullptr);
  branch.pad = gst_element_request_pad_simple(concat_, "sink_%u");
  if (branch.pad == nullptr || !gst_element_link(source, decoder)) return false;
  g_object_set_data(G_OBJECT(decoder), kTargetPad, branch.pad);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(&CMedia::OnPadAdded), this);
  if (main) g_signal_connect(decoder, "no-more-pads", G_CALLBACK(&CMedia::OnNoMorePads), this);
  return true;
}

void CMedia::RemoveBranch(Branch& branch) {
  for (GstElement* element : {branch.decoder, branch.source}) {
    if (element == nullptr) continue;
    gst_element_set_state(element, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline_), element);
  }
  if (branch.pad != nullptr) {
    gst_element_release_request_pad(concat_, branch.pad);
    gst_object_unref(branch.pad);
  }
  branch = {};
}

bool CMedia::QueueNext(const QString& path) {
  if (path == nextFile_) return true;
  if (!DropNext(false)) return false;
  if (path.isEmpty()) return true;
  if (pipeline_ == nullptr || !ready_ || !playing_ || !streamRan_ || failed_ || ended_)
    return false;
  // So close to its end (a click at the end of the bar) the open file may reach it before the
  // queued one is ready: it ends as its own.
  gint64 at = 0;
  if (length_ > 0.0 && QueryPosition(at) && length_ - at / kNanoseconds < kLastMomentSeconds)
    return false;
  {
    std::lock_guard lock(mutex_);
    nextLinked_ = false;
    nextFailed_ = false;
  }
  Branch branch;
  if (!AddBranch(path, branch, false)) {
    RemoveBranch(branch);
    return false;
  }
  next_ = branch;
  nextFile_ = path;
  nextDecoder_ = branch.decoder;
  nextSource_ = branch.source;
  nextPad_ = branch.pad;
  platform::HandOff(this);
  gst_element_sync_state_with_parent(next_.decoder);
  gst_element_sync_state_with_parent(next_.source);
  // Taken once the decoder offers its audio: a file that cannot be decoded is left to the
  // transport, which meets it as today when its turn comes.
  bool linked = false;
  {
    std::unique_lock lock(mutex_);
    linked = settled_.wait_for(lock, std::chrono::milliseconds(kQueueTimeoutMs),
                               [this] { return nextLinked_ || nextFailed_; });
    linked = linked && nextLinked_ && !nextFailed_;
  }
  // Another rate or channel count needs a new stream of the sink, which takes longer than a
  // new pipeline: such a file takes the ordinary way. The decoder states its format just after
  // it offers its audio.
  bool same = false;
  for (const auto deadline =
           std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueueTimeoutMs);
       linked && std::chrono::steady_clock::now() < deadline; g_usleep(2000)) {
    if (FormatKnown(next_.pad)) {
      same = SameAudioFormat(branch_.pad, next_.pad);
      break;
    }
  }
  if (!linked || !same) {
    // Still waiting for its turn in the concat, so it lets go.
    if (!DropNext(false)) return true;  // the concat took it meanwhile: it plays
    return false;
  }
  return true;
}

bool CMedia::DropNext(bool standing) {
  if (next_.decoder == nullptr && next_.source == nullptr && next_.pad == nullptr) {
    nextFile_.clear();
    return true;
  }
  if (!standing) {
    if (switched_) return false;
    // Near its end the open file may hand over at any moment: too late to take the next back.
    gint64 at = 0;
    if (length_ > 0.0 && QueryPosition(at) && length_ - at / kNanoseconds < kLastMomentSeconds)
      return false;
    // A decoder waiting for its turn in the concat lets go only when its pad flushes.
    gst_pad_send_event(next_.pad, gst_event_new_flush_start());
  }
  CancelJunction();
  // Stopped before it is forgotten: an error it posts on its way out is still its own.
  RemoveBranch(next_);
  nextDecoder_ = nullptr;
  nextSource_ = nullptr;
  nextPad_ = nullptr;
  nextFile_.clear();
  switched_ = false;
  movedOn_ = false;
  return true;
}

void CMedia::CancelJunction() {
  void* wait = nullptr;
  {
    std::lock_guard lock(guard_->mutex);
    ++junctionGeneration_;
  }
  {
    std::lock_guard lock(mutex_);
    std::swap(wait, junctionWait_);
  }
  if (wait != nullptr) {
    gst_clock_id_unschedule(static_cast<GstClockID>(wait));
    gst_clock_id_unref(static_cast<GstClockID>(wait));
  }
}

void CMedia::AdoptNext() {
  if (next_.decoder == nullptr) return;
  CancelJunction();
  // The finished file has sent its last sample long ago; its branch only waits to be removed.
  RemoveBranch(branch_);
  branch_ = next_;
  next_ = {};
  nextDecoder_ = nullptr;
  nextSource_ = nullptr;
  nextPad_ = nullptr;
  {
    std::lock_guard lock(mutex_);
    audio_linked_ = true;
    nextLinked_ = false;
  }
  fileName_ = nextFile_;
  nextFile_.clear();
  switched_ = false;
  gint64 duration = 0;
  length_ = 0.0;
  if ((gst_pad_peer_query_duration(branch_.pad, GST_FORMAT_TIME, &duration) && duration > 0) ||
      (duration = DurationFromParser(branch_.decoder, platform::FileSize(fileName_))) > 0) {
    length_ = duration / kNanoseconds;
  }
  last_position_ = 0.0;
}

bool CMedia::TakeMovedOn() {
  if (!movedOn_.exchange(false)) return false;
  AdoptNext();
  return true;
}

void CMedia::ScheduleJunction(std::int64_t runningTime) {
  GstClock* clock = gst_element_get_clock(pipeline_);
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(guard_->mutex);
    generation = junctionGeneration_;
  }
  if (clock == nullptr) {
    movedOn_ = true;
    PushEvent(false);
    return;
  }
  // The audio sink's clock runs with what is heard: the sample at this running time sounds
  // when the clock reaches it.
  const GstClockTime at = gst_element_get_base_time(pipeline_) + GstClockTime(runningTime);
  GstClockID wait = gst_clock_new_single_shot_id(clock, at);
  gst_object_unref(clock);
  {
    std::lock_guard lock(mutex_);
    if (junctionWait_ != nullptr) gst_clock_id_unref(static_cast<GstClockID>(junctionWait_));
    junctionWait_ = gst_clock_id_ref(wait);
  }
  struct Hold {
    std::shared_ptr<Guard> guard;
    std::uint64_t generation;
  };
  auto* hold = new Hold{guard_, generation};
  gst_clock_id_wait_async(
      wait,
      [](GstClock*, GstClockTime, GstClockID, gpointer data) -> gboolean {
        auto* h = static_cast<Hold*>(data);
        std::lock_guard lock(h->guard->mutex);
        CMedia* media = h->guard->media;
        if (media != nullptr && media->junctionGeneration_ == h->generation && media->switched_) {
          media->movedOn_ = true;
          media->PushEvent(false);
        }
        return TRUE;
      },
      hold, [](gpointer data) { delete static_cast<Hold*>(data); });
  gst_clock_id_unref(wait);
}

bool CMedia::WaitSettled(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Short waits, so that an error or a file without audio ends the wait at once instead of
  // leaving the state change pending until the deadline.
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (error_ || no_audio_) return false;
    }
    const GstStateChangeReturn r =
        gst_element_get_state(pipeline_, nullptr, nullptr, 20 * GST_MSECOND);
    if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) {
      std::lock_guard lock(mutex_);
      return !error_;
    }
    if (r == GST_STATE_CHANGE_FAILURE || Clock::now() >= deadline) return false;
  }
}

bool CMedia::Seek(double seconds) {
  const auto target = static_cast<gint64>(std::llround(seconds * kNanoseconds));
  const bool running = playing_;
  WaitSettled(kSeekTimeoutMs);
  // A sink stream that has run is never flushed: after a flush, on its next run it could stand
  // still for good, the position frozen and the end never posted (seen both for a flush while
  // it ran and for one while it was paused). The seek goes to a new stream instead, prerolled
  // at the start, and is made before that stream first runs.
  const bool reprepared = streamRan_;
  if (reprepared && !Reprepare()) return false;
  const bool sought = SeekPaused(target);
  // The stream's threads have stopped (a new stream) or been flushed: an end seen from now on
  // is the end reached from the new place, which may come before RunAndSettle returns.
  ended_ = false;
  if (running && !RunAndSettle()) return false;
  return sought;
}

bool CMedia::SeekPaused(std::int64_t nanoseconds) {
  prerollGain_ = OutputGain();
  return gst_element_seek_simple(
             pipeline_, GST_FORMAT_TIME,
             static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
             nanoseconds) &&
         WaitSettled(kSeekTimeoutMs);
}

bool CMedia::Reprepare() {
  // Through READY the sink closes its stream; the preroll opens a new one at the start.
  if (SetPipelineState(GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return false;
  // A queued file already heard is the open one now; one not heard yet is forgotten, and the
  // open file goes on.
  if (movedOn_)
    AdoptNext();
  else
    DropNext(true);
  streamRan_ = false;
  pausedAt_ = -1;
  prerollGain_ = OutputGain();
  {
    // The decoder offers its stream again, to be linked as at the first preroll.
    std::lock_guard lock(mutex_);
    audio_linked_ = false;
    no_audio_ = false;
  }
  if (SetPipelineState(GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
      !WaitSettled(kPrerollTimeoutMs))
    return false;
  preparedAt_ = std::chrono::steady_clock::now();
  return true;
}

void CMedia::ApplyGain(double gain) {
  if (volume_ != nullptr) g_object_set(volume_, "volume", gain, nullptr);
}
