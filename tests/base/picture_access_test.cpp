#include "base/picture_access.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "pictures/picture_registration.h"
#include "platform/text_codec.h"
#include "tests/base/scoped_state.h"
#include "tests/support/bitmap_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::BitmapFile;
using testsupport::SamplePicture;
using testsupport::TempDir;

namespace {


QImage ImageOf(const TDib* dib) { return dib ? platform::DibToImage(*dib).convertToFormat(QImage::Format_RGB32) : QImage(); }

// What the registered loaders saw.
struct Loaders {
  static inline std::vector<std::string> seen;
  static inline std::vector<bool> existed;
  static inline std::vector<std::pair<int, int>> pcd;
  static inline bool fail = false;
  static inline int openFileCalls = 0;
  static inline std::vector<std::pair<std::int64_t, std::int64_t>> openFileRanges;

  static HGLOBAL File(const char* path) {
    seen.emplace_back(path);
    existed.push_back(fs::exists(platform::ToLinuxPath(path)));
    pcd.emplace_back(PcdResolution, PcdColourMode);
    if (fail) return nullptr;
    return platform::DibFromImage(SamplePicture(), 24).Release();
  }
  // Takes bitmaps only, and checks that the file stands at the entry.
  static HGLOBAL OpenFile(const char* path, TFile& file, std::int64_t start, std::int64_t length) {
    ++openFileCalls;
    openFileRanges.emplace_back(start, length);
    if (!ContainsNoCase(path, ".bmp") || file.Position() != start) return nullptr;
    return platform::DibFromImage(SamplePicture(), 24).Release();
  }
  Loaders() {
    seen.clear();
    existed.clear();
    pcd.clear();
    fail = false;
    openFileCalls = 0;
    openFileRanges.clear();
    SetPictureReaders(File, OpenFile);
  }
  ~Loaders() { SetPictureReaders(nullptr, nullptr); }
};

// A container of a few files packed one after the other behind some bytes.
class TestContainer : public TFileContainerBase {
 public:
  TestContainer(const TempDir& dir, const std::map<std::string, std::string>& files) : dir_(dir) {
    std::string pack = "PACK-HEADER-";
    for (const auto& [name, bytes] : files) {
      entries_[platform::Cp1252Lower(name)] = {name, static_cast<std::int64_t>(pack.size()),
                                               static_cast<std::int64_t>(bytes.size())};
      pack += bytes;
      pack += "--";
    }
    dir.Write("pack.bin", pack);
    file_.Open(dir.Win("pack.bin"), TFile::ReadOnly);
    fs::create_directories(dir.Path() / "extract");
  }
  ~TestContainer() override { ActiveFileContainer = nullptr; }

  bool FindFile(std::string_view name, bool, TUSStrings*, std::int32_t, std::string* found) override {
    const auto it = entries_.find(platform::Cp1252Lower(name));
    if (it == entries_.end()) return false;
    file_.Seek(it->second.offset, TFile::Begin);
    length_ = it->second.length;
    if (found) *found = it->second.name;
    return true;
  }
  TFile& ContainerFile() override { return file_; }
  std::int64_t EntryDataLength() const override { return length_; }
  bool ExtractFile(std::string_view name, BYTE, std::string& path) override {
    extracted.emplace_back(name);
    const auto& e = entries_.at(platform::Cp1252Lower(name));
    std::string bytes(static_cast<std::size_t>(e.length), '\0');
    file_.Seek(e.offset, TFile::Begin);
    file_.Read(bytes.data(), bytes.size());
    const std::string leaf = e.name.substr(e.name.find_last_of('\\') + 1);
    dir_.Write("extract/" + leaf, bytes);
    path = dir_.Win("extract\\" + leaf);
    return true;
  }

  std::vector<std::string> extracted;

