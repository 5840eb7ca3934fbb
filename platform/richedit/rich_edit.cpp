#include "platform/richedit/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/richedit/rtf.h"
#include "platform/text_codec.h"
#include "platform/window/window_impl.h"

using platform::detail::FromQt;
using platform::detail::ToQt;

namespace {

// The view: mouse input only through the window's default handling.
class RichEditWidget : public QTextEdit {
 public:
  explicit RichEditWidget(QWidget* parent) : QTextEdit(parent) {}
  bool replaying = false;

  void Replay(QEvent::Type type, const QPoint& clientPoint, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPoint p = viewport()->mapFrom(this, clientPoint);
    QMouseEvent event(type, QPointF(p), viewport()->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    replaying = true;
    switch (type) {
      case QEvent::MouseButtonPress: QTextEdit::mousePressEvent(&event); break;
      case QEvent::MouseButtonRelease: QTextEdit::mouseReleaseEvent(&event); break;
      case QEvent::MouseButtonDblClick: QTextEdit::mouseDoubleClickEvent(&event); break;
      default: QTextEdit::mouseMoveEvent(&event); break;
    }
    replaying = false;
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (replaying) QTextEdit::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (replaying) QTextEdit::mouseReleaseEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (replaying) QTextEdit::mouseDoubleClickEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (replaying) QTextEdit::mouseMoveEvent(e);
  }
};

struct VisualLine {
  int position = 0;  // first character
  double top = 0;    // in document coordinates
  double height = 0;
};

std::vector<VisualLine> VisualLines(QTextDocument* doc) {
  std::vector<VisualLine> lines;
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  layout->pageCount();  // finishes a lazy layout
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QRectF box = layout->blockBoundingRect(b);
    QTextLayout* tl = b.layout();
    if (!tl || tl->lineCount() == 0) {
      lines.push_back({b.position(), box.top(), box.height()});
      continue;
    }
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      lines.push_back({b.position() + line.textStart(), box.top() + line.y(), line.height()});
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const VisualLine& a, const VisualLine& b) { return a.position < b.position; });
  return lines;
}

QTextDocument::FindFlags FindFlagsOf(DWORD flags) {
  QTextDocument::FindFlags f;
  if (flags & FR_MATCHCASE) f |= QTextDocument::FindCaseSensitively;
  if (flags & FR_WHOLEWORD) f |= QTextDocument::FindWholeWords;
  return f;
}

}  // namespace

struct TRichEdit::Impl {
  RichEditWidget* widget = nullptr;
  bool modifiedLock = false;
};

TRichEdit::TRichEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), impl_(std::make_unique<Impl>()) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE;
}

TRichEdit::~TRichEdit() = default;

QWidget* TRichEdit::CreateControlWidget(QWidget* parent) {
  auto* edit = new RichEditWidget(parent);
  edit->setFrameStyle(QFrame::NoFrame);
  edit->setReadOnly(Attr.Style & ES_READONLY);
  edit->setAcceptRichText(true);
  edit->setUndoRedoEnabled(false);
  edit->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode((Attr.Style & WS_HSCROLL) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
  edit->document()->setDocumentMargin(1);
  impl_->widget = edit;
  return edit;
}

QTextDocument* TRichEdit::Document() const { return impl_->widget ? impl_->widget->document() : nullptr; }

void TRichEdit::SetControlText(const std::string& text) {
  QTextDocument* doc = Document();
  if (!doc) return;
  if (platform::richedit::LooksLikeRtf(text)) platform::richedit::ReadRtf(text, *doc);
  else {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    impl_->widget->setPlainText(ToQt(plain));
  }
  doc->setModified(false);
}

std::string TRichEdit::GetControlText() const { return GetPlainText(); }

std::string TRichEdit::GetPlainText() const {
  QTextDocument* doc = Document();
  return doc ? platform::richedit::PlainText(*doc) : std::string();
}

void TRichEdit::SetMouseTransparent(bool transparent) {
  if (impl_->widget) impl_->widget->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

int TRichEdit::TextLength() const {
  QTextDocument* doc = Document();
  return doc ? std::max(0, doc->characterCount() - 1) : 0;
}

bool TRichEdit::StreamIn(UINT format, EDITSTREAM& stream, bool selectionOnly) {
  QTextDocument* doc = Document();
  if (!doc || !stream.pfnCallback) return false;
  std::string bytes;
  BYTE buffer[4096];
  for (;;) {
    LONG got = 0;
    const DWORD error = stream.pfnCallback(stream.dwCookie, buffer, sizeof buffer, &got);
    if (error) {
      stream.dwError = error;
      break;
    }
    if (got <= 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), std::min<LONG>(got, sizeof buffer));
  }
  QTextCursor cursor = impl_->widget->textCursor();
  if (!selectionOnly) {
    doc->clear();
    cursor = QTextCursor(doc);
  }
  const bool rtf = (format & SF_RTF) && platform::richedit::InsertRtf(bytes, cursor);
  if (!rtf) {
    std::string plain;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) plain += bytes[i];
    cursor.insertText(ToQt(plain));
  }
  impl_->widget->setTextCursor(QTextCursor(doc));
  if (!selectionOnly) doc->setModified(false);  // a new document is unmodified
  Invalidate();
  return stream.dwError == 0;
}

