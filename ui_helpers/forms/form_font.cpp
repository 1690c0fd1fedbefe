// The application font and frame style that the forms' twips layouts were
// drawn for.
#include <qdrawutil.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include "ui_helpers/forms/form.h"

namespace ui {
namespace {

// A frame's border runs through the middle of its caption, as the forms
// place their controls: a control just under the caption lies inside the
// frame, not across its border.
class FormStyle : public QProxyStyle {
 public:
  static bool FocusedScrollArea(const QStyleOption* opt, const QWidget* w) {
    // Not the list of an open drop-down, which is all the mark it needs.
    return (opt->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea*>(w) &&
           w->window()->windowType() != Qt::Popup;
  }

  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w) const override {
    QRect r = QProxyStyle::subControlRect(cc, opt, sc, w);
    auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !g || sc != SC_GroupBoxFrame) return r;
    r = opt->rect;
    const bool titled = !g->text.isEmpty() || (g->subControls & SC_GroupBoxCheckBox);
    if (titled) r.setTop(QProxyStyle::subControlRect(cc, opt, SC_GroupBoxLabel, w).center().y());
    return r;
  }

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
    if (pe == PE_Frame && FocusedScrollArea(opt, w)) {
      // A list or a text area shows nothing of the focus by itself (no
      // caret while read-only, no current item while empty): its frame
      // takes the highlight, as a text box's frame does.
      QProxyStyle::drawPrimitive(pe, opt, p, w);
      p->save();
      p->setPen(opt->palette.color(QPalette::Highlight));
      p->setBrush(Qt::NoBrush);
      p->drawRect(opt->rect.adjusted(0, 0, -1, -1));
      p->restore();
      return;
    }
    if (pe != PE_FrameGroupBox) return QProxyStyle::drawPrimitive(pe, opt, p, w);
    auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
    const QRect r = opt->rect;
    if (f && (f->features & QStyleOptionFrame::Flat))
      qDrawShadeLine(p, r.topLeft(), r.topRight(), opt->palette, true, 1, 0);
    else
      qDrawShadeRect(p, r, opt->palette, true, 1, 0);
  }

  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !g) return QProxyStyle::drawComplexControl(cc, opt, p, w);
    if (g->subControls & SC_GroupBoxFrame) {
      // The border stops on either side of the caption.
      QRegion clip(g->rect);
      if (!g->text.isEmpty()) clip -= subControlRect(cc, g, SC_GroupBoxLabel, w).adjusted(-2, 0, 2, 0);
      if (g->subControls & SC_GroupBoxCheckBox) clip -= subControlRect(cc, g, SC_GroupBoxCheckBox, w);
      QStyleOptionFrame frame;
      frame.QStyleOption::operator=(*g);
      frame.features = g->features;
      frame.lineWidth = g->lineWidth;
      frame.midLineWidth = g->midLineWidth;
      frame.rect = subControlRect(cc, g, SC_GroupBoxFrame, w);
      p->save();
      p->setClipRegion(clip, Qt::IntersectClip);
      drawPrimitive(PE_FrameGroupBox, &frame, p, w);
      p->restore();
    }
    QStyleOptionGroupBox rest(*g);
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(cc, &rest, p, w);
  }
};

}  // namespace

void UseFormFont() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QFont f = QApplication::font();
  QStringList families;
  for (const char* name : {"Liberation Sans", "Arial"})
    if (QFontDatabase::hasFamily(QString::fromLatin1(name))) families << QString::fromLatin1(name);
  if (!families.isEmpty()) f.setFamilies(families);
  f.setPointSizeF(8.0);
  QApplication::setFont(f);
  if (!dynamic_cast<FormStyle*>(QApplication::style())) QApplication::setStyle(new FormStyle);
}

}  // namespace ui
