// The album reader over a .m3u8 file of any bytes (see playlist_target.h): the name makes the
// playlist UTF-8 whatever the fallback pair says.
#include "playlist_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunPlaylist(".m3u8", data, size);
  return 0;
}
