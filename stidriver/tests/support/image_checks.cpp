// Checks of the bitmaps a scan hands out, by outside tools (ImageMagick).
#include "image_checks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "testsupport/tools.h"

std::string ScratchPath(const std::string& name) {
  static int counter = 0;
  return ::testing::TempDir() + name + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".bmp";
}

std::string Identify(const std::vector<BYTE>& bmp, const std::string& name) {
  const std::string path = ScratchPath(name);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  const std::string text = pelmo::test::RunCommand("identify -units PixelsPerInch -format '%w %h %z %x %y' " +
                                                    pelmo::test::ShellQuote(path) + " 2>/dev/null")
                               .output;
  std::remove(path.c_str());
  // The resolutions rounded to whole dots per inch (pixels per metre do not give exact ones).
  unsigned w = 0, h = 0, depth = 0;
  double x = 0, y = 0;
  if (std::sscanf(text.c_str(), "%u %u %u %lf %lf", &w, &h, &depth, &x, &y) != 5) return text;
  char out[96];
  std::snprintf(out, sizeof out, "%u %u %u %.0f %.0f", w, h, depth, x, y);
  return out;
}

bool Upright(const std::vector<BYTE>& bmp, const std::string& name) {
  const std::string path = ScratchPath(name + "_upright");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  auto spread = [&](const char* side) {
    const std::string text = pelmo::test::RunTool("convert " + pelmo::test::ShellQuote(path) + " -gravity " + side +
                                                  " -crop 100%x15%+0+0 +repage -format '%[fx:standard_deviation]' info: "
                                                  "2>/dev/null");
    double value = -1;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1) value = -1;
    return value;
  };
  const double top = spread("North"), bottom = spread("South");
  std::remove(path.c_str());
  return top > 0.05 && bottom >= 0 && bottom < 0.01;
}
