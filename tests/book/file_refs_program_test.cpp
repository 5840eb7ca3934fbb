// The program's registration gives the document kinds their file
// reference: a linked document's name becomes its plain text.
#include <gtest/gtest.h>

#include <string>

#include "book/presentation_services.h"
#include "objects/register_objects.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ProgramFileReferences, TheDocumentKindsReadTheLinkedDocumentsText) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  dir.Write("doc.rtf", R"({\rtf1 Hallo {\b Welt}\par zwei})");
  for (std::int16_t type : {8, 15}) {
    std::string path = dir.Win("doc.rtf");
    std::int32_t a = 0, b = 0;
    EXPECT_TRUE(ResolveFileRefForType(type, path, a, b)) << type;
    EXPECT_EQ(path, "Hallo Welt\r\nzwei") << type;
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
  }
  // A missing document leaves no text.
  std::string path = dir.Win("fehlt.rtf");
  std::int32_t a = 0, b = 0;
  EXPECT_TRUE(ResolveFileRefForType(8, path, a, b));
  EXPECT_EQ(path, "");
}

}  // namespace
