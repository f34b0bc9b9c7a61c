// The pictures in a media file's tags, over media files of any bytes (the first byte picks the
// kind of file): the picture found decodes to a picture or null, never larger than its box.
#include <iterator>

#include "picture_target.h"
#include "platform/pictures_decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kinds[] = {".mp3", ".flac", ".ogg", ".m4a", ".wma", ".mp4", ".opus"};
  const char* kind = kinds[data[0] % std::size(kinds)];
  ++data;
  --size;
  const platform::PictureSizes sizes = fuzz::SizesFrom(data, size);
  const QString path = fuzz::Scratch() + "/media" + kind;
  fuzz::WriteBytes(path, data, size);
  const QByteArray picture = platform::pictures::TagPictureBytes(path);
  fuzz::Check(picture.size() <= static_cast<qsizetype>(size), "picture within the file");
  fuzz::CheckPicture(platform::DecodePictureBytes(picture, sizes), sizes);
  fuzz::CheckPicture(platform::PictureReader().ReadEmbeddedPicture(path, sizes), sizes);
  return 0;
}
