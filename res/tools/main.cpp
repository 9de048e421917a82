// Makes the program's pictures into the folder given as the only argument
// (res/images of the source tree). The files it writes are kept with the
// sources; the build never runs this.

#include "Bmp.h"
#include "Pictures.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <string>

namespace {

cv::Mat MakeIcon48() { return pictures::MakeIcon(48); }

// The window's pictures for screens scaled by 2, beside the plain ones.
cv::Mat MakeEmblem2x() { return pictures::MakeEmblem(2); }
cv::Mat MakeTitleBanner2x() { return pictures::MakeTitleBanner(2); }
cv::Mat MakeFilmBanner2x() { return pictures::MakeFilmBanner(2); }

// The application icon for the desktop's icon theme, as PNG files.
bool WriteIconPngs(const std::string& folder) {
  bool ok = true;
  for (int size : {48, 128, 256}) {
    const std::string path = folder + "/app-icon-" + std::to_string(size) + ".png";
    ok = cv::imwrite(path, pictures::MakeIcon(size), {cv::IMWRITE_PNG_COMPRESSION, 9}) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  using namespace pictures;
  struct Picture {
    const char* name;
    cv::Mat (*make)();
  };
  const Picture colour[] = {
      {"icon128.bmp", MakeIcon48},
      {"bitmap133.bmp", [] { return MakeEmblem(); }},
      {"bitmap134.bmp", [] { return MakeTitleBanner(); }},
      {"bitmap136.bmp", [] { return MakeFilmBanner(); }},
      {"bitmap133@2x.bmp", MakeEmblem2x},
      {"bitmap134@2x.bmp", MakeTitleBanner2x},
      {"bitmap136@2x.bmp", MakeFilmBanner2x},
  };
  bool ok = WriteBmp4(folder + "/bitmap131.bmp", MakeIndicator(), StandardPalette());
  for (const Picture& p : colour) {
    ok = WriteBmp24(folder + "/" + p.name, p.make()) && ok;
  }
  ok = WriteIconPngs(folder) && ok;
  if (!ok) {
    std::fprintf(stderr, "could not write every picture into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
