#include "actions/action_interpreter.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "actions/action_kinds.h"
#include "actions/database_actions.h"
#include "actions/file_actions.h"
#include "actions/html_actions.h"
#include "actions/install_actions.h"
#include "actions/object_actions.h"
#include "actions/online_actions.h"
#include "actions/page_actions.h"
#include "actions/pending_actions.h"
#include "actions/print_actions.h"
#include "actions/text_actions.h"
#include "book/book_struct.h"
#include "platform/text_codec.h"

namespace {

struct TKindHandler {
  int Kind;
  TActionHandler Handler;
};

constexpr TActionHandler kNotYet = RunNotYetBuilt;
constexpr TActionHandler kNothing = RunNoAction;

// -333 first, then 0 to 102 in order: a kind's handler is found by its
// position.
// clang-format off
const TKindHandler kKindHandlers[] = {
    {-333, RunPressButton},  // press a button
    // media control, end of the presentation, notice
    {0, RunMediaCommand},
    {1, RunMediaCommand},
    {2, RunMediaCommand},
    {3, RunMediaCommand},
    {4, RunMediaCommand},
    {5, RunMediaCommand},
    {6, RunMediaCommand},
    {7, kNothing},
    {8, RunQuit},
    {9, RunShowNotice},
    // page jumps, files, objects
    {10, RunRelativeJump},
    {11, RunAbsoluteJump},
    {12, RunRangeJump},
    {13, RunProgramOrDocument},
    {14, RunCopyFile},
    {15, RunUnzipArchive},
    {16, RunCopyFolder},
    {17, RunHideObject},
    {18, RunShowObject},
    {19, kNothing},
    {20, kNothing},
    {21, RunLoadProject},
    {22, RunPrintDocumentFile},
    {23, RunPrintObjectDocument},
    {24, RunDatabaseControl},
    {25, RunObjectPictureFullScreen},
    {26, RunPictureFileFullScreen},
    {27, RunPrintObjectPicture},
    {28, RunPrintPictureFile},
    {29, RunVisitedBack},
    // printing, clipboard, search, albums, music, info box, speed
    {30, RunPrintPage},
    {31, RunObjectPictureToClipboard},
    {32, RunSearchWindow},
    {33, RunObjectOverview},
    {34, RunFileOverview},
    {35, RunPictureFileToClipboard},
    {36, RunMinimise},
    {37, RunMusicOff},
    {38, RunMusicOn},
    {39, RunInfoBox},
    {40, RunStepSpeed},
    // internet, installation, registered files
    {41, RunOpenAddress},
    {42, RunRegisterInstallation},
    {43, RunChooseProgramGroup},
    {44, RunChooseTargetDirectory},
    {45, RunInstallation},
    {46, RunOpenRegisteredFile},
    // slide windows, wallpaper, rich-text documents, record export
    {47, kNotYet},
    {48, kNotYet},
    {49, kNotYet},
    {50, kNotYet},
    {51, kNotYet},
    {52, kNotYet},
    {53, kNotYet},
    {54, RunRichTextBack},
    {55, RunRichTextForward},
    {56, kNotYet},
    {57, kNotYet},
    {58, kNotYet},
    // HTML windows
    {59, RunHtmlWindowCommand},
    {60, RunHtmlWindowCommand},
    {61, RunHtmlWindowCommand},
    {62, RunHtmlWindowCommand},
    {63, RunHtmlWindowCommand},
    {64, RunHtmlWindowCommand},
    {65, RunHtmlWindowCommand},
    {66, RunHtmlWindowCommand},
    {67, RunHtmlWindowCommand},
    {68, RunHtmlWindowCommand},
    {69, RunHtmlWindowCommand},
    {70, RunHtmlWindowCommand},
    // video, texts, last action, playlists, shell clipboard, tooltips
    {71, RunVideoFullScreen},
    {72, RunTextToClipboard},
    {73, RunHistoryBack},
    {74, RunHistoryForward},
    {75, kNotYet},
    {76, kNotYet},
    {77, RunFileToShellClipboard},
    {78, RunTooltipsOn},
    {79, RunTooltipsOff},
    // e-mail, dial-up, FTP, outside databases, MySQL, shopping basket
    {80, RunSendMail},
    {81, RunDialUp},
    {82, RunFtpTransfer},
    {83, RunDatabaseImport},
    {84, RunDatabaseExport},
    {85, RunMySQLStartServer},
    {86, RunMySQLStopServer},
    {87, RunMySQLCommand},
    {88, RunMySQLOpen},
    {89, RunAddToBasket},
    {90, RunEditBasket},
    {91, RunGoOnline},
    {92, RunTableViewCommand},
    // database records, help, playlists, history forward
    {93, kNotYet},
    {94, RunHelpFile},
    {95, kNotYet},
    {96, kNotYet},
    {97, kNotYet},
    {98, kNotYet},
    {99, kNotYet},
    {100, kNotYet},
    {101, kNotYet},
    {102, RunVisitedForward},

};
// clang-format on
static_assert(std::size(kKindHandlers) == kActionKindCount + 1, "a handler for every kind");

// A repetition's delay: intervals beyond the message's range wait as long
// as it can, instead of wrapping to a delay that is due at once.
std::int32_t RepeatDelay(std::uint32_t interval) {
  constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(interval > kMax ? kMax : interval);
}

// The queued action itself is repeated, not the copy a kind may have
// changed; the repetition belongs to no chain.
void QueueRepetition(TBookStruct& book, std::int32_t key, std::uint32_t interval) {
  const TActionStruct* queued = FindPendingAction(&book, key);
  if (!queued || !PendingActionQueue) return;
  auto entry = std::make_unique<TActionKeyStruct>();
  entry->Action = std::make_unique<TActionStruct>(*queued);
  entry->Action->Book = &book;
  entry->Action->SenderId = TActionStruct::kSentByBook;
  entry->Key = PendingActionQueue->NewKey();
  QueueEntry(book, std::move(entry), RepeatDelay(interval), kDefaultTimeOut);
}

}  // namespace