bool TRichEdit::StreamOut(UINT format, EDITSTREAM& stream) {
  QTextDocument* doc = Document();
  if (!doc || !stream.pfnCallback) return false;
  const std::string bytes = (format & SF_RTF) ? platform::richedit::WriteRtf(*doc) : GetPlainText();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const LONG chunk = static_cast<LONG>(std::min<std::size_t>(bytes.size() - done, 4096));
    LONG took = 0;
    const DWORD error =
        stream.pfnCallback(stream.dwCookie, reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data() + done)), chunk, &took);
    if (error) {
      stream.dwError = error;
      return false;
    }
    if (took <= 0) {
      stream.dwError = 1;
      return false;
    }
    done += static_cast<std::size_t>(std::min(took, chunk));
  }
  return true;
}

int TRichEdit::FindText(DWORD flags, const FINDTEXT& find) const {
  QTextDocument* doc = Document();
  if (!doc || !find.lpstrText || !*find.lpstrText) return -1;
  const int length = TextLength();
  const int from = std::clamp<int>(find.chrg.cpMin, 0, length);
  const int to = find.chrg.cpMax < 0 ? length : std::min<int>(find.chrg.cpMax, length);
  const QString what = ToQt(find.lpstrText);
  QTextCursor c = doc->find(what, from, FindFlagsOf(flags));
  if (c.isNull() || c.selectionEnd() > to) return -1;
  return c.selectionStart();
}

std::string TRichEdit::GetTextRange(int start, int end) const {
  QTextDocument* doc = Document();
  if (!doc) return std::string();
  const int length = TextLength();
  start = std::clamp(start, 0, length);
  end = end < 0 ? length : std::clamp(end, start, length);
  QString out;
  for (int i = start; i < end; ++i) {
    const QChar ch = doc->characterAt(i);
    if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) out += QLatin1Char('\r');
    else if (ch != QChar::ObjectReplacementCharacter) out += ch;
  }
  return FromQt(out);
}

int TRichEdit::CharFromPos(const TPoint& clientPoint) const {
  if (!impl_->widget) return 0;
  const QPoint p = impl_->widget->viewport()->mapFrom(impl_->widget, QPoint(clientPoint.x, clientPoint.y));
  return impl_->widget->cursorForPosition(p).position();
}

int TRichEdit::LineCount() const {
  QTextDocument* doc = Document();
  return doc ? std::max<int>(1, static_cast<int>(VisualLines(doc).size())) : 1;
}

int TRichEdit::FirstVisibleLine() const {
  QTextDocument* doc = Document();
  if (!doc) return 0;
  const double y = impl_->widget->verticalScrollBar()->value();
  const auto lines = VisualLines(doc);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].top + lines[i].height > y + 0.5) return static_cast<int>(i);
  return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

int TRichEdit::LineFromChar(int position) const {
  QTextDocument* doc = Document();
  if (!doc) return 0;
  if (position < 0) position = impl_->widget->textCursor().selectionStart();
  const auto lines = VisualLines(doc);
  int line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].position <= position) line = static_cast<int>(i);
  return line;
}

int TRichEdit::LineIndex(int line) const {
  QTextDocument* doc = Document();
  if (!doc) return -1;
  if (line < 0) line = LineFromChar(-1);
  const auto lines = VisualLines(doc);
  if (line >= static_cast<int>(lines.size())) return -1;
  return lines[line].position;
}

void TRichEdit::ScrollLines(int count) {
  QTextDocument* doc = Document();
  if (!doc || count == 0) return;
  const auto lines = VisualLines(doc);
  if (lines.empty()) return;
  const int target = std::clamp(FirstVisibleLine() + count, 0, static_cast<int>(lines.size()) - 1);
  impl_->widget->verticalScrollBar()->setValue(static_cast<int>(lines[target].top + 0.5));
}

