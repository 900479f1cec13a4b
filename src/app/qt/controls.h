// The window's controls with the keyboard and selection behaviour of the
// classic desktop controls they stand for: a labelled edit, a push button,
// a rich text edit and a label.
#ifndef TORVALIN_APP_QT_CONTROLS_H_
#define TORVALIN_APP_QT_CONTROLS_H_

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

namespace torvalin::qt {

// A single-line edit with its caption label standing 16 pixels above it.
// The label is a sibling on the same parent (no layout), so moving the
// edit with SetBounds carries the label along and the label never takes
// the focus. The text has no length limit.
class TLabeledEdit : public QLineEdit {
  Q_OBJECT

 public:
  TLabeledEdit(const QString& caption, QWidget* parent);

  // Places the edit at |left|, |top| (client pixels) with the given size
  // and its label 16 pixels above, as wide as its caption, 13 high.
  void SetBounds(int left, int top, int width, int height);

  QLabel* EditLabel() const { return label_; }

 protected:
  // The whole text is selected whenever the field is entered other than
  // by a click of the left mouse button or by its window becoming active
  // again.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceLabel();

  QLabel* label_;  // owned by the parent widget
  // The focus came by a mouse press not yet delivered, whose button
  // decides on the selection.
  bool focus_by_press_ = false;
};

// A push button pressed by a click, by Space, or by Return while it has
// the focus; never the window's default or cancel button.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The text area: editable, word-wrapped, without scroll bars; Tab moves
// the focus on; the selection shows only while it has the focus. Its lines
// stand the window font's line height apart, also those the user adds.
class TRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TRichEdit(QWidget* parent);

  // Replaces the content by |lines|, each ended by a line end, and puts
  // the caret at the end, scrolled into view.
  void SetLines(const QStringList& lines);

 private:
  void ApplyLineHeight();
};

// A label of plain text that sizes itself to its text, its lines the window
// font's line height apart.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_CONTROLS_H_
