#pragma once
// Between a rich-text document's source and its window: streaming a
// document in from a file, the file container or the record's own text;
// turning the author's link marks ("\BEGIN_ZAVPARM" link text
// "\ZAVPARM={" command "}", visible text of the document) into link spots;
// the cache of cleaned documents in temporary files, so that a document is
// cleaned once per run; the collector of documents reachable through
// "LOADRTF=" links and the plain text of a linked RTF file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/strings.h"
#include "platform/richedit/rich_edit.h"

class TWindow;
class TTextDocData;
class THighEditChildWindow;

// One link spot: positions Start <= p < End of the cleaned text hit it.
struct TFindBookM {
  std::string Param;  // the link command
  std::int32_t Start = -1;
  std::int32_t End = -1;
  bool Hits(int position) const { return Start <= position && position < End; }
  friend bool operator==(const TFindBookM&, const TFindBookM&) = default;
};

// One cleaned document.
struct RTFFileCache {
  std::string SourceName;  // as the loader was given it; compared without regard to case
  std::string TempName;    // the temporary file with the cleaned RTF
  std::vector<TFindBookM> Spots;
};

// The process-wide cache. Its temporary files are deleted at exit, each
// only while it is still the file this program made.
class TRtfFileCacheManager {
 public:
  TRtfFileCacheManager() = default;
  ~TRtfFileCacheManager() { Clear(); }
  TRtfFileCacheManager(const TRtfFileCacheManager&) = delete;
  TRtfFileCacheManager& operator=(const TRtfFileCacheManager&) = delete;

  // The first entry of the name, or null.
  const RTFFileCache* Find(const std::string& name) const;
  // Takes the entry; its file was just made by this program.
  void Add(std::unique_ptr<RTFFileCache> entry);
  int Count() const { return static_cast<int>(entries_.size()); }
  // Deletes the temporary files and the entries.
  void Clear();

 private:
  struct Entry {
    std::unique_ptr<RTFFileCache> cache;
    std::uint64_t device = 0, inode = 0;  // of the file made
    bool known = false;
  };
  std::vector<Entry> entries_;
};
TRtfFileCacheManager& RTFFileCacheManager();

// The running number that names each load of an embedded document.
extern std::int32_t EmbeddedDocCounter;

// Link commands are fetched into a buffer of this size: longer ones are cut.
constexpr std::size_t kMaxLinkCommand = 511;

// Stream callbacks (EDITSTREAM cookies: a TFile*, a TMemoryStreamSource*,
// a TFile* opened for writing).
struct TMemoryStreamSource {
  const char* Buffer = nullptr;
  std::size_t Length = 0;
  std::size_t Position = 0;
};
DWORD StreamFromFileHandle(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb);
DWORD StreamFromMemory(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb);
DWORD StreamToOutputFile(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb);
bool StreamOutRichText(TRichEdit& window, class TFile& output, UINT format);
// False without an open file container or when it lacks the name.
bool StreamInFromContainer(const std::string& name, TRichEdit& window, UINT format);

// Loads the owner's document into its window (see the record's flags):
// false without a window, for a linked document without a name, or one
// whose name lacks ".RTF" when an RTF name is required.
bool LoadRichText(const std::string& fileName, THighEditChildWindow* window, COLORREF colour, bool requireRtfName,
                  bool placeWindow);

// Every document reachable through "LOADRTF=" links passes once through
// the book's resolver with the register option; visited refuses
// duplicates (the caller's list).
void CollectLoadRtfTargets(const std::string& fileName, TUSStrings& visited);

// The file-reference operation of the rich-text kinds: a linked record's
// file name in `text` becomes the file's plain text (empty when it cannot
// be read); embedded records leave it. Both outputs become -1. Always 1.
int ReadFileAsPlainText(TWindow* parent, TTextDocData& record, int index, std::string& text, int& a, int& b);

// The file reference of a rich-text record: whether it is linked, its file
// name through the book's resolver and as stored. False without a record.
bool TextDocFileRef(const TTextDocData* record, bool& linked, std::string& path, std::string& field);
// New content for a rich-text record: a linked record takes the text as
// its file name, through the book's resolver with the register option, and
// reads that file's plain text; an embedded one takes it as its text.
void SetTextDocContent(TTextDocData& record, const std::string& text);
