// The RTF writer and the control's plain text.
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/richedit/rtf.h"
#include "platform/text_codec.h"

namespace platform::richedit {

namespace {

// The Windows-1252 byte of a code point, or 0 when it has none.
unsigned char Cp1252Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  for (int b = 0x80; b < 0x100; ++b)
    if (platform::Cp1252ToCodePoint(static_cast<unsigned char>(b)) == cp) return static_cast<unsigned char>(b);
  return 0;
}

class Writer {
 public:
  explicit Writer(const QTextDocument& doc) : doc_(doc) {}

  std::string Run() {
    Collect(doc_.rootFrame());
    std::string body;
    WriteFrame(doc_.rootFrame(), body);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + Escape(fonts_[i]) + ";}";
    out += "}\r\n{\\colortbl;";
    for (const QColor& c : colors_)
      out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
             std::to_string(c.blue()) + ";";
    out += "}\r\n";
    out += body;
    out += "}\r\n";
    return out;
  }

 private:
  void Collect(const QTextFrame* frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        Collect(child);
        continue;
      }
      for (auto f = it.currentBlock().begin(); !f.atEnd(); ++f) {
        const QTextCharFormat cf = f.fragment().charFormat();
        FontIndex(Family(cf));
        if (cf.hasProperty(QTextFormat::ForegroundBrush)) ColorIndex(cf.foreground().color());
        if (cf.hasProperty(QTextFormat::BackgroundBrush)) ColorIndex(cf.background().color());
      }
    }
    if (fonts_.empty()) FontIndex(doc_.defaultFont().family());
  }

  static QString Family(const QTextCharFormat& cf) {
    const QStringList families = cf.fontFamilies().toStringList();
    if (!families.isEmpty()) return families.first();
    return QString();
  }

  int FontIndex(const QString& family) {
    std::string name = platform::Utf8ToCp1252(family.toStdString());
    if (name.empty()) name = platform::Utf8ToCp1252(doc_.defaultFont().family().toStdString());
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i] == name) return static_cast<int>(i);
    fonts_.push_back(name);
    return static_cast<int>(fonts_.size() - 1);
  }

  int ColorIndex(const QColor& c) {
    for (std::size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i].rgb() == c.rgb()) return static_cast<int>(i) + 1;
    colors_.push_back(c);
    return static_cast<int>(colors_.size());
  }

  static std::string Escape(const QString& text) { return Escape(text, false); }
  static std::string Escape(const std::string& cp1252) {
    std::string out;
    for (unsigned char c : cp1252) AppendByte(out, c);
    return out;
  }
  static void AppendByte(std::string& out, unsigned char c) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x80 || c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  static std::string Escape(const QString& text, bool) {
    std::string out;
    for (char32_t cp : text.toUcs4()) {
      if (cp == '\t') out += "\\tab ";
      else if (cp == 0x2028 || cp == '\n') out += "\\line ";
      else if (cp == 0x00A0) out += "\\~";
      else if (cp == QChar::ObjectReplacementCharacter) continue;
      else if (const unsigned char b = Cp1252Byte(cp); b != 0 && (b >= 0x20 || cp < 0x20))
        AppendByte(out, b);
      else if (cp <= 0xFFFF) out += "\\u" + std::to_string(static_cast<std::int16_t>(cp)) + "?";
      else out += "?";
    }
    return out;
  }

  void WriteFrame(const QTextFrame* frame, std::string& out) {
    bool previousBlock = false;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (previousBlock) out += "\\par\r\n";
        previousBlock = false;
        if (auto* table = qobject_cast<QTextTable*>(child)) WriteTable(table, out);
        else WriteFrame(child, out);
        continue;
      }
      if (previousBlock) out += "\\par\r\n";
      WriteBlock(it.currentBlock(), false, out);
      previousBlock = true;
    }
  }

  void WriteTable(const QTextTable* table, std::string& out) {
    for (int r = 0; r < table->rows(); ++r) {
      out += "\\trowd\\trgaph108";
      for (int c = 0; c < table->columns(); ++c) out += "\\cellx" + std::to_string((c + 1) * 2000);
      out += "\r\n";
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        bool first = true;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
          if (it.currentFrame()) continue;  // nested tables are not kept
          if (!first) out += "\\par\r\n";
          WriteBlock(it.currentBlock(), true, out);
          first = false;
        }
        out += "\\cell\r\n";
      }
      out += "\\row\r\n";
    }
  }

  void WriteBlock(const QTextBlock& block, bool inTable, std::string& out) {
    const QTextBlockFormat bf = block.blockFormat();
    out += "\\pard";
    if (inTable) out += "\\intbl";
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) out += "\\qc";
    else if (a & Qt::AlignRight) out += "\\qr";
    else if (a & Qt::AlignJustify) out += "\\qj";
    auto twips = [](double px) { return std::to_string(static_cast<int>(px * kTwipsPerPixel + (px < 0 ? -0.5 : 0.5))); };
    if (bf.leftMargin() != 0) out += "\\li" + twips(bf.leftMargin());
    if (bf.rightMargin() != 0) out += "\\ri" + twips(bf.rightMargin());
    if (bf.textIndent() != 0) out += "\\fi" + twips(bf.textIndent());
    if (bf.topMargin() != 0) out += "\\sb" + twips(bf.topMargin());
    if (bf.bottomMargin() != 0) out += "\\sa" + twips(bf.bottomMargin());
    for (const QTextOption::Tab& t : bf.tabPositions()) out += "\\tx" + twips(t.position);
    out += ' ';
    for (auto f = block.begin(); !f.atEnd(); ++f) {
      const QTextFragment frag = f.fragment();
      const QTextCharFormat cf = frag.charFormat();
      if (cf.isImageFormat()) {
        WriteImage(cf.toImageFormat(), out);
        continue;
      }
      out += "{\\f" + std::to_string(FontIndex(Family(cf)));
      const double points = cf.fontPointSize() > 0 ? cf.fontPointSize() : doc_.defaultFont().pointSizeF();
      out += "\\fs" + std::to_string(static_cast<int>(points * 2 + 0.5));
      if (cf.fontWeight() >= QFont::DemiBold) out += "\\b";
      if (cf.fontItalic()) out += "\\i";
      if (cf.fontUnderline()) out += "\\ul";
      if (cf.fontStrikeOut()) out += "\\strike";
      if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript) out += "\\super";
      if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript) out += "\\sub";
      if (cf.hasProperty(QTextFormat::ForegroundBrush)) out += "\\cf" + std::to_string(ColorIndex(cf.foreground().color()));
      if (cf.hasProperty(QTextFormat::BackgroundBrush))
        out += "\\highlight" + std::to_string(ColorIndex(cf.background().color()));
      out += ' ';
      out += Escape(frag.text());
      out += '}';
    }
  }

  void WriteImage(const QTextImageFormat& f, std::string& out) {
    const QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image = v.value<QImage>();
    if (image.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const double w = f.width() > 0 ? f.width() : image.width();
    const double h = f.height() > 0 ? f.height() : image.height();
    out += "{\\pict\\pngblip\\picw" + std::to_string(image.width()) + "\\pich" + std::to_string(image.height()) +
           "\\picwgoal" + std::to_string(static_cast<int>(w * kTwipsPerPixel + 0.5)) + "\\pichgoal" +
           std::to_string(static_cast<int>(h * kTwipsPerPixel + 0.5)) + "\r\n";
    static const char* digits = "0123456789abcdef";
    for (qsizetype i = 0; i < png.size(); ++i) {
      const auto b = static_cast<unsigned char>(png[i]);
      out += digits[b >> 4];
      out += digits[b & 15];
      if (i % 64 == 63) out += "\r\n";
    }
    out += "}";
  }

  const QTextDocument& doc_;
  std::vector<std::string> fonts_;
  std::vector<QColor> colors_;
};

