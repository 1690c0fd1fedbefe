// Captions that fit: walks a window's widgets and reports every caption
// (label, button, check box, option button, frame title) whose text, in
// the widget's own font, needs more room than the widget gives it, and
// every control that its frame's border runs through.  Rooms come from
// the style, as the widget paints itself; hidden widgets are skipped.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <string>
#include <vector>

namespace testing_support {

struct Misfit {
  QString widget;  // object names from the window down, "/"-separated
  QString text;
  const char* what = "";  // "width", "height", "frame border"
  int needed = 0;
  int room = 0;
};

inline QString WidgetPath(const QWidget* w, const QWidget* root) {
  QStringList names;
  for (const QWidget* p = w; p && p != root; p = p->parentWidget())
    names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                            : p->objectName());
  return names.join(QLatin1Char('/'));
}

inline std::string Describe(const std::vector<Misfit>& misfits) {
  std::string out;
  for (const Misfit& m : misfits)
    out += (m.widget + " \"" + m.text + "\": " + QString::fromLatin1(m.what) + " needs " +
            QString::number(m.needed) + " px, has " + QString::number(m.room) + "\n")
               .toStdString();
  return out;
}

namespace caption_fit_detail {

// The text's size as the widget draws it: one line a "\n", an "&" marking
// the shortcut letter where the widget takes one.
inline QSize TextSize(const QFont& font, const QString& text, bool mnemonic) {
  return QFontMetrics(font).size(mnemonic ? Qt::TextShowMnemonic : 0, text);
}

inline void Check(std::vector<Misfit>& out, const QWidget* w, const QWidget* root, const QString& text,
                  QSize needed, QSize room) {
  if (needed.width() > room.width())
    out.push_back({WidgetPath(w, root), text, "width", needed.width(), room.width()});
  if (needed.height() > room.height())
    out.push_back({WidgetPath(w, root), text, "height", needed.height(), room.height()});
}

inline void CheckLabel(std::vector<Misfit>& out, const QLabel* l, const QWidget* root) {
  const QString text = l->text();
  if (text.isEmpty() || l->wordWrap()) return;
  if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
    return;
  QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  int indent = l->indent();
  if (indent < 0)
    indent = l->frameWidth() > 0 ? QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  if (indent > 0 && !(l->alignment() & Qt::AlignHCenter)) room.setWidth(room.width() - indent);
  Check(out, l, root, text, TextSize(l->font(), text, l->buddy() != nullptr), room.size());
}

inline void CheckButton(std::vector<Misfit>& out, const QAbstractButton* b, const QWidget* root) {
  const QString text = b->text();
  if (text.isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = text;
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b))
    contents = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(b))
    contents = QStyle::SE_RadioButtonContents;
  else if (!qobject_cast<const QPushButton*>(b))
    return;
  if (auto* p = qobject_cast<const QPushButton*>(b)) {
    if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
    if (p->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
  }
  const QRect room = b->style()->subElementRect(contents, &opt, b);
  QSize needed = TextSize(b->font(), text, true);
  if (!opt.icon.isNull()) needed.rwidth() += opt.iconSize.width() + 4;
  // A push button paints its text over the inner part of its bevel, so
  // only its outer line must stay clear; a check box's text has the rest
  // of the widget beside its box.
  QSize have = room.size();
  if (contents == QStyle::SE_PushButtonContents)
    have.setHeight(b->height() - 2);
  else
    have.setHeight(b->height());
  Check(out, b, root, text, needed, have);
}

inline QStyleOptionGroupBox GroupBoxOption(const QGroupBox* g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = Qt::Alignment(g->alignment());
  opt.subControls = QStyle::SC_GroupBoxFrame;
  if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (!g->title().isEmpty()) opt.subControls |= QStyle::SC_GroupBoxLabel;
  if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
  return opt;
}

