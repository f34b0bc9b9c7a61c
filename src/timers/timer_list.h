#pragma once
// The timer list: timer names with their records, in the order of the timer list box (row i
// shows entry i). Names need not be unique. The scheduler owns the operations on it.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdint>

#include "timers/music_timer.h"

struct TimerListEntry {
  QString Name;  // the text of the timer's row; the record's SettingName when read from a file
  CMusicTimer Timer;
  // Which record this is, for the scheduler's references to it (the timer it watches, the
  // timers waiting for the end of a track): the list is a list of values, so a record is found
  // again by this number, never by its place. 0 until the scheduler first sees the entry.
  std::uint64_t Id = 0;
  // The calendar minute of its last run by the clock (the scheduler's CalendarMinute), -1 for
  // none: a timer runs at most once in a minute of the local calendar, however the wall clock
  // moves. Kept while the program runs.
  qint64 LastRun = -1;

  // Equal content; the identity and the last run are not part of the value.
  bool operator==(const TimerListEntry& other) const {
    return Name == other.Name && Timer == other.Timer;
  }
};

using TimerList = QList<TimerListEntry>;
