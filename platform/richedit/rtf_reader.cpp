// The RTF reader: a tokenizer over the bytes and a stack of group states.
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/richedit/rtf.h"
#include "platform/text_codec.h"

namespace platform::richedit {

namespace {

constexpr int kMaxTwips = 31680;

enum class Dest { Text, Skip, FontTable, FontEntry, ColorTable, Picture, FieldInst };

struct CharProps {
  int font = -1;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int vertical = 0;  // 1 super, -1 sub
  int fore = 0;      // colour table index; 0 the automatic colour
  int back = 0;
};

struct ParaProps {
  Qt::Alignment align = Qt::AlignLeft;
  int left = 0, right = 0, first = 0, before = 0, after = 0;  // twips
  std::vector<int> tabs;
  bool inTable = false;
};

struct PictProps {
  enum Kind { None, Png, Jpeg, Dib } kind = None;
  int goalW = 0, goalH = 0, picW = 0, picH = 0, scaleX = 100, scaleY = 100;
  std::string data;
  int pendingNibble = -1;
};

struct State {
  Dest dest = Dest::Text;
  CharProps chr;
  ParaProps para;
  int uc = 1;
};

struct FontEntry {
  std::string name;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  Reader(std::string_view rtf, QTextCursor& cursor) : rtf_(rtf), cursor_(cursor), doc_(cursor.document()) {}

  void Run() {
    std::vector<State> stack;
    State state;
    int skippedDepth = 0;  // groups opened beyond the depth limit
    while (pos_ < rtf_.size()) {
      const char c = rtf_[pos_];
      if (c == '{') {
        ++pos_;
        if (static_cast<int>(stack.size()) >= kMaxGroupDepth || skippedDepth > 0) {
          ++skippedDepth;
          continue;
        }
        stack.push_back(state);
        starDest_ = false;
        groupStart_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        if (skippedDepth > 0) {
          --skippedDepth;
          continue;
        }
        if (stack.empty()) break;  // the end of the document
        EndGroup(state);
        if (stack.size() == 1) {
          // The document group ends: its last paragraph keeps the
          // properties in effect here.
          ApplyBlock(state.para);
          ended_ = true;
          break;
        }
        state = stack.back();
        stack.pop_back();
        groupStart_ = false;
        continue;
      }
      if (skippedDepth > 0) {
        // Inside a cut group only the braces count; \bin data may hold any byte.
        if (c == '\\') SkipControl();
        else ++pos_;
        continue;
      }
      if (c == '\\') {
        ++pos_;
        Control(state);
        continue;
      }
      ++pos_;
      if (c == '\r' || c == '\n') continue;
      groupStart_ = false;
      if (state.dest == Dest::Picture) {
        PictureNibble(c);
        continue;
      }
      if (skipChars_ > 0) {
        --skipChars_;
        continue;
      }
      Byte(state, static_cast<unsigned char>(c));
    }
    if (ended_) return;
    FlushText(state);
    ApplyBlock(state.para);
  }

 private:
  // ---- tokens ----
  void SkipControl() {
    ++pos_;
    if (pos_ >= rtf_.size()) return;
    if (!IsLetter(rtf_[pos_])) {
      ++pos_;
      return;
    }
    std::string word;
    while (pos_ < rtf_.size() && IsLetter(rtf_[pos_])) word += rtf_[pos_++];
    long n = 0;
    bool has = false;
    ReadParam(n, has);
    if (word == "bin" && has && n > 0) pos_ = std::min(rtf_.size(), pos_ + static_cast<std::size_t>(n));
  }

