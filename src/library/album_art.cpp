#include "library/album_art.h"

#include <array>
#include <vector>

#include "library/mask_list.h"
#include "platform/dir_enum.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pictures.h"

namespace {

// The folder part of `path` with its trailing separator; empty when it has none.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The extension of the last component, from its last "."; empty without one.
QString ExtensionOfName(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/'))) return QString();
  return path.mid(dot);
}

// `path` with its extension replaced by `extension`, or with `extension` added when it has none.
QString WithExtension(const QString& path, const QString& extension) {
  const QString old = ExtensionOfName(path);
  return path.left(path.size() - old.size()) + extension;
}

const std::array<QString, 4> kPictureExtensions = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".bmp")};

bool IsJpegExtension(const QString& extension) {
  return extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg");
}

}  // namespace

QString FirstFileMatching(const QString& pattern) {
  const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/")
                                                                      : pattern.left(slash);
  const QString mask = pattern.mid(slash + 1);
  std::vector<platform::DirEntry> entries;
  if (mask.isEmpty() || !platform::ReadFolder(folder, entries)) return QString();
  for (const platform::DirEntry& entry : entries) {
    if (!MatchesMask(entry.Name, mask)) continue;
    if (entry.Type == platform::EntryType::Folder) continue;
    // A link to a folder is a folder too.
    if (entry.Type == platform::EntryType::Symlink &&
        platform::KindOfPath(folder + QLatin1Char('/') + entry.Name) == platform::PathKind::Folder)
      continue;
    return entry.Name;
  }
  return QString();
}

AlbumArtCandidate FindAlbumArt(const QString& openedFile, const QString& albumPath,
                               bool copyFolderJpeg) {
  const QString dir = FolderOf(openedFile);
  if (!dir.isEmpty()) {
    // A Folder.jpg is what a copy would make: it is never copied again.
    for (const char* name : {"Folder.jpg", "Folder.jpeg"}) {
      const QString path = dir + QLatin1String(name);
      if (platform::FileExists(path)) return {path, false};
    }
  }
  if (!albumPath.isEmpty()) {
    // Named after the playlist, beside it.
    for (const QString& extension : kPictureExtensions) {
      const QString path = WithExtension(albumPath, extension);
      if (platform::FileExists(path)) return {path, copyFolderJpeg};
    }
    // Named after the playlist, beside the track.
    if (!dir.isEmpty()) {
      const QString name = NameOf(albumPath);
      for (const QString& extension : kPictureExtensions) {
        const QString path = dir + WithExtension(name, extension);
        if (platform::FileExists(path)) return {path, copyFolderJpeg};
      }
    }
  }
  if (!dir.isEmpty()) {
    for (const QString& extension : kPictureExtensions) {
      const QString name = FirstFileMatching(dir + QLatin1Char('*') + extension);
      if (!name.isEmpty()) return {dir + name, copyFolderJpeg};
    }
  }
  return {};
}

QSize FitAlbumArt(const QSize& picture, const QSize& client, int margin) {
  if (picture.isEmpty() || client.isEmpty()) return QSize();
  const float ratio = float(picture.width()) / float(picture.height());
  const float panelRatio = float(client.width()) / float(client.height());
  int width = 0;
  int height = 0;
  if (ratio > panelRatio) {
    // Relatively wider than the panel: as wide as it allows.
    width = client.width() - margin;
    height = static_cast<int>(float(width) / ratio);
  } else {
    height = client.height() - margin;
    width = static_cast<int>(float(height) * ratio);
  }
  if (width <= 0 || height <= 0) return QSize();
  return QSize(width, height);
}

CAlbumArt::CAlbumArt(IAlbumArtHost& host, IAlbumArtView& view, platform::IPictureReader* reader)
    : host_(host),
      view_(view),
      reader_(reader ? *reader : platform::PictureReader()),
      cacheFolder_(platform::UserCacheFolder() + QStringLiteral("/quomm3u/covers")) {}

