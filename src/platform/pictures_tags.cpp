// The pictures tracks carry in their own tags, read with TagLib: ID3v2 APIC frames (MP3, WAV,
// AIFF), FLAC PICTURE blocks, Ogg METADATA_BLOCK_PICTURE comments, MP4 "covr" items and WMA
// "WM/Picture" attributes. The front cover is taken when the tags name one, else the first
// picture.

#include <aifffile.h>
#include <asffile.h>
#include <asfpicture.h>
#include <asftag.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mp4coverart.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <sys/stat.h>
#include <tdebuglistener.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <wavfile.h>
#include <xiphcomment.h>

#include <functional>

#include "platform/dir_enum.h"
#include "platform/pictures_decoders.h"
#include "platform/track_tags.h"

namespace platform::pictures {

namespace {

// TagLib reports damaged tags on standard error; a player has no use for that.
class CSilentDebugListener final : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

QByteArray BytesOf(const TagLib::ByteVector& data) {
  return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

// Keeps the front cover, else the first picture offered.
class CPicturePick {
 public:
  void Offer(bool frontCover, const TagLib::ByteVector& data) {
    if (data.isEmpty() || front_) return;
    if (frontCover) {
      bytes_ = BytesOf(data);
      front_ = true;
    } else if (bytes_.isEmpty()) {
      bytes_ = BytesOf(data);
    }
  }
  QByteArray Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
  bool front_ = false;
};

void FromId3v2(TagLib::ID3v2::Tag* tag, CPicturePick& pick) {
  if (!tag) return;
  for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
      pick.Offer(picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                 picture->picture());
  }
}

void FromFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures, CPicturePick& pick) {
  for (TagLib::FLAC::Picture* picture : pictures)
    pick.Offer(picture->type() == TagLib::FLAC::Picture::FrontCover, picture->data());
}

void FromFile(TagLib::File* file, CPicturePick& pick) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    if (mpeg->hasID3v2Tag()) FromId3v2(mpeg->ID3v2Tag(), pick);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    FromFlacPictures(flac->pictureList(), pick);
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    TagLib::MP4::Tag* tag = mp4->tag();
    if (tag && tag->contains("covr")) {
      for (const TagLib::MP4::CoverArt& art : tag->item("covr").toCoverArtList())
        pick.Offer(false, art.data());
    }
  } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file)) {
    TagLib::ASF::Tag* tag = asf->tag();
    if (tag && tag->contains("WM/Picture")) {
      for (const TagLib::ASF::Attribute& attribute : tag->attribute("WM/Picture")) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        if (picture.isValid())
          pick.Offer(picture.type() == TagLib::ASF::Picture::FrontCover, picture.picture());
      }
    }
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    if (wav->hasID3v2Tag()) FromId3v2(wav->ID3v2Tag(), pick);
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
    if (aiff->hasID3v2Tag()) FromId3v2(aiff->tag(), pick);
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag())) {
    FromFlacPictures(xiph->pictureList(), pick);
  }
}

}  // namespace

namespace {

// Runs `read` on the tags of the regular file `mediaPath`, opened read-only by its name's bytes
// and told by its extension; false when there is no such file or TagLib cannot read it.
bool WithTags(const QString& mediaPath, const std::function<void(TagLib::File*)>& read) {
  static CSilentDebugListener silent;
  static const bool quiet = [] {
    TagLib::setDebugListener(&silent);
    return true;
  }();
  (void)quiet;

  const QByteArray name = EncodeFileName(mediaPath);
  // Only a regular file: opening a FIFO would wait for a writer.
  struct stat info;
  if (mediaPath.isEmpty() || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  // The tags are read no further than the file goes, so a tag claiming more than that costs
  // nothing.
  TagLib::FileStream stream(name.constData(), true);
  if (!stream.isOpen()) return false;
  const TagLib::FileRef ref(&stream, false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return false;
  read(file);
  return true;
}

}  // namespace

QByteArray TagPictureBytes(const QString& mediaPath) {
  CPicturePick pick;
  WithTags(mediaPath, [&](TagLib::File* file) { FromFile(file, pick); });
  return pick.Bytes();
}

}  // namespace platform::pictures

namespace platform {

QStringList TrackArtists(const QString& path) {
  QStringList artists;
  pictures::WithTags(path, [&](TagLib::File* file) {
    const TagLib::PropertyMap properties = file->properties();
    const auto found = properties.find("ARTIST");
    if (found == properties.end()) return;
    for (const TagLib::String& artist : found->second) {
      const QString text = QString::fromStdWString(artist.toWString()).trimmed();
      if (!text.isEmpty() && !artists.contains(text)) artists.append(text);
    }
  });
  return artists;
}

}  // namespace platform
