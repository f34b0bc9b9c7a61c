// The album reader over a .pls file of any bytes (see playlist_target.h).
#include "playlist_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunPlaylist(".pls", data, size);
  return 0;
}
