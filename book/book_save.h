#pragma once
// The book's writers (design mode): compacting the working file page by
// page, saving it to the book path with a backup, saving under another path
// with its companion files, writing the runtime book, and the list of the
// runtime components a distribution carries. The presentation never calls
// them; the test book writer shares their tail writer so that both write
// the same bytes.
//
// Compacting and saving write a new file beside the working one and put it
// in its place only after every read and write succeeded; on a failure the
// working file stays as it was.

#include <cstdint>
#include <string>

#include "book/book_file.h"
#include "platform/file.h"

class TObjectManager;
class TUSStrings;

// The sub-folder of the program folder with a distribution's runtime parts.
extern const char* const RuntimeFolderName;

// The end of a book: the page table at the end of the file (its offset into
// the header), both shared lists and the object directory after it, then
// the file header at 0 once more. The manager writes into `file`.
bool WriteBookTail(TFile& file, TBookFile& book, TObjectManager& manager);

// Writes the book from `source` into the empty `target`: the header and the
// book options, every page record in page order right after them (their
// offsets moved with them), then the tail. A page whose header cannot be
// read or whose record lies beyond the file is passed over and keeps its
// id with offset -1 (it shows empty). On success `book` holds the new
// header and page table; on failure (a failed write) `book` and the
// manager's object directory are as they were.
bool CompactBookFile(TFile& source, TFile& target, TBookFile& book, TObjectManager& manager);

// Empties the list and fills it with the runtime components of a
// distribution for the book options' Flags2, each below the program folder's
// runtime folder, then the order form in the book's folder.
void BuildDistributionFileList(TUSStrings& list, std::uint32_t flags2, const std::string& programFolder,
                               const std::string& bookPath);
// The same for the current book.
void BuildDistributionFileList(TUSStrings& list);

// 1 while a writer loads every page in turn: media objects open no media.
extern std::uint8_t BatchPageWalk;

// Strings of the writers.
constexpr int kSaveNotPossibleString = 1006;
constexpr int kCopyDatabasesQuestionString = 1059;
constexpr int kRuntimeFileWrittenString = 1052;
constexpr int kRuntimeFileErrorString = 2121;
constexpr int kSaveErrorString = 2122;
constexpr int kBackupErrorString = 2123;
constexpr int kConversionStartString = 1015;
constexpr int kConversionDoneString = 1016;