int TRichEdit::FormatRange(bool render, const FORMATRANGE* range) {
  QTextDocument* source = Document();
  if (!range || !source || !range->hdc) return 0;  // a null range frees the cache: nothing is kept
  TDC& dc = *range->hdc;
  const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  auto toX = [&](int twips) { return static_cast<double>(twips) * dpiX / 1440.0; };
  auto toY = [&](int twips) { return static_cast<double>(twips) * dpiY / 1440.0; };
  const QRectF area(toX(range->rc.left), toY(range->rc.top), toX(range->rc.right - range->rc.left),
                    toY(range->rc.bottom - range->rc.top));
  const int length = TextLength();
  const int start = std::clamp<int>(range->chrg.cpMin, 0, length);
  const int end = range->chrg.cpMax < 0 ? length : std::clamp<int>(range->chrg.cpMax, start, length);
  if (start >= end) return end;

  // The layout at the context's resolution (points scale with it).
  std::unique_ptr<QTextDocument> doc(source->clone());
  doc->setDocumentMargin(0);
  const double scale = dpiX / 96.0;
  doc->setTextWidth(area.width() / scale);
  const auto lines = VisualLines(doc.get());
  double top = -1;
  int next = end;
  for (const VisualLine& line : lines) {
    if (line.position < start) continue;
    if (line.position >= end) {
      next = line.position;
      break;
    }
    if (top < 0) top = line.top;
    if ((line.top + line.height - top) * (dpiY / 96.0) > area.height() + 0.01 && line.top > top) {
      next = line.position;
      break;
    }
  }
  if (top < 0) return end;
  if (render) {
    QPainter& p = dc.Painter();
    p.save();
    const double visible = next >= end ? area.height() : 0;
    double bottom = top;
    for (const VisualLine& line : lines)
      if (line.position >= start && line.position < next) bottom = std::max(bottom, line.top + line.height);
    p.setClipRect(area, Qt::IntersectClip);
    p.translate(area.left(), area.top());
    p.scale(scale, dpiY / 96.0);
    p.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, top, area.width() / scale, (visible > 0 ? area.height() / (dpiY / 96.0) : bottom - top));
    context.palette.setColor(QPalette::Text, Qt::black);
    p.setClipRect(context.clip, Qt::IntersectClip);
    doc->documentLayout()->draw(&p, context);
    p.restore();
  }
  return next;
}

