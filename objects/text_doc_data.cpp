/*
 * Keeps the text record's stored fields in step with the font and brush derived from them: a
 * change to Font, BackColor or the system-colour flag must be followed by LoadResources, which
 * drops both objects and builds them anew. Read and Write go through the same order inside the
 * record's frame: the fixed fields, the text if the record carries it, then the scroll-bar
 * settings. A linked record takes its text from the named file, and Read has the open book resolve
 * that name before the file is loaded.
 */
#include "objects/text_doc_data.h"

#include <algorithm>

#include "base/files.h"
#include "base/picture_access.h"
#include "base/strings.h"
#include "base/window_helpers.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "objects/rich_text_loader.h"
#include "platform/file.h"
#include "platform/text_codec.h"

namespace {

// Tenths of a point, so the default font is 9 points.
constexpr int kDefaultPointTenths = 90;
// The system's window colour, which the flag asks for instead of BackColor.
constexpr COLORREF kSystemWindowColour = RGB(255, 255, 255);

}  // namespace

// --- the record -------------------------------------------------------------------

void TTextDocData::InitDefaults() {
  Flags = kDefaultDocFlags;
  BackColor = RGB(192, 192, 192);
  Text.clear();
  FileName.clear();
  InitFontData(Font, PointSizeToFontHeight(kDefaultPointTenths), true, "Arial");
  TranspMark = 0;
  Margin = 0;
  TargetObjectId = -1;
  Reserved.fill(0);
  ScrollBar.DeleteBitmaps();
  ScrollBar.Reset();
  LoadResources();
}

void TTextDocData::FreeResources() {
  FontObject.reset();
  BackBrush.reset();
}

void TTextDocData::BuildResources() {
  FontObject.reset(CreateFontFromData(Font));
  BackBrush = std::make_unique<TBrush>((Flags & DocFlagSystemColor) ? kSystemWindowColour : BackColor);
}

void TTextDocData::LoadResources() {
  FreeResources();
  BuildResources();
}

void TTextDocData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  // The defaults are already in place here, so a null or a record of another type leaves this one
  // reset rather than half copied.
  const auto* doc = dynamic_cast<const TTextDocData*>(other);
  if (!doc) return;
  TData::Assign(other);
  Text = doc->Text;
  FileName = doc->FileName;
  BackColor = doc->BackColor;
  Font = doc->Font;
  Font.Style = nullptr;  // not ours to share
  TranspMark = doc->TranspMark;
  // Replaces the font and brush that InitDefaults built for the default values.
  LoadResources();
  Reserved = doc->Reserved;
  ScrollBar.DeleteBitmaps();
  ScrollBar.Reset();
  ScrollBar.CopySettings(doc->ScrollBar);
  Margin = doc->Margin;
  TargetObjectId = doc->TargetObjectId;
}

bool TTextDocData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.UInt32(BackColor) && reader.FontData(Font);
  // Runs before the result is checked, so a record cut short still has its resources rebuilt from
  // what was read.
  LoadResources();
  ok = ok && reader.String(FileName) && reader.UInt8(TranspMark) && reader.UInt16(Margin) &&
       reader.Int32(TargetObjectId) && reader.Bytes(Reserved.data(), Reserved.size());
  if (!ok) return EndFramedRead(reader, start, false);

  bool converted = false;
  // The new flag makes Write leave the text out from now on. This record still has it in the
  // stream, though, and converted remembers to read past it; otherwise the scroll-bar settings
  // would be read from the wrong place.
  if (!(Flags & DocFlagEmbedded) && !(Flags & kLinkedContent)) {
    Flags |= kLinkedContent;
    converted = true;
  }
  if (TOpenBook* book = OpenBook()) {
    TContainerActionInfo info;
    info.Register = IsLinked() ? 1 : 0;
    book->ResolveFile(&info, FileName, nullptr, nullptr);
    if (book->CollectingUsedFiles() && (Flags & DocFlagLinks)) {
      TUSStrings visited;
      CollectLoadRtfTargets(FileName, visited);
    }
  }
  if (IsLinked()) {
    LoadLinkedPlainText();
    if (converted) ok = reader.String(Text);
  } else if (start >= 0 && reader.Position() - start < RecordLength) {
    // Text is optional in an embedded record: once the position is RecordLength bytes past the
    // start, nothing is left to read.
    ok = reader.String(Text);
  }
  if (ok && (Flags & DocFlagScrollBarBlock)) {
    ScrollBar.DeleteBitmaps();
    ok = ScrollBar.ReadSettings(reader);
  }
  return EndFramedRead(reader, start, ok);
}

bool TTextDocData::Write(TFieldWriter& writer) {
  // Read looks for the settings only under this flag, so it is set before the frame begins.
  Flags |= DocFlagScrollBarBlock;
  const std::int64_t start = BeginFramedWrite(writer);
  bool ok = writer.UInt32(BackColor) && writer.FontData(Font) && writer.String(FileName) &&
            writer.UInt8(TranspMark) && writer.UInt16(Margin) && writer.Int32(TargetObjectId) &&
            writer.Bytes(Reserved.data(), Reserved.size());
  if (ok && !IsLinked()) ok = writer.String(Text);
  ok = ok && ScrollBar.WriteSettings(writer);
  // The frame is closed even after a failed field; only then does the failure count.
  return EndFramedWrite(writer, start) && ok;
}

bool TTextDocData::LoadLinkedPlainText() {
  if (Flags & DocFlagEmbedded) return true;
  if (FileName.empty() || !FileExists(FileName)) return false;
  const std::size_t dot = FileName.rfind('.');
  // Only the part from the last dot counts: "notes.rtf" is left alone, "notes.rtf.txt" is read as
  // text.
  if (dot != std::string::npos && platform::EqualNoCase(FileName.substr(dot), ".RTF")) return true;
  Text.clear();
  if (ActiveFileContainer && ActiveFileContainer->FindFile(FileName, false, nullptr, 0, nullptr)) {
    const std::int64_t length = std::max<std::int64_t>(0, ActiveFileContainer->EntryDataLength());
    std::string bytes(static_cast<std::size_t>(length), '\0');
    const long got = ActiveFileContainer->ContainerFile().Read(bytes.data(), bytes.size());
    // Shrinks to what really arrived. A failed read gives an empty text and still returns true.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    Text = std::move(bytes);
    return true;
  }
  TFile file;
  if (!file.Open(FileName, TFile::ReadOnly | TFile::TypeBinary, TFile::PermRead)) return false;
  std::string bytes(kPlainTextLimit, '\0');
  const long got = file.Read(bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  Text = std::move(bytes);
  return true;
}

TData* CreateTextDocData() { return new TTextDocData(); }
