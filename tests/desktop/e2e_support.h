#pragma once
// What the end-to-end tests of the desktop programs share: waiting on a condition, and the
// pitch the test sink plays now.

#include <QDeadlineTimer>
#include <QList>
#include <QThread>
#include <functional>

#include "support/sound.h"

namespace desktop_e2e {

// Polls `done` until it holds or `ms` have passed; its last answer.
inline bool WaitUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

// The pitch the sink plays now: the last block of sound among the latest ones, 0 for silence.
inline int PitchNow(testing_support::MonitorRecorder& recorder) {
  const QList<testing_support::SoundBlock>& blocks = recorder.Blocks();
  if (blocks.size() < 2) return 0;
  // The newest block may be cut short.
  const testing_support::SoundBlock& last = blocks[blocks.size() - 2];
  return last.Level >= testing_support::MonitorRecorder::kSoundLevel ? last.Hertz : 0;
}

}  // namespace desktop_e2e