TActionEnd RunNoAction(TActionCall&) { return TActionEnd::Tail; }

TActionEnd RunNotYetBuilt(TActionCall& call) {
  call.Interpreter.TraceNotYetBuilt(call.Action.Kind);
  return TActionEnd::Tail;
}

TActionHandler FindActionHandler(int kind) {
  std::size_t at = 0;
  if (kind == TActionStruct::kPressButton)
    at = 0;
  else if (kind >= 0 && kind < kActionKindCount)
    at = static_cast<std::size_t>(kind) + 1;
  else
    return nullptr;
  const TKindHandler& entry = kKindHandlers[at];
  return entry.Kind == kind ? entry.Handler : nullptr;
}

TActionInterpreter::TActionInterpreter(TTrace trace) : trace_(std::move(trace)) {
  if (!trace_) trace_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

void TActionInterpreter::Run(TBookStruct& book, const TActionStruct& action, std::int32_t key) {
  // From here on the given action may go (a page change flushes the
  // queue that owns it); the call works on its copy and looks up by key.
  TActionCall call(book, action, key, *this);
  const TActionHandler handler = FindActionHandler(call.Action.Kind);
  const TActionEnd end = handler ? handler(call) : TActionEnd::Tail;
  if (end == TActionEnd::SkipTail || !call.FinishEntry) return;
  if (call.Action.Flags & TActionStruct::kRepeat) QueueRepetition(book, key, call.Action.RepeatInterval);
  RemovePendingAction(&book, key);
}

void TActionInterpreter::TraceNotYetBuilt(int kind) {
  if (!traced_.insert(kind).second) return;
  std::string line = "zavrun32: action kind " + std::to_string(kind);
  const std::string name = ActionKindName(kind);
  if (!name.empty()) line += " \"" + platform::Cp1252ToUtf8(name) + "\"";
  trace_(line + " does nothing yet");
}
