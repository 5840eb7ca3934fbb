/*
 * Decodes cursor, icon and animated cursor files into pictures with hot spots and shows them on Qt
 * widgets. Decoded cursors go into a list that only grows, and a handle is a fixed base plus the
 * position in that list. A still cursor is set on the widget once; an animated one runs on a
 * single-shot timer that ShowStep starts anew for each step. There is one animation at a time,
 * held in Running(), and neither it nor the list is locked, so everything here belongs on the GUI
 * thread.
 */
#include "platform/window/cursors.h"

#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"

// The program's cursor resources, compiled in.
extern const char kHandCursor[];
// The size comes separately because cursor data holds zero bytes, so its end cannot be found as a
// string's can.
extern const std::size_t kHandCursorSize;

namespace platform::detail {
namespace {

// Handles of loaded cursors lie above those of the system cursors.
constexpr std::uintptr_t kLoadedBase = 0x40000;
// .ani rates count in jiffies of 1/60 s.
constexpr int kJiffyMs = 1000 / 60;
constexpr std::uint32_t kAniFramesAreCursors = 0x1;  // AF_ICON
constexpr std::uint32_t kAniHasSequence = 0x2;       // AF_SEQUENCE
// Cursors are shown at the system's cursor size.
constexpr int kCursorSize = 32;

struct Frame {
  QImage image;
  QPoint hotSpot;
};

// A step names a frame by index, so a picture shown several times in a cycle is stored once.
struct Step {
  int frame = 0;
  int ms = kJiffyMs;
};

// A kept cursor has at least one frame, and its steps are either empty or two and more, each with
// a valid frame index. The display code relies on this and does not check again.
struct LoadedCursor {
  std::vector<Frame> frames;
  std::vector<Step> steps;  // empty: one still frame
};

// Entries are never removed, so a handle stays valid until the program ends. The unique_ptr keeps
// each cursor at its address while the vector grows.
std::vector<std::unique_ptr<LoadedCursor>>& Loaded() {
  static std::vector<std::unique_ptr<LoadedCursor>> loaded;
  return loaded;
}

// Handle 0x40002 gives entry 2. Null and the system cursors lie below the base and give nullptr.
LoadedCursor* Find(HCURSOR cursor) {
  const auto v = reinterpret_cast<std::uintptr_t>(cursor);
  if (v < kLoadedBase || v - kLoadedBase >= Loaded().size()) return nullptr;
  return Loaded()[v - kLoadedBase].get();
}

HCURSOR Keep(std::unique_ptr<LoadedCursor> cursor) {
  Loaded().push_back(std::move(cursor));
  return reinterpret_cast<HCURSOR>(kLoadedBase + Loaded().size() - 1);
}

// Reads low byte first: 34 12 gives 0x1234. The casts to unsigned char keep bytes from 0x80 up
// from being sign-extended. The caller must have checked that at + 1 lies inside b.
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// One cursor of an icon directory (type 2 cursor, type 1 icon): the entry
// nearest the cursor size, its picture read by Qt from a directory of that
// one entry, and its hot spot (an icon's is its centre).
bool DecodeCursorFile(std::string_view b, Frame& out) {
  constexpr std::size_t kHeader = 6, kEntry = 16;
  if (b.size() < kHeader || U16(b, 0) != 0) return false;
  const std::uint16_t type = U16(b, 2), count = U16(b, 4);
  // The whole directory must be present, 54 bytes for three entries, so the loop below can read
  // each entry without further checks.
  if ((type != 1 && type != 2) || count == 0 || b.size() < kHeader + kEntry * count) return false;
  int best = -1, bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t e = kHeader + kEntry * static_cast<std::size_t>(i);
    // A stored 0 means 256, which does not fit in a byte.
    const int w = static_cast<unsigned char>(b[e]) ? static_cast<unsigned char>(b[e]) : 256;
    const int h = static_cast<unsigned char>(b[e + 1]) ? static_cast<unsigned char>(b[e + 1]) : 256;
    const int score = std::abs(w - kCursorSize) + std::abs(h - kCursorSize);
    // The lowest score wins and a tie keeps the earlier entry: 32x32 scores 0, while 16x16 and
    // 48x48 both score 32.
    if (best < 0 || score < bestScore) best = i, bestScore = score;
  }
  const std::size_t e = kHeader + kEntry * static_cast<std::size_t>(best);
  const std::uint32_t size = U32(b, e + 8), offset = U32(b, e + 12);
  // The offset is tested first so that the subtraction cannot wrap, and size is compared with what
  // remains because offset + size could overflow 32 bits.
  if (offset > b.size() || size > b.size() - offset || size == 0) return false;
  std::string single(b.substr(0, kHeader));
  // Sets the 16-bit entry count to 1, low byte first; the type before it stays.
  single[4] = 1;
  single[5] = 0;
  // Takes the entry without its last four bytes, the picture's offset, which is written anew as 22
  // (6 + 16) since the picture now follows directly.
  single += b.substr(e, 12);
  const std::uint32_t newOffset = kHeader + kEntry;
  for (int k = 0; k < 4; ++k) single += static_cast<char>((newOffset >> (8 * k)) & 0xFF);
  single += b.substr(offset, size);
  QByteArray bytes(single.data(), static_cast<qsizetype>(single.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, type == 2 ? "cur" : "ico");
  QImage image = reader.read();
  if (image.isNull()) return false;
  out.image = image.convertToFormat(QImage::Format_ARGB32);
  // A cursor's entry keeps the hot spot where an icon's keeps planes and bit depth, so those
  // fields cannot be used for an icon. A 32x32 icon gets (16, 16).
  out.hotSpot = type == 2 ? QPoint(U16(b, e + 4), U16(b, e + 6)) : QPoint(image.width() / 2, image.height() / 2);
  return true;
}

// Both views point into the caller's bytes and must not outlive them.
struct Chunk {
  std::string_view id;
  std::string_view data;
};

// The chunks of a RIFF body, each padded to an even length.
std::vector<Chunk> Chunks(std::string_view b) {
  std::vector<Chunk> out;
  std::size_t at = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = U32(b, at + 4);
    // A chunk that claims more than is left ends the walk; those before it are kept.
    if (size > b.size() - at - 8) break;
    out.push_back({b.substr(at, 4), b.substr(at + 8, size)});
    // The stored size leaves out the padding byte: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return out;
}

std::unique_ptr<LoadedCursor> DecodeAnimated(std::string_view b) {
  const std::uint32_t riffSize = U32(b, 4);
  // The RIFF size includes the four bytes of the form type, hence the - 4: a size of 100 gives a
  // body of 96 bytes from offset 12. A shorter file limits it, and a size below 4 gives an empty
  // body. The caller has checked that 12 bytes exist.
  std::string_view body = b.substr(12, std::min<std::size_t>(b.size() - 12, riffSize >= 4 ? riffSize - 4 : 0));
  std::uint32_t steps = 0, defaultRate = 0, flags = 0;
  bool haveHeader = false;
  std::vector<std::uint32_t> rates, sequence;
  auto cursor = std::make_unique<LoadedCursor>();
  auto numbers = [](std::string_view data) {
    std::vector<std::uint32_t> v;
    for (std::size_t i = 0; i + 4 <= data.size(); i += 4) v.push_back(U32(data, i));
    return v;
  };
  for (const Chunk& c : Chunks(body)) {
    // 36 bytes are needed because the last field read starts at 32.
    if (c.id == "anih" && c.data.size() >= 36) {
      haveHeader = true;
      steps = U32(c.data, 8);
      defaultRate = U32(c.data, 28);
      flags = U32(c.data, 32);
    } else if (c.id == "rate") {
      rates = numbers(c.data);
    } else if (c.id == "seq ") {
      sequence = numbers(c.data);
    } else if (c.id == "LIST" && c.data.size() >= 4 && c.data.substr(0, 4) == "fram") {
      for (const Chunk& f : Chunks(c.data.substr(4))) {
        Frame frame;
        if (f.id == "icon" && DecodeCursorFile(f.data, frame)) cursor->frames.push_back(std::move(frame));
      }
    }
  }
  // Frames kept as raw bitmaps instead of cursors are not read.
  if (!haveHeader || !(flags & kAniFramesAreCursors) || cursor->frames.empty()) return nullptr;
  const int frames = static_cast<int>(cursor->frames.size());
  // Without a step count, the frames run through once each.
  if (steps == 0) steps = static_cast<std::uint32_t>(frames);
  for (std::uint32_t i = 0; i < steps; ++i) {
    Step s;
    if (flags & kAniHasSequence) {
      // The header may announce more steps than the sequence holds; stopping here also bounds the
      // loop.
      if (i >= sequence.size()) break;
      // Drops a step that names no existing frame. i still advances, so later steps keep their own
      // rates.
      if (sequence[i] >= static_cast<std::uint32_t>(frames)) continue;
      s.frame = static_cast<int>(sequence[i]);
    } else {
      if (i >= static_cast<std::uint32_t>(frames)) break;
      s.frame = static_cast<int>(i);
    }
    const std::uint32_t jiffies = i < rates.size() ? rates[i] : defaultRate;
    // At least one jiffy, since 0 would fire the timer without pause; at most 60000, so that the
    // product fits an int. A rate of 10 gives 10 * 1000 / 60 = 166 ms.
    s.ms = static_cast<int>(std::clamp<std::uint32_t>(jiffies, 1, 60000)) * 1000 / 60;
    cursor->steps.push_back(s);
  }
  if (cursor->steps.empty()) return nullptr;
  if (cursor->steps.size() == 1) {
    // One step needs no timer, so it becomes a still cursor of that frame. The braces copy the
    // frame before the old list is replaced.
    cursor->frames = {cursor->frames[static_cast<std::size_t>(cursor->steps[0].frame)]};
    cursor->steps.clear();
  }
  return cursor;
}

// The running animation: which cursor, on which widget, at which step.
struct Animation {
  HCURSOR cursor = nullptr;
  // Becomes null when the widget is destroyed, which ShowStep takes as the end of the animation.
  QPointer<QWidget> target;
  std::size_t step = 0;
  QPointer<QTimer> timer;
};
Animation& Running() {
  static Animation animation;
  return animation;
}

QCursor ToQCursor(const Frame& f) { return QCursor(QPixmap::fromImage(f.image), f.hotSpot.x(), f.hotSpot.y()); }

// Shows the current step and starts the timer for its length; the timeout moves to the next step
// and calls this again. The cursor must have steps, and a.step must be within them.
void ShowStep() {
  Animation& a = Running();
  const LoadedCursor* c = Find(a.cursor);
  if (!c || !a.target || !a.timer) {
    StopCursorAnimation();
    return;
  }
  const Step& s = c->steps[a.step];
  a.target->setCursor(ToQCursor(c->frames[static_cast<std::size_t>(s.frame)]));
  a.timer->start(s.ms);
}

}  // namespace

// Tells an animated cursor by its RIFF form and treats anything else as a cursor or icon
// directory. Undecodable bytes give nullptr; each success makes a new handle, even for the same
// bytes.
HCURSOR CursorFromBytes(std::string_view b) {
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "ACON") {
    auto animated = DecodeAnimated(b);
    return animated ? Keep(std::move(animated)) : nullptr;
  }
  Frame frame;
  if (!DecodeCursorFile(b, frame)) return nullptr;
  auto cursor = std::make_unique<LoadedCursor>();
  cursor->frames.push_back(std::move(frame));
  return Keep(std::move(cursor));
}