// Where the frame's border is painted, found in the frame painted alone
// (no children, no background): the first painted pixel from each side,
// on a line clear of the caption and of the rounded corners.
inline QRect DrawnBorder(const QGroupBox* g) {
  if (g->width() < 20 || g->height() < 20) return {};
  QImage img(g->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  const_cast<QGroupBox*>(g)->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  auto ink = [&](int x, int y) { return qAlpha(img.pixel(x, y)) != 0; };
  const int x = g->width() - 10, y = g->height() / 2;
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int i = 0; i < g->height() && top < 0; ++i) top = ink(x, i) ? i : -1;
  for (int i = g->height() - 1; i >= 0 && bottom < 0; --i) bottom = ink(x, i) ? i : -1;
  for (int i = 0; i < g->width() && left < 0; ++i) left = ink(i, y) ? i : -1;
  for (int i = g->width() - 1; i >= 0 && right < 0; --i) right = ink(i, y) ? i : -1;
  if (top < 0 || left < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

inline void CheckGroupBox(std::vector<Misfit>& out, const QGroupBox* g, const QWidget* root) {
  const QStyleOptionGroupBox opt = GroupBoxOption(g);
  if (!g->title().isEmpty()) {
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QSize needed = TextSize(g->font(), g->title(), true);
    Check(out, g, root, g->title(), needed, QSize(g->width() - label.left(), g->height()));
  }
  // A control that the border runs through looks cut where the line passes.
  const QRect frame = DrawnBorder(g);
  if (frame.isNull()) return;
  for (const QObject* o : g->children()) {
    auto* c = qobject_cast<const QWidget*>(o);
    if (!c || c->isWindow() || !c->isVisibleTo(g)) continue;
    const QRect r = c->geometry();
    const bool acrossX = r.left() <= frame.right() && r.right() >= frame.left();
    const bool acrossY = r.top() <= frame.bottom() && r.bottom() >= frame.top();
    const bool crossed = (acrossX && r.top() < frame.top() && r.bottom() >= frame.top()) ||
                         (acrossX && r.top() <= frame.bottom() && r.bottom() > frame.bottom()) ||
                         (acrossY && r.left() < frame.left() && r.right() >= frame.left()) ||
                         (acrossY && r.left() <= frame.right() && r.right() > frame.right());
    if (crossed) {
      const QString text = qobject_cast<const QAbstractButton*>(c)
                               ? static_cast<const QAbstractButton*>(c)->text()
                               : QString();
      out.push_back({WidgetPath(c, root), text, "frame border", r.top(), frame.top()});
    }
  }
}

}  // namespace caption_fit_detail

// Every caption of `root` and of the widgets inside it that does not fit.
inline std::vector<Misfit> CaptionsThatDoNotFit(const QWidget* root) {
  using namespace caption_fit_detail;
  std::vector<Misfit> out;
  QList<const QWidget*> widgets{root};
  for (const QWidget* w : root->findChildren<QWidget*>()) widgets.push_back(w);
  for (const QWidget* w : widgets) {
    if (w != root && (w->isWindow() || !w->isVisibleTo(root))) continue;
    if (auto* l = qobject_cast<const QLabel*>(w))
      CheckLabel(out, l, root);
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
      CheckButton(out, b, root);
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
      CheckGroupBox(out, g, root);
  }
  return out;
}

// The rows of a list whose text the list's visible width cuts.
inline std::vector<Misfit> ItemsThatDoNotFit(const QAbstractItemView* view, const QWidget* root) {
  std::vector<Misfit> out;
  const QAbstractItemModel* model = view->model();
  if (!model) return out;
  QStyleOptionViewItem opt;
  opt.initFrom(view);
  opt.font = view->font();
  opt.fontMetrics = QFontMetrics(view->font());
  opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
  const int room = view->viewport()->width();
  for (int r = 0; r < model->rowCount(); ++r) {
    const QModelIndex i = model->index(r, 0);
    const int needed = view->itemDelegateForIndex(i)->sizeHint(opt, i).width();
    if (needed > room) out.push_back({WidgetPath(view, root), i.data().toString(), "width", needed, room});
  }
  return out;
}

// How many pixels more than a one-line box gives its text `text` needs to
// show whole: a text box's editing line, or a combo box's field (0 or less
// when it shows whole), measured as the box lays out and draws its text.
inline int TextOverflow(const QWidget* box, const QString& text) {
  const int needed = QFontMetrics(box->font()).horizontalAdvance(text);
  if (auto* line = qobject_cast<const QLineEdit*>(box)) {
    QStyleOptionFrame opt;
    opt.initFrom(line);
    opt.lineWidth =
        line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, line) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &opt, line);
    // The line keeps two pixels clear on either side of its text.
    return needed - (contents.marginsRemoved(line->textMargins()).width() - 4);
  }
  if (auto* combo = qobject_cast<const QComboBox*>(box)) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = text;
    opt.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    // The label is drawn a pixel inside the field on either side.
    return needed - (field.width() - 2);
  }
  return needed - box->width();
}

}  // namespace testing_support