  void ReadParam(long& n, bool& has) {
    bool neg = false;
    if (pos_ < rtf_.size() && rtf_[pos_] == '-' && pos_ + 1 < rtf_.size() && IsDigit(rtf_[pos_ + 1])) {
      neg = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
      if (digits < 10) n = n * 10 + (rtf_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    has = digits > 0;
    if (neg) n = -n;
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;
  }

  void Control(State& s) {
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(s, c);
      return;
    }
    std::string word;
    // Words are at most 32 letters; longer ones are read whole and cut.
    while (pos_ < rtf_.size() && IsLetter(rtf_[pos_])) {
      if (word.size() < 32) word += rtf_[pos_];
      ++pos_;
    }
    long n = 0;
    bool has = false;
    ReadParam(n, has);
    const bool first = groupStart_;
    groupStart_ = false;
    Word(s, word, static_cast<int>(std::max(-2147483647L, std::min(2147483647L, n))), has, first);
  }

  void ControlSymbol(State& s, char c) {
    groupStart_ = false;
    switch (c) {
      case '*':
        starDest_ = true;
        return;
      case '\'': {
        const int h = pos_ < rtf_.size() ? HexValue(rtf_[pos_]) : -1;
        const int l = pos_ + 1 < rtf_.size() ? HexValue(rtf_[pos_ + 1]) : -1;
        if (h < 0 || l < 0) return;
        pos_ += 2;
        if (skipChars_ > 0) {
          --skipChars_;
          return;
        }
        Byte(s, static_cast<unsigned char>(h * 16 + l));
        return;
      }
      case '~': Char(s, 0x00A0); return;
      case '_': Char(s, 0x2011); return;
      case '-': return;  // optional hyphen
      case '\r':
      case '\n': Paragraph(s); return;
      case '\\':
      case '{':
      case '}':
        if (skipChars_ > 0) {
          --skipChars_;
          return;
        }
        Byte(s, static_cast<unsigned char>(c));
        return;
      default: return;
    }
  }

  // ---- control words ----
  void Word(State& s, const std::string& w, int n, bool has, bool first) {
    if (s.dest == Dest::Skip) {
      if (w == "bin" && has && n > 0) pos_ = std::min(rtf_.size(), pos_ + static_cast<std::size_t>(n));
      return;
    }
    // A group that begins with \* and a word we do not know is skipped.
    if (starDest_) {
      starDest_ = false;
      if (w == "fldinst") {
        FlushText(s);
        s.dest = Dest::FieldInst;
        return;
      }
      if (w != "shppict") {
        FlushText(s);
        s.dest = Dest::Skip;
        return;
      }
    }
    if (first && (w == "info" || w == "stylesheet" || w == "header" || w == "footer" || w == "headerl" ||
                  w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" || w == "footerf" ||
                  w == "pntext" || w == "pntxta" || w == "pntxtb" || w == "fldinst" || w == "listtable" ||
                  w == "listoverridetable" || w == "rsidtbl" || w == "xmlnstbl" || w == "nonshppict" ||
                  w == "object" || w == "footnote" || w == "comment" || w == "filetbl" || w == "revtbl" ||
                  w == "themedata" || w == "colorschememapping" || w == "latentstyles" || w == "datastore" ||
                  w == "generator" || w == "pgdsctbl" || w == "annotation" || w == "atnid" || w == "bkmkstart" ||
                  w == "bkmkend")) {
      FlushText(s);
      s.dest = Dest::Skip;
      return;
    }
    if (s.dest == Dest::FieldInst) return;
    if (w == "fonttbl") {
      FlushText(s);
      s.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      FlushText(s);
      s.dest = Dest::ColorTable;
      colors_.clear();
      color_ = Color();
      return;
    }
    if (s.dest == Dest::FontTable || s.dest == Dest::FontEntry) {
      if (w == "f") {
        s.dest = Dest::FontEntry;
        fontIndex_ = n;
        fontName_.clear();
      }
      return;
    }
    if (s.dest == Dest::ColorTable) {
      if (w == "red") color_.r = std::clamp(n, 0, 255), color_.set = true;
      if (w == "green") color_.g = std::clamp(n, 0, 255), color_.set = true;
      if (w == "blue") color_.b = std::clamp(n, 0, 255), color_.set = true;
      return;
    }
    if (w == "pict") {
      FlushText(s);
      s.dest = Dest::Picture;
      pict_ = PictProps();
      return;
    }
    if (s.dest == Dest::Picture) {
      if (w == "pngblip") pict_.kind = PictProps::Png;
      else if (w == "jpegblip") pict_.kind = PictProps::Jpeg;
      else if (w == "dibitmap") pict_.kind = PictProps::Dib;
      else if (w == "picwgoal") pict_.goalW = std::clamp(n, 0, kMaxTwips);
      else if (w == "pichgoal") pict_.goalH = std::clamp(n, 0, kMaxTwips);
      else if (w == "picw") pict_.picW = n;
      else if (w == "pich") pict_.picH = n;
      else if (w == "picscalex") pict_.scaleX = n;
      else if (w == "picscaley") pict_.scaleY = n;
      else if (w == "bin" && has && n > 0) {
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), rtf_.size() - pos_);
        if (pict_.data.size() + take <= kMaxPictureBytes) pict_.data.append(rtf_.substr(pos_, take));
        pos_ += take;
      }
      return;
    }
    if (w == "bin") {
      if (has && n > 0) pos_ = std::min(rtf_.size(), pos_ + static_cast<std::size_t>(n));
      return;
    }
    CharProps& c = s.chr;
    ParaProps& p = s.para;
    const bool on = !has || n != 0;
    auto charChange = [&] { FlushText(s); };
    if (w == "par") return Paragraph(s);
    if (w == "line") return Char(s, 0x2028);
    if (w == "tab") return Char(s, '\t');
    if (w == "emdash") return Char(s, 0x2014);
    if (w == "endash") return Char(s, 0x2013);
    if (w == "bullet") return Char(s, 0x2022);
    if (w == "lquote") return Char(s, 0x2018);
    if (w == "rquote") return Char(s, 0x2019);
    if (w == "ldblquote") return Char(s, 0x201C);
    if (w == "rdblquote") return Char(s, 0x201D);
    if (w == "emspace") return Char(s, 0x2003);
    if (w == "enspace") return Char(s, 0x2002);
    if (w == "u") {
      int cp = n < 0 ? n + 65536 : n;
      Char(s, static_cast<char32_t>(cp));
      skipChars_ = s.uc;
      return;
    }
    if (w == "uc") {
      s.uc = std::clamp(n, 0, 10);
      return;
    }
    if (w == "plain") {
      charChange();
      c = CharProps();
      c.font = defaultFont_;
      return;
    }
    if (w == "deff") {
      defaultFont_ = n;
      if (c.font < 0) c.font = n;
      return;
    }
    if (w == "b") return charChange(), void(c.bold = on);
    if (w == "i") return charChange(), void(c.italic = on);
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave")
      return charChange(), void(c.underline = on);
    if (w == "ulnone") return charChange(), void(c.underline = false);
    if (w == "strike") return charChange(), void(c.strike = on);
    if (w == "super") return charChange(), void(c.vertical = 1);
    if (w == "sub") return charChange(), void(c.vertical = -1);
    if (w == "nosupersub") return charChange(), void(c.vertical = 0);
    if (w == "fs") return charChange(), void(c.halfPoints = has && n > 0 ? std::min(n, 3276) : 24);
    if (w == "f") return charChange(), void(c.font = n);
    if (w == "cf") return charChange(), void(c.fore = std::max(0, n));
    if (w == "cb" || w == "highlight" || w == "chcbpat") return charChange(), void(c.back = std::max(0, n));
    if (w == "pard") {
      const bool keepTable = false;
      p = ParaProps();
      p.inTable = keepTable;
      return;
    }
    if (w == "ql") return void(p.align = Qt::AlignLeft);
    if (w == "qc") return void(p.align = Qt::AlignHCenter);
    if (w == "qr") return void(p.align = Qt::AlignRight);
    if (w == "qj") return void(p.align = Qt::AlignJustify);
    // Distances beyond any page (22 inches) are cut there.
    const int twips = std::clamp(n, -kMaxTwips, kMaxTwips);
    if (w == "li") return void(p.left = twips);
    if (w == "ri") return void(p.right = twips);
    if (w == "fi") return void(p.first = twips);
    if (w == "sb") return void(p.before = twips);
    if (w == "sa") return void(p.after = twips);
    if (w == "tx" || w == "tb") {
      if (p.tabs.size() < 64) p.tabs.push_back(std::max(0, twips));
      return;
    }
    if (w == "intbl") return void(p.inTable = true);
    if (w == "trowd") {
      cellX_.clear();
      return;
    }
    if (w == "cellx") {
      if (static_cast<int>(cellX_.size()) < kMaxTableColumns) cellX_.push_back(n);
      return;
    }
    if (w == "cell") return Cell(s);
    if (w == "row") return Row(s);
  }

