#pragma once
// Looks into page records through the page table without loading a page
// (the book's page queries), and two small helpers. Every query first reads
// the page's header at its table entry; a page whose header cannot be read
// gives the query's negative answer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_options.h"
#include "book/object_records.h"
#include "book/page_database.h"
#include "platform/file.h"

// Whether a palette or the status line of the page (index -1: of any page)
// is shown. False for another index outside the table, when a page's header
// cannot be read, and for a damaged palette section (more records than the
// 12 palettes and 1 status line).
bool AnyPageHasPalette(TFile& file, const std::vector<TPagePointer>& pageTable, int index);
// The page's own options. True with nothing read (hasOwn false) when the
// page has no options section; `unlocked` false when the options' password
// dialog was not closed with OK. False for an index outside the table, an
// unreadable header or a damaged options record.
bool ReadPageOptions(TFile& file, const std::vector<TPagePointer>& pageTable, int index, TBookStructOptions& out,
                     bool* hasOwn, bool interactive, bool* unlocked, std::int32_t pageId);
// The database reference stored after the page's object header record.
bool GetPageDatabaseInfo(TFile& file, const std::vector<TPagePointer>& pageTable, int index, TdBaseInfo& out);
// The number of page objects the header names; 0 when it cannot be read.
std::int16_t GetPageObjectCount(TFile& file, const std::vector<TPagePointer>& pageTable, int index);
// Entry n of the page's object list (of `count` entries): its header record
// and its data record.
bool ReadPageObjectRecord(TFile& file, const std::vector<TPagePointer>& pageTable, int index, int count, int n,
                          TObjectInfo& header, std::unique_ptr<TData>& data);

// "12,7" gives 12 and 7, "5" gives 5 and 0, "3,4,9" gives 3 and 4; each part
// as atol reads it.
void ParseCommaPair(const std::string& text, std::int32_t* first, std::int32_t* second);
// False for an empty name; otherwise true, the name resolved in place from
// the active file container when that holds it.
bool ResolveContainerFile(std::string& name);
