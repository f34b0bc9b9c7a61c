// The BMP decoder over any bytes: a picture or null, never larger than its box, in bounded
// memory.
#include <QBuffer>

#include "picture_target.h"
#include "platform/pictures_decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PictureSizes sizes = fuzz::SizesFrom(data, size);
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  fuzz::CheckPicture(platform::pictures::DecodeBmp(buffer, sizes.Largest), sizes);
  fuzz::CheckPicture(platform::DecodePictureBytes(bytes, sizes), sizes);
  // Through the reader of files too, which opens the file itself.
  const QString path = fuzz::Scratch() + "/picture.bmp";
  fuzz::WriteBytes(path, bytes);
  fuzz::CheckPicture(
      platform::PictureReader().ReadPicture(path, platform::PictureFormat::Bmp, sizes), sizes);
  return 0;
}