void CAlbumArt::ShowAlbumArt() {
  const QString opened = host_.OpenedFile();
  const AlbumArtCandidate found =
      FindAlbumArt(opened, host_.CurrentAlbumPath(), host_.CopyFolderJpeg());

  if (found.Path.isEmpty()) {
    // No picture file: the picture in the track's own tags, unless it is shown already.
    if (fromTags_ && artLoaded_ && !opened.isEmpty() && artPath_ == opened) return;
    if (ShowTagPicture(opened)) return;
    artLoaded_ = false;
    fromTags_ = false;
    view_.HideImage();
    // The album path is never a picture's path, so the next picture found is always loaded.
    // The picture kept stays until another replaces it.
    artPath_ = host_.CurrentAlbumPath();
    DrawAlbumArt();
    Shown();
    return;
  }

  // The picture shown already (or one that failed to decode) is not read again.
  if (found.Path == artPath_) return;
  artBitmap_ = QImage();
  artLoaded_ = false;
  fromTags_ = false;
  artPath_ = found.Path;
  LoadPicture(found.Path, found.Copy);
  DrawAlbumArt();
  Shown();
}

void CAlbumArt::LoadPicture(const QString& path, bool copy) {
  // By the extension as it is spelt: an upper-case .JPG found by the wildcard is not decoded.
  const QString extension = ExtensionOfName(path);
  platform::PictureFormat format;
  if (IsJpegExtension(extension))
    format = platform::PictureFormat::Jpeg;
  else if (extension == QLatin1String(".png"))
    format = platform::PictureFormat::Png;
  else if (extension == QLatin1String(".bmp"))
    format = platform::PictureFormat::Bmp;
  else
    return;

  QImage picture = reader_.ReadPicture(path, format, Sizes());
  if (picture.isNull()) return;
  artBitmap_ = std::move(picture);
  artLoaded_ = true;
  // The copy goes under a temporary name and replaces Folder.jpg only once it is whole; a
  // failure (read-only folder, full disk) leaves the old one and is not reported.
  if (copy && format == platform::PictureFormat::Jpeg)
    platform::CopyFileReplacing(path, FolderOf(path) + QStringLiteral("Folder.jpg"));
}

bool CAlbumArt::ShowTagPicture(const QString& track) {
  if (track.isEmpty()) return false;
  QByteArray bytes;
  QImage picture = reader_.ReadEmbeddedPicture(track, Sizes(), &bytes);
  if (picture.isNull()) return false;
  artBitmap_ = std::move(picture);
  artLoaded_ = true;
  fromTags_ = true;
  artPath_ = track;
  // Others that show the picture (the desktop's media controls) take it by its file.
  tagPictureFile_ = platform::PictureFileInCache(bytes, cacheFolder_);
  DrawAlbumArt();
  Shown();
  return true;
}

platform::PictureSizes CAlbumArt::Sizes() const {
  return platform::PictureSizes(view_.LargestPicture(), view_.PictureBox());
}

void CAlbumArt::DrawAlbumArt() {
  if (!artLoaded_) {
    view_.HideImage();
    return;
  }
  if (artBitmap_.width() == 0 || artBitmap_.height() == 0) {
    artLoaded_ = false;
    view_.HideImage();
    return;
  }
  const QSize size = FitAlbumArt(artBitmap_.size(), view_.ClientSize(), view_.Margin());
  if (size.isEmpty()) {
    view_.HideImage();
    return;
  }
  view_.ShowImage(artBitmap_, size);
}

void CAlbumArt::CopyPicturesToTrackFolder(const QStringList& pictures, bool asFolderJpg) {
  const QString track = host_.CurrentTrack();
  if (track.isEmpty()) return;
  const QString dir = FolderOf(track);
  for (const QString& picture : pictures) {
    // Several JPEGs as Folder.jpg replace each other in turn: the last one stays. Each copy
    // replaces its target only once it is whole.
    const QString target = asFolderJpg && IsJpegExtension(ExtensionOfName(picture))
                               ? dir + QStringLiteral("Folder.jpg")
                               : dir + NameOf(picture);
    platform::CopyFileReplacing(picture, target);
  }
  // Even the same file is read again: it may have been replaced.
  artPath_.clear();
  ShowAlbumArt();
}

void CAlbumArt::FreeArtBitmap() {
  artBitmap_ = QImage();
  artLoaded_ = false;
}

QString CAlbumArt::ShownPicturePath() const {
  if (!artLoaded_) return QString();
  return fromTags_ ? tagPictureFile_ : artPath_;
}

void CAlbumArt::Shown() {
  if (shownHook_) shownHook_();
}
