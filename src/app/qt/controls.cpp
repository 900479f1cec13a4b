#include "app/qt/controls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <algorithm>
#include <limits>

#include "app/form/form_layout.h"
#include "app/qt/window_font.h"

namespace torvalin::qt {

namespace {

using form::kLabelGap;
using form::kLabelHeight;

// Makes a selection invisible while |widget| does not have the focus, as
// the classic edit controls hide it.
void HideSelectionWithoutFocus(QWidget* widget) {
  // Inactive is the colour group of a widget without the focus (a text
  // edit) or in an inactive window (a line edit, which Qt deselects itself
  // when the focus moves to another control of the window).
  QPalette palette = widget->palette();
  palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                   palette.brush(QPalette::Inactive, QPalette::Base));
  palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                   palette.brush(QPalette::Inactive, QPalette::Text));
  widget->setPalette(palette);
}

}  // namespace

TLabeledEdit::TLabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
  // No accelerator: an "&" in the caption is shown as it stands.
  label_->setTextFormat(Qt::PlainText);
  label_->setFocusPolicy(Qt::NoFocus);
  setMaxLength(std::numeric_limits<int>::max());  // Qt's default is 32767
  HideSelectionWithoutFocus(this);
}

void TLabeledEdit::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
  // Measured in the edit's font, which the label shares with it: the
  // label may not have seen a font change yet when the edit does.
  label_->setGeometry(x(), y() - kLabelGap,
                      fontMetrics().horizontalAdvance(label_->text()),
                      kLabelHeight);
}

void TLabeledEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:  // the press that follows decides
      focus_by_press_ = true;
      break;
    case Qt::ActiveWindowFocusReason:  // the selection stays as it was
    case Qt::PopupFocusReason:
      break;
    default:
      selectAll();
      break;
  }
}

void TLabeledEdit::focusOutEvent(QFocusEvent* event) {
  focus_by_press_ = false;
  QLineEdit::focusOutEvent(event);
}

void TLabeledEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  // A left click places the caret; a right or middle one that brought the
  // focus selects the whole text, as entering by keyboard does.
  if (focus_by_press_ && event->button() != Qt::LeftButton) selectAll();
  focus_by_press_ = false;
}

void TLabeledEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // The label keeps its width equal to its caption's in the edit's font.
  if (event->type() == QEvent::FontChange) PlaceLabel();
}

TButton::TButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !event->isAutoRepeat()) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  HideSelectionWithoutFocus(this);
  ApplyLineHeight();
}

void TRichEdit::SetLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QLatin1Char('\n');
  }
  setPlainText(text);
  ApplyLineHeight();
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
}

void TRichEdit::ApplyLineHeight() {
  // Every paragraph, and the ones typed later, which take the format of
  // the paragraph they are split from.
  QTextBlockFormat format;
  format.setLineHeight(WindowLineHeight(), QTextBlockFormat::FixedHeight);
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.mergeBlockFormat(format);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
}

QSize TLabel::sizeHint() const {
  const QStringList lines = text().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) {
    width = std::max(width, fontMetrics().horizontalAdvance(line));
  }
  return {width, static_cast<int>(lines.size()) * WindowLineHeight()};
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QStringList lines = text().split(QLatin1Char('\n'));
  // Each line's box is one line height; the font's ascent puts the
  // baseline in it.
  const int ascent = fontMetrics().ascent();
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(0, i * WindowLineHeight() + ascent, lines[i]);
  }
}
}  // namespace torvalin::qt