void PlainFrame(const QTextFrame* frame, std::string& out, bool& first) {
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) {
        for (int r = 0; r < table->rows(); ++r) {
          if (!first) out += "\r\n";
          first = false;
          for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            bool firstInCell = true;
            for (auto b = cell.begin(); !b.atEnd(); ++b) {
              if (b.currentFrame()) continue;
              if (!firstInCell) out += "\r\n";
              firstInCell = false;
              QString t = b.currentBlock().text();
              t.replace(QChar(0x2028), QStringLiteral("\r\n"));
              t.remove(QChar::ObjectReplacementCharacter);
              out += platform::Utf8ToCp1252(t.toStdString());
            }
            out += '\t';
          }
        }
        continue;
      }
      PlainFrame(child, out, first);
      continue;
    }
    if (!first) out += "\r\n";
    first = false;
    QString t = it.currentBlock().text();
    t.replace(QChar(0x2028), QStringLiteral("\r\n"));
    t.remove(QChar::ObjectReplacementCharacter);
    out += platform::Utf8ToCp1252(t.toStdString());
  }
}

}  // namespace

std::string WriteRtf(const QTextDocument& document) { return Writer(document).Run(); }

std::string PlainText(const QTextDocument& document) {
  std::string out;
  bool first = true;
  PlainFrame(document.rootFrame(), out, first);
  return out;
}

std::string RtfToPlainText(std::string_view rtf) {
  QTextDocument doc;
  if (!ReadRtf(rtf, doc)) return std::string(rtf);
  return PlainText(doc);
}

}  // namespace platform::richedit