LRESULT TRichEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  RichEditWidget* w = impl_->widget;
  QTextDocument* doc = Document();
  switch (msg) {
    case EM_STREAMIN:
      if (auto* s = reinterpret_cast<EDITSTREAM*>(lParam)) StreamIn(static_cast<UINT>(wParam), *s, false);
      return 0;
    case EM_STREAMOUT:
      if (auto* s = reinterpret_cast<EDITSTREAM*>(lParam)) StreamOut(static_cast<UINT>(wParam), *s);
      return 0;
    case EM_FINDTEXT:
      return lParam ? FindText(static_cast<DWORD>(wParam), *reinterpret_cast<const FINDTEXT*>(lParam)) : -1;
    case EM_GETTEXTRANGE: {
      auto* r = reinterpret_cast<TEXTRANGE*>(lParam);
      if (!r || !r->lpstrText) return 0;
      const std::string t = GetTextRange(r->chrg.cpMin, r->chrg.cpMax);
      std::memcpy(r->lpstrText, t.data(), t.size());
      r->lpstrText[t.size()] = 0;
      return static_cast<LRESULT>(t.size());
    }
    case EM_EXSETSEL:
    case EM_SETSEL: {
      if (!w) return 0;
      int a = 0, b = 0;
      if (msg == EM_EXSETSEL) {
        const auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
        if (!r) return 0;
        a = r->cpMin;
        b = r->cpMax;
      } else {
        a = static_cast<int>(static_cast<std::intptr_t>(wParam));
        b = static_cast<int>(lParam);
      }
      const int length = TextLength();
      if (b < 0 || b > length) b = length;
      a = a < 0 ? b : std::min(a, length);
      QTextCursor c(doc);
      c.setPosition(a);
      c.setPosition(b, QTextCursor::KeepAnchor);
      w->setTextCursor(c);
      return b;
    }
    case EM_EXGETSEL:
    case EM_GETSEL: {
      const int a = w ? w->textCursor().selectionStart() : 0;
      const int b = w ? w->textCursor().selectionEnd() : 0;
      if (msg == EM_EXGETSEL) {
        if (auto* r = reinterpret_cast<CHARRANGE*>(lParam)) *r = {a, b};
        return 0;
      }
      return MAKELRESULT(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case WM_CLEAR:
      if (w && !w->isReadOnly() && w->textCursor().hasSelection()) {
        QTextCursor c = w->textCursor();
        c.removeSelectedText();
        w->setTextCursor(c);
        doc->setModified(true);
      }
      return 0;
    case EM_REPLACESEL:
      if (w) {
        QTextCursor c = w->textCursor();
        c.insertText(ToQt(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        w->setTextCursor(c);
      }
      return 0;
    case EM_SETREADONLY:
      if (wParam) Attr.Style |= ES_READONLY;
      else Attr.Style &= ~ES_READONLY;
      if (w) w->setReadOnly(wParam != 0);
      return TRUE;
    case EM_SETBKGNDCOLOR: {
      if (!w) return 0;
      const QColor old = w->palette().color(QPalette::Base);
      QPalette pal = w->palette();
      const COLORREF c = static_cast<COLORREF>(lParam);
      const QColor colour = wParam ? QColor(255, 255, 255) : QColor(GetRValue(c), GetGValue(c), GetBValue(c));
      pal.setColor(QPalette::Base, colour);
      pal.setColor(QPalette::Window, colour);
      w->setPalette(pal);
      w->viewport()->setAutoFillBackground(true);
      return RGB(old.red(), old.green(), old.blue());
    }
    case EM_GETMODIFY: return doc && doc->isModified();
    case EM_SETMODIFY:
      if (doc) doc->setModified(wParam != 0);
      return 0;
    case WM_SETREDRAW:
      if (w) w->setUpdatesEnabled(wParam != 0);
      return 0;
    case EM_CHARFROMPOS: {
      if (!lParam) return 0;
      const auto* p = reinterpret_cast<const TPoint*>(lParam);
      return CharFromPos(TPoint(p->x, p->y));
    }
    case EM_POSFROMCHAR: {
      auto* p = reinterpret_cast<TPoint*>(wParam);
      if (!p || !w) return 0;
      QTextCursor c(doc);
      c.setPosition(std::clamp(static_cast<int>(lParam), 0, TextLength()));
      const QRect r = w->cursorRect(c);
      const QPoint q = w->viewport()->mapTo(w, r.topLeft());
      p->x = q.x();
      p->y = q.y();
      return 0;
    }
    case EM_GETLINECOUNT: return LineCount();
    case EM_GETFIRSTVISIBLELINE: return FirstVisibleLine();
    case EM_LINEINDEX: return LineIndex(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case EM_LINEFROMCHAR: return LineFromChar(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case EM_EXLINEFROMCHAR: return LineFromChar(static_cast<int>(lParam));
    case EM_LINESCROLL: ScrollLines(static_cast<int>(lParam)); return TRUE;
    case EM_SCROLL: {
      const int page = std::max(1, w ? w->viewport()->height() / std::max(1, w->fontMetrics().height()) : 1);
      const int lines = wParam == SB_LINEDOWN ? 1 : wParam == SB_LINEUP ? -1 : wParam == SB_PAGEDOWN ? page
                        : wParam == SB_PAGEUP ? -page : 0;
      ScrollLines(lines);
      return MAKELRESULT(static_cast<WORD>(lines), 1);
    }
    case EM_FORMATRANGE: return FormatRange(wParam != 0, reinterpret_cast<const FORMATRANGE*>(lParam));
    case EM_SETOLECALLBACK: return FALSE;  // no embedded objects here
    case EM_GETOLEINTERFACE:
      if (auto** out = reinterpret_cast<void**>(lParam)) *out = nullptr;
      return FALSE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN: {
      if (!w) return 0;
      const TPoint p = PointFromLParam(lParam);
      const Qt::MouseButtons held = (wParam & MK_LBUTTON ? Qt::LeftButton : Qt::NoButton) |
                                    (wParam & MK_RBUTTON ? Qt::RightButton : Qt::NoButton);
      QEvent::Type type = QEvent::MouseMove;
      Qt::MouseButton button = Qt::NoButton;
      if (msg == WM_LBUTTONDOWN) type = QEvent::MouseButtonPress, button = Qt::LeftButton;
      if (msg == WM_LBUTTONUP) type = QEvent::MouseButtonRelease, button = Qt::LeftButton;
      if (msg == WM_LBUTTONDBLCLK) type = QEvent::MouseButtonDblClick, button = Qt::LeftButton;
      if (msg == WM_RBUTTONDOWN) type = QEvent::MouseButtonPress, button = Qt::RightButton;
      w->Replay(type, QPoint(p.x, p.y), button, held | button);
      return 0;
    }
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}