 private:
  struct Entry {
    std::string name;
    std::int64_t offset, length;
  };
  const TempDir& dir_;
  std::map<std::string, Entry> entries_;
  TFile file_;
  std::int64_t length_ = 0;
};

struct LoadPictureTest : ::testing::Test {
  TempDir dir;
  Loaders loaders;
};

TEST_F(LoadPictureTest, FromDiskThroughTheLoaders) {
  dir.Write("bild.BMP", BitmapFile(SamplePicture(), 24));
  std::unique_ptr<TDib> dib(LoadPicture(dir.Win("bild.BMP")));
  EXPECT_EQ(ImageOf(dib.get()), SamplePicture());

  dir.Write("foto.jpg", "jpeg bytes");
  dib.reset(LoadPicture(dir.Win("foto.jpg")));
  EXPECT_TRUE(dib);
  EXPECT_EQ(Loaders::seen, (std::vector<std::string>{dir.Win("bild.BMP"), dir.Win("foto.jpg")}));

  EXPECT_EQ(LoadPicture(""), nullptr);
  EXPECT_EQ(LoadPicture(dir.Win("fehlt.bmp")), nullptr);
  Loaders::fail = true;
  EXPECT_EQ(LoadPicture(dir.Win("foto.jpg")), nullptr);
  SetPictureReaders(nullptr, nullptr);
  EXPECT_EQ(LoadPicture(dir.Win("foto.jpg")), nullptr) << "no loader";
  EXPECT_EQ(LoadPicture(dir.Win("bild.BMP")), nullptr) << "no loader";
}

TEST_F(LoadPictureTest, ABitmapInTheContainerIsReadInPlace) {
  TestContainer container(dir, {{"C:\\BILDER\\Bild.bmp", BitmapFile(SamplePicture(), 8)}, {"C:\\X.txt", "text"}});
  ActiveFileContainer = &container;
  std::unique_ptr<TDib> dib(LoadPicture("c:\\bilder\\bild.bmp"));
  EXPECT_EQ(ImageOf(dib.get()), SamplePicture());
  EXPECT_TRUE(container.extracted.empty());
  const std::int64_t start = std::string("PACK-HEADER-").size();
  EXPECT_EQ(Loaders::openFileRanges,
            (std::vector<std::pair<std::int64_t, std::int64_t>>{
                {start, static_cast<std::int64_t>(BitmapFile(SamplePicture(), 8).size())}}));
  EXPECT_TRUE(Loaders::seen.empty());
}

TEST_F(LoadPictureTest, LoadersThatNeedAFileGetAnExtractedCopyThatIsDeletedAfterwards) {
  TestContainer container(dir, {{"C:\\BILDER\\Foto.JPG", "jpeg"}, {"C:\\Scan.tif", "tiff"}, {"C:\\a.gif", "gif"}});
  ActiveFileContainer = &container;
  for (bool fail : {false, true}) {
    Loaders::seen.clear();
    Loaders::existed.clear();
    Loaders::fail = fail;
    std::unique_ptr<TDib> dib(LoadPicture("C:\\BILDER\\Foto.JPG"));
    EXPECT_EQ(dib != nullptr, !fail);
    EXPECT_EQ(Loaders::seen, (std::vector<std::string>{dir.Win("extract\\Foto.JPG")}));
    EXPECT_EQ(Loaders::existed, (std::vector<bool>{true}));
    EXPECT_FALSE(fs::exists(dir.Path() / "extract" / "Foto.JPG")) << "deleted also when the load failed";
  }

  // A TIF that the open-file reader does not take goes through a copy too.
  Loaders::fail = false;
  Loaders::seen.clear();
  std::unique_ptr<TDib> tif(LoadPicture("C:\\Scan.tif"));
  EXPECT_TRUE(tif);
  EXPECT_EQ(Loaders::openFileCalls, 1);
  EXPECT_EQ(Loaders::seen, (std::vector<std::string>{dir.Win("extract\\Scan.tif")}));
  EXPECT_FALSE(fs::exists(dir.Path() / "extract" / "Scan.tif"));

  // Other formats only come from the container's file.
  Loaders::seen.clear();
  EXPECT_EQ(LoadPicture("C:\\a.gif"), nullptr);
  EXPECT_EQ(Loaders::openFileCalls, 2);
  EXPECT_TRUE(Loaders::seen.empty());
  EXPECT_EQ(container.extracted, (std::vector<std::string>{"C:\\BILDER\\Foto.JPG", "C:\\BILDER\\Foto.JPG",
                                                           "C:\\Scan.tif"}));

  // A name the container does not hold comes from disk.
  dir.Write("platte.bmp", BitmapFile(SamplePicture(), 24));
  std::unique_ptr<TDib> disk(LoadPicture(dir.Win("platte.bmp")));
  EXPECT_EQ(ImageOf(disk.get()), SamplePicture());
}

TEST_F(LoadPictureTest, PhotoCdSettingsHoldForOneCall) {
  dir.Write("a.pcd", "pcd");
  ASSERT_EQ(PcdResolution, 3);
  ASSERT_EQ(PcdColourMode, 2);
  std::unique_ptr<TDib> dib(LoadPictureWithPcdOptions(dir.Win("a.pcd"), 5, 1));
  EXPECT_EQ(Loaders::pcd, (std::vector<std::pair<int, int>>{{5, 1}}));
  EXPECT_EQ(PcdResolution, 3);
  EXPECT_EQ(PcdColourMode, 2);
}

TEST(PictureFields, BitmapAtFilePosLeavesThePosition) {
  TempDir dir;
  dir.Write("f.bin", "xxBM" + std::string(12, '\0') + "BMshort");
  TFile file(dir.Win("f.bin"), TFile::ReadOnly);
  const struct {
    std::int64_t at;
    bool bitmap;
  } cases[] = {{0, false}, {2, true}, {16, false}, {100, false}};
  for (const auto& c : cases) {
    file.Seek(c.at);
    EXPECT_EQ(IsBitmapAtFilePos(file), c.bitmap) << c.at;
    EXPECT_EQ(file.Position(), c.at);
  }
}

struct Resolver {
  static inline std::vector<std::string> names;
  static void Resolve(std::string& name) {
    names.push_back(name);
    name = "C:\\AUFGELOEST\\" + name.substr(name.find_last_of('\\') + 1);
  }
};

TEST(PictureFields, EmbeddedPicturesRoundTripThroughATemporaryFile) {
  RegisterPictureReaders();  // the program's bitmap reader
  TempDir dir, temp;
  ScopedEnv tmp("TMPDIR", temp.Path().string());
  const std::string bmp = BitmapFile(SamplePicture(), 24);
  dir.Write("Logo.bmp", bmp);
  {
    TFile out(dir.Win("record.dat"), TFile::WriteOnly | TFile::Create | TFile::Truncate);
    EXPECT_TRUE(WriteEmbeddedFile("", out));
    EXPECT_TRUE(WriteEmbeddedFile(dir.Win("fehlt.bmp"), out));
    EXPECT_TRUE(WriteEmbeddedFile(dir.Win("Logo.bmp"), out));
    TFieldWriter(out).Int32(12345);
  }
  const std::string record = dir.Read("record.dat");
  EXPECT_EQ(record.substr(0, 6), std::string(6, '\0')) << "an empty name is 6 bytes";
  const std::size_t missing = 2 + dir.Win("fehlt.bmp").size() + 4;
  EXPECT_EQ(record.size(), 6 + missing + 2 + dir.Win("Logo.bmp").size() + 4 + bmp.size() + 4);

  SetBookPathResolver(Resolver::Resolve);
  TFile in(dir.Win("record.dat"), TFile::ReadOnly);
  TEmbeddedPicture field;
  field.Picture = std::make_unique<TDib>(platform::DibFromImage(SamplePicture(), 8));
  EXPECT_TRUE(ReadEmbeddedPicture(field, in));
  EXPECT_EQ(field.FileName, "C:\\AUFGELOEST\\");
  EXPECT_FALSE(field.Picture) << "the old picture goes";
  EXPECT_TRUE(ReadEmbeddedPicture(field, in));
  EXPECT_FALSE(field.Picture);
  EXPECT_TRUE(ReadEmbeddedPicture(field, in));
  EXPECT_EQ(field.FileName, "C:\\AUFGELOEST\\Logo.bmp");
  EXPECT_EQ(ImageOf(field.Picture.get()), SamplePicture());
  std::int32_t after = 0;
  EXPECT_TRUE(TFieldReader(in).Int32(after));
  EXPECT_EQ(after, 12345) << "the file stands after the field";
  SetBookPathResolver(nullptr);
  EXPECT_EQ(Resolver::names.size(), 3u);
  EXPECT_TRUE(fs::is_empty(temp.Path())) << "no temporary file stays";
}

TEST(PictureFields, AFieldLongerThanItsFileIsDamaged) {
  TempDir dir;
  {
    TFile out(dir.Win("kaputt.dat"), TFile::WriteOnly | TFile::Create | TFile::Truncate);
    TFieldWriter w(out);
    w.String("a.bmp");
    w.Int32(1000);
    w.Bytes("BM", 2);
  }
  TFile in(dir.Win("kaputt.dat"), TFile::ReadOnly);
  TEmbeddedPicture field;
  EXPECT_FALSE(ReadEmbeddedPicture(field, in));
  EXPECT_FALSE(field.Picture);
  EXPECT_EQ(field.FileName, "a.bmp");
}

}  // namespace
