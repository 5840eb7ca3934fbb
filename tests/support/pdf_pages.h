#pragma once
// The first page of a PDF file as pixels, rendered by pdftoppm.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// RGB rows, top first; empty when pdftoppm failed.
struct PdfPage {
  int width = 0, height = 0;
  std::string pixels;
  bool IsColour(int x, int y, int r, int g, int b) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (std::size_t(y) * width + x) * 3;
    return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
  }
  bool IsColourAt(double fx, double fy, int r, int g, int b) const {
    return IsColour(static_cast<int>(width * fx), static_cast<int>(height * fy), r, g, b);
  }
};

// Written beside the PDF as "<stem>-seite.ppm".
inline PdfPage RenderFirstPage(const std::filesystem::path& pdf, int dpi = 30) {
  const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-seite");
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf.string() +
                              "' '" + prefix.string() + "'";
  PdfPage page;
  if (std::system(command.c_str()) != 0) return page;
  std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> page.width >> page.height >> maxValue;
  in.get();
  page.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return page;
}

}  // namespace testsupport