HCURSOR ProgramCursor(int id) {
  // The pointing hand over links and buttons.
  constexpr int kHand = 100;
  static HCURSOR hand = nullptr;
  if (id != kHand) return nullptr;
  // Decoded at the first request and kept; a failed decoding leaves null and is tried again at the
  // next call.
  if (!hand) hand = CursorFromBytes(std::string_view(kHandCursor, kHandCursorSize));
  return hand;
}

bool IsLoadedCursor(HCURSOR cursor) { return Find(cursor) != nullptr; }

void ShowLoadedCursor(HCURSOR cursor, QWidget* target) {
  const LoadedCursor* c = Find(cursor);
  if (!c || !target) return;
  Animation& a = Running();
  // Set again on every mouse move: a running animation goes on.
  if (a.cursor == cursor && a.target == target && a.timer && a.timer->isActive()) return;
  // Needed before a still cursor too, or the old timer would soon put its next frame over it.
  StopCursorAnimation();
  if (c->steps.empty()) {
    target->setCursor(ToQCursor(c->frames.front()));
    return;
  }
  a.cursor = cursor;
  a.target = target;
  a.step = 0;
  if (!a.timer) {
    // As a child of the widget the timer is destroyed with it, and the QPointer in Running() then
    // turns null.
    a.timer = new QTimer(target);
    a.timer->setSingleShot(true);
    QObject::connect(a.timer, &QTimer::timeout, [] {
      Animation& r = Running();
      const LoadedCursor* lc = Find(r.cursor);
      if (!lc) return StopCursorAnimation();
      // Wraps to the start: with three steps, 2 is followed by 0.
      r.step = (r.step + 1) % lc->steps.size();
      ShowStep();
    });
  }
  ShowStep();
}

// Leaves the widget with the cursor last set. It may run inside the timer's own timeout, so the
// timer goes through deleteLater instead of being deleted while it is still emitting.
void StopCursorAnimation() {
  Animation& a = Running();
  if (a.timer) {
    a.timer->stop();
    a.timer->deleteLater();
  }
  a = Animation();
}

}  // namespace platform::detail

namespace platform {
HINSTANCE ProgramInstance() {
  // Any fixed non-null value: the program is the only module with resources.
  static char tag;
  return reinterpret_cast<HINSTANCE>(&tag);
}
}  // namespace platform

HCURSOR LoadCursorFromFile(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  const std::string path = platform::ToLinuxPath(fileName);
  if (path.empty()) return nullptr;
  // The same path gives the same handle, so repeated loads do not lengthen the list, and later
  // changes to the file go unseen. Failures are not remembered and are tried again.
  static std::map<std::string, HCURSOR> byPath;
  if (auto it = byPath.find(path); it != byPath.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const HCURSOR cursor = platform::detail::CursorFromBytes(bytes);
  if (cursor) byPath[path] = cursor;
  return cursor;
}
