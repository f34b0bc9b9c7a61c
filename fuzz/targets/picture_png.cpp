// The PNG decoder over any bytes, as a file's bytes and through the format test of pictures
// held in memory: a picture or null, never larger than its box, in bounded memory.
#include "picture_target.h"
#include "platform/pictures_decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PictureSizes sizes = fuzz::SizesFrom(data, size);
  auto input = platform::pictures::CPictureInput::Bytes(data, size);
  fuzz::CheckPicture(platform::pictures::DecodePng(input, sizes.Largest), sizes);
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  fuzz::CheckPicture(platform::DecodePictureBytes(bytes, sizes), sizes);
  return 0;
}