  // ---- text ----
  void Byte(State& s, unsigned char b) {
    if (s.dest == Dest::FontEntry || s.dest == Dest::FontTable) {
      if (b == ';') {
        if (fontIndex_ >= 0 && fonts_.size() < 4096) {
          if (static_cast<std::size_t>(fontIndex_) >= fonts_.size())
            fonts_.resize(std::min<std::size_t>(static_cast<std::size_t>(fontIndex_) + 1, 4096));
          if (static_cast<std::size_t>(fontIndex_) < fonts_.size()) fonts_[fontIndex_].name = Trimmed(fontName_);
        }
        fontName_.clear();
      } else {
        fontName_ += static_cast<char>(b);
      }
      return;
    }
    if (s.dest == Dest::ColorTable) {
      if (b == ';') {
        colors_.push_back(color_);
        color_ = Color();
      }
      return;
    }
    if (s.dest != Dest::Text) return;
    Char(s, platform::Cp1252ToCodePoint(b));
  }

  void Char(State& s, char32_t cp) {
    if (s.dest != Dest::Text) return;
    if (discardTable_ && s.para.inTable) return;
    if (cp == 0) return;
    EnsurePlace(s);
    if (text_.isEmpty()) textFormat_ = Format(s.chr);
    else if (Format(s.chr) != textFormat_) {
      FlushText(s);
      textFormat_ = Format(s.chr);
    }
    text_ += QString::fromUcs4(&cp, 1);
  }

