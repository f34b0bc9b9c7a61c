#pragma once
// The file list and the music list of the transport as plain lists, and the position bar's
// widgets, for the transport tests.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "library/file_list_hooks.h"
#include "playback/bars.h"
#include "playback/transport.h"

// The position bar at its design size: a panel of 657 × 40 pixels, its line of 640 pixels from
// x 9, and the knob.
struct PositionBarWidgets {
  PositionBarWidgets() {
    panel.setGeometry(0, 0, 657, 40);
    shape.setGeometry(9, 19, 640, 4);
    knob.setGeometry(1, 5, 14, 31);
  }
  BarWidgets Widgets() { return BarWidgets{&panel, &shape, &knob, nullptr, nullptr, nullptr}; }

  QWidget panel;
  QWidget shape{&panel};
  QWidget knob{&panel};
};

// The file list and music list as plain lists. Loading an album reads the track list given
// for it, and, like the real lists, closes the player before and plays the first track after
// when playback was running.
class FakeLists final : public ITransportLists {
 public:
  int FileCount() const override { return static_cast<int>(files.size()); }
  QString FileEntry(int index) const override { return files.value(index); }
  int FileIndex() const override { return fileIndex; }
  void SetFileIndex(int index) override { fileIndex = index; }
  void RemoveFileEntry(int index) override { files.removeAt(index); }
  void ShowFileList() override {}
  void SelectFileRow(int row) override { fileRow = row; }
  QString FileRowText() const override { return files.value(fileRow).section('/', -1); }
  bool LoadMusicList() override {
    ++loads;
    const bool wasPlaying = transport->Playing();
    if (wasPlaying) transport->PlayerClose();
    music = albums.value(files.value(fileIndex));
    musicIndex = music.isEmpty() ? -1 : 0;
    musicRow = musicIndex;
    if (wasPlaying) transport->PlayFromStart();
    return true;
  }
  QStringList& MusicList() override { return music; }
  int MusicIndex() const override { return musicIndex; }
  void SetMusicIndex(int index) override { musicIndex = index; }
  void ShowMusicList() override { musicRow = musicIndex < music.size() ? musicIndex : -1; }
  int MusicRow() const override { return musicRow; }
  void SetMusicRow(int row) override { musicRow = row; }
  void RemoveMusicRow(int) override {}
  QString MusicRowText() const override { return music.value(musicRow).section('/', -1); }
  void HighlightCurrent() override { musicRow = musicIndex; }
  // Entries in `playable` count as existing whatever the disk says (tracks that are stretches).
  bool TrackExists(const QString& track) const override {
    return playable.contains(track) || ITransportLists::TrackExists(track);
  }

  QStringList files;
  QMap<QString, QStringList> albums;
  QStringList music;
  QStringList playable;
  int fileIndex = -1;
  int musicIndex = -1;
  int fileRow = -1;
  int musicRow = -1;
  int loads = 0;
  IListTransport* transport = nullptr;
};