  void FlushText(State&) {
    if (text_.isEmpty()) return;
    cursor_.insertText(text_, textFormat_);
    text_.clear();
  }

  static std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  }

  QTextCharFormat Format(const CharProps& c) const {
    QTextCharFormat f;
    if (c.font >= 0 && static_cast<std::size_t>(c.font) < fonts_.size() && !fonts_[c.font].name.empty())
      f.setFontFamilies({QString::fromStdString(platform::Cp1252ToUtf8(fonts_[c.font].name))});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.fore > 0 && static_cast<std::size_t>(c.fore) < colors_.size() && colors_[c.fore].set)
      f.setForeground(QColor(colors_[c.fore].r, colors_[c.fore].g, colors_[c.fore].b));
    if (c.back > 0 && static_cast<std::size_t>(c.back) < colors_.size() && colors_[c.back].set)
      f.setBackground(QColor(colors_[c.back].r, colors_[c.back].g, colors_[c.back].b));
    return f;
  }

  static QTextBlockFormat BlockFormat(const ParaProps& p) {
    QTextBlockFormat f;
    f.setAlignment(p.align);
    f.setLeftMargin(p.left / double(kTwipsPerPixel));
    f.setRightMargin(p.right / double(kTwipsPerPixel));
    f.setTextIndent(p.first / double(kTwipsPerPixel));
    f.setTopMargin(p.before / double(kTwipsPerPixel));
    f.setBottomMargin(p.after / double(kTwipsPerPixel));
    if (!p.tabs.empty()) {
      QList<QTextOption::Tab> tabs;
      for (int t : p.tabs) tabs.append(QTextOption::Tab(t / double(kTwipsPerPixel), QTextOption::LeftTab));
      f.setTabPositions(tabs);
    }
    return f;
  }

  void ApplyBlock(const ParaProps& p) {
    if (discardTable_ && p.inTable) return;
    cursor_.setBlockFormat(BlockFormat(p));
  }

  // A paragraph mark ends the paragraph; the next one begins only when
  // something follows, so that a last \par makes no empty paragraph and a
  // table after it stands right after the paragraph.
  void Paragraph(State& s) {
    if (s.dest != Dest::Text) return;
    FlushText(s);
    if (discardTable_ && s.para.inTable) return;
    EnsurePlace(s);
    ApplyBlock(s.para);
    pendingBlock_ = true;
  }

  // Puts the cursor where the next text of the current paragraph goes:
  // into the table cell when the paragraph is in a table, after the table
  // when it left one, into a new paragraph after a paragraph mark.
  void EnsurePlace(State& s) {
    if (s.para.inTable) {
      if (!cellOpen_) OpenCell();
      if (pendingBlock_) {
        pendingBlock_ = false;
        if (cellHasText_) cursor_.insertBlock();
      }
      cellHasText_ = true;
      return;
    }
    if (table_) LeaveTable();
    if (pendingBlock_) {
      pendingBlock_ = false;
      cursor_.insertBlock();
    }
  }

  void OpenCell() {
    if (!rowOpen_) {
      const int cols = std::max<int>(1, static_cast<int>(cellX_.size()));
      if (!table_) {
        pendingBlock_ = false;
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        table_ = cursor_.insertTable(1, cols, tf);
        row_ = 0;
      } else {
        if (table_->rows() >= kMaxTableRows || (table_->rows() + 1) * std::max(cols, table_->columns()) > kMaxTableCells) {
          discardTable_ = true;
          return;
        }
        table_->appendRows(1);
        row_ = table_->rows() - 1;
        if (cols > table_->columns()) table_->appendColumns(cols - table_->columns());
      }
      rowOpen_ = true;
      col_ = 0;
    }
    if (col_ >= table_->columns()) {
      if (table_->columns() >= kMaxTableColumns || (table_->columns() + 1) * table_->rows() > kMaxTableCells) {
        col_ = table_->columns() - 1;
      } else {
        table_->appendColumns(1);
      }
    }
    cursor_ = table_->cellAt(row_, col_).firstCursorPosition();
    cellOpen_ = true;
    cellHasText_ = false;
    pendingBlock_ = false;
  }

  void Cell(State& s) {
    FlushText(s);
    if (discardTable_) return;
    if (!cellOpen_) OpenCell();
    if (discardTable_) return;
    ApplyBlock(s.para);
    pendingBlock_ = false;
    cellOpen_ = false;
    ++col_;
  }

  void Row(State& s) {
    FlushText(s);
    if (cellOpen_) Cell(s);
    rowOpen_ = false;
    pendingBlock_ = false;
    discardTable_ = false;
  }

  void LeaveTable() {
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    rowOpen_ = cellOpen_ = false;
    discardTable_ = false;
    pendingBlock_ = false;
  }

  // ---- pictures ----
  void PictureNibble(char c) {
    const int v = HexValue(c);
    if (v < 0) return;
    if (pict_.pendingNibble < 0) {
      pict_.pendingNibble = v;
      return;
    }
    if (pict_.data.size() < kMaxPictureBytes) pict_.data += static_cast<char>(pict_.pendingNibble * 16 + v);
    pict_.pendingNibble = -1;
  }

  void EndGroup(State& inner) {
    FlushText(inner);
    if (inner.dest == Dest::Picture && pict_.kind != PictProps::None) InsertPicture(inner);
    if (inner.dest == Dest::Picture) pict_ = PictProps();
    if (inner.dest == Dest::FontEntry && !fontName_.empty()) {
      // An entry closed without its semicolon.
      if (fontIndex_ >= 0 && fontIndex_ < 4096) {
        if (static_cast<std::size_t>(fontIndex_) >= fonts_.size()) fonts_.resize(fontIndex_ + 1);
        fonts_[fontIndex_].name = Trimmed(fontName_);
      }
      fontName_.clear();
    }
  }

  void InsertPicture(State& s) {
    QImage image;
    QByteArray bytes(pict_.data.data(), static_cast<qsizetype>(pict_.data.size()));
    if (pict_.kind == PictProps::Png) image.loadFromData(bytes, "PNG");
    else if (pict_.kind == PictProps::Jpeg) image.loadFromData(bytes, "JPEG");
    else if (pict_.kind == PictProps::Dib && bytes.size() >= 40) {
      // A packed DIB: give it the bitmap file header it lacks.
      const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
      const std::uint32_t headerSize = d[0] | d[1] << 8 | d[2] << 16 | static_cast<std::uint32_t>(d[3]) << 24;
      const int bits = d[14] | d[15] << 8;
      std::uint32_t colours = d[32] | d[33] << 8 | d[34] << 16 | static_cast<std::uint32_t>(d[35]) << 24;
      if (colours == 0 && bits <= 8) colours = 1u << bits;
      const std::uint32_t offset = 14 + std::min<std::uint32_t>(headerSize, 124) + std::min<std::uint32_t>(colours, 256) * 4;
      QByteArray file(14, 0);
      const std::uint32_t size = static_cast<std::uint32_t>(bytes.size()) + 14;
      file[0] = 'B';
      file[1] = 'M';
      for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<char>(size >> (8 * i));
      for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<char>(offset >> (8 * i));
      image.loadFromData(file + bytes, "BMP");
    }
    if (image.isNull()) return;
    if (s.para.inTable && discardTable_) return;
    EnsurePlace(s);
    const QString name = QStringLiteral("rtfpict%1").arg(++pictures_);
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    double w = pict_.goalW > 0 ? pict_.goalW / double(kTwipsPerPixel) : image.width();
    double h = pict_.goalH > 0 ? pict_.goalH / double(kTwipsPerPixel) : image.height();
    w = w * std::clamp(pict_.scaleX, 1, 1000) / 100.0;
    h = h * std::clamp(pict_.scaleY, 1, 1000) / 100.0;
    f.setWidth(w);
    f.setHeight(h);
    cursor_.insertImage(f);
  }

  struct Color {
    int r = 0, g = 0, b = 0;
    bool set = false;
  };

  std::string_view rtf_;
  std::size_t pos_ = 0;
  QTextCursor& cursor_;
  QTextDocument* doc_;
  bool starDest_ = false;
  bool ended_ = false;
  bool groupStart_ = false;
  int skipChars_ = 0;
  QString text_;
  QTextCharFormat textFormat_;
  std::vector<FontEntry> fonts_;
  int fontIndex_ = -1;
  std::string fontName_;
  int defaultFont_ = -1;
  std::vector<Color> colors_;
  Color color_;
  PictProps pict_;
  int pictures_ = 0;
  bool pendingBlock_ = false;
  std::vector<int> cellX_;
  QTextTable* table_ = nullptr;
  int row_ = 0, col_ = 0;
  bool rowOpen_ = false, cellOpen_ = false, cellHasText_ = false;
  bool discardTable_ = false;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
  return bytes.substr(i, 5) == "{\\rtf";
}

bool InsertRtf(std::string_view rtf, QTextCursor& cursor) {
  if (!LooksLikeRtf(rtf) || !cursor.document()) return false;
  cursor.beginEditBlock();
  QTextCursor work = cursor;
  Reader reader(rtf, work);
  reader.Run();
  cursor.endEditBlock();
  cursor = work;
  return true;
}

bool ReadRtf(std::string_view rtf, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  return InsertRtf(rtf, cursor);
}

}  // namespace platform::richedit
