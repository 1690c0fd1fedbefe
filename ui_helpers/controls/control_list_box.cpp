// List box and combo box helpers: the debug list, multiple selection, tab
// stops, search, and saving the items to a file or the settings store.
#include <langinfo.h>

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <cmath>
#include <ctime>

#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/adds_control.h"
#include "ui_helpers/controls/list_ops.h"
#include "ui_helpers/forms/form.h"

namespace {

// The first separator character of a strftime pattern of the locale.
char PatternSeparator(nl_item item, char fallback) {
  // Walks the pattern past each conversion such as %d, so only literal characters count:
  // "%d/%m/%y" gives '/'. A pattern with no literal separator, such as "%r", gives the fallback,
  // and so does a null one.
  const char* fmt = nl_langinfo(item);
  for (const char* p = fmt; p && *p; ++p) {
    if (*p == '%') {
      // Skips the conversion letter, but only if there is one: after a lone % at the end the loop
      // must still meet the terminating zero.
      if (p[1]) ++p;
      continue;
    }
    if (*p != ' ' && !std::isalnum(static_cast<unsigned char>(*p))) return *p;
  }
  return fallback;
}

// Days since 30 December 1899 with the time as the fraction, as the
// platform's dates count.
double DayNumber(std::time_t now) {
  // The local date fields are read back through timegm as if they were UTC, so the division by
  // 86400 is exact and neither the time zone nor daylight saving shifts the day. 25569 is the day
  // number of 1 January 1970; that day at 18:00 local time gives 25569 + 64800 / 86400 = 25569.75.
  std::tm lt{};
  localtime_r(&now, &lt);
  std::tm utcMidnight{};
  utcMidnight.tm_year = lt.tm_year;
  utcMidnight.tm_mon = lt.tm_mon;
  utcMidnight.tm_mday = lt.tm_mday;
  const long long days = static_cast<long long>(timegm(&utcMidnight)) / 86400 + 25569;
  return days + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

// Date and time in the form of the C locale in force. strftime's result is taken as UTF-8 and
// converted, since the strings here are held in Windows-1252.
std::string GeneralDate(std::time_t now) {
  std::tm lt{};
  localtime_r(&now, &lt);
  char b[64];
  std::strftime(b, sizeof b, "%x %X", &lt);
  return win1252::FromUtf8(b);
}

// Draws item texts with TAB at the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(QObject* parent, QList<qreal> stops)
      : QStyledItemDelegate(parent), stops_(std::move(stops)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Works on a copy because the text is taken out of it: the style then draws background,
    // selection and focus without text, and the text is painted on top with the tab stops. Leaving
    // the text in would draw it twice.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
    QTextOption to;
    to.setTabArray(stops_);
    to.setWrapMode(QTextOption::NoWrap);
    // Pen changes stay inside save and restore, as the view goes on to paint other rows with the
    // same painter.
    p->save();
    p->setPen(
        opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(QRectF(opt.rect.adjusted(3, 0, 0, 0)), text, to);
    p->restore();
  }

 private:
  QList<qreal> stops_;
};

// The caller's holder owns the settings object, so the returned pointer is good only while the
// holder lives. The group is left open, and every key the caller uses falls inside it. Its name
// joins the widget's objectName and the id, so a list must be loaded or deleted under the same
// objectName it was saved with.
QSettings* SettingsFor(std::unique_ptr<QSettings>& s, QWidget* list, const std::string& id) {
  s = ui::UserSettings(ui::ProgramTitle());
  s->beginGroup(ui::Q(ui::S(list->objectName()) + id));
  return s.get();
}

}  // namespace

// y is measured from the top of the list's viewport; x is fixed at 1, just inside the left edge,
// since only the row matters. Below the last item the result is -1.
int AddsControls::ListBox_ListItemBajoMouse(QWidget* /*Form*/, QWidget* ListBox, double y) {
  auto* l = qobject_cast<QListWidget*>(ListBox);
  if (!l) throw AddsError(AddsError::Kind::TypeMismatch, "El control no es una lista");
  // The list's own hit test: its rows are taller than one line of text.
  const QModelIndex i = l->indexAt(QPoint(1, static_cast<int>(std::nearbyint(y))));
  return i.isValid() && i.row() < l->count() ? i.row() : -1;
}

// Makes room before adding, dropping items from the top: with CantidadItems 100 and 100 items
// present, one goes and the new one becomes the last and current. NewItem is also an output, as
// the caller gets it back with the stamp in front.
bool AddsControls::ListBox_ListaDebug(QWidget* ListBox, std::string& NewItem, long /*NewItemData*/,
                                      bool AgregarFecha, int CantidadItems, bool FechaCorta) {
  ui::ListOps list(ListBox);
  // With CantidadItems 0 or less the list empties and the next removal
  // fails: the caller's error.
  while (list.Count() > CantidadItems - 1) list.Remove(0);
  const std::time_t now = std::time(nullptr);
  if (AgregarFecha) {
    std::tm lt{};
    localtime_r(&now, &lt);
    const std::string ds(1, PatternSeparator(D_FMT, '/'));
    const std::string ts(1, PatternSeparator(T_FMT, ':'));
    // Day comes before month whatever the locale; only the separators follow it. For 15 November
    // 2024 at 14:27:39 the short form is "15/11 14:27" and the long one "15/11/2024 14:27:39".
    std::string stamp = tools::TwoDigits(lt.tm_mday) + ds + tools::TwoDigits(lt.tm_mon + 1);
    if (FechaCorta)
      stamp += " " + tools::TwoDigits(lt.tm_hour) + ts + tools::TwoDigits(lt.tm_min);
    else
      stamp += ds + std::to_string(lt.tm_year + 1900) + " " + tools::TwoDigits(lt.tm_hour) + ts +
               tools::TwoDigits(lt.tm_min) + ts + tools::TwoDigits(lt.tm_sec);
    NewItem = stamp + " " + NewItem;
  }
  const int at = list.Add(NewItem);
  // The item data holds whole days only. Rounding goes to the nearest, so a moment after noon
  // counts as the next day: 25569.75 is stored as 25570.
  list.SetItemData(at, static_cast<long>(std::nearbyint(DayNumber(now))));
  list.SetIndex(at);
  return false;
}

// No value comes back in three cases: the control is no QListWidget, its mode does not allow
// several items, or nothing is selected. A returned vector therefore has at least one text.
std::optional<std::vector<std::string>> AddsControls::ListBox_SelectedItems(QWidget* ListBox) {
  auto* l = qobject_cast<QListWidget*>(ListBox);
  if (!l) return std::nullopt;
  const auto mode = l->selectionMode();
  if (mode == QAbstractItemView::SingleSelection || mode == QAbstractItemView::NoSelection)
    return std::nullopt;
  std::vector<int> rows;
  for (const QModelIndex& i : l->selectionModel()->selectedIndexes()) rows.push_back(i.row());
  if (rows.empty()) return std::nullopt;
  // Qt does not promise selectedIndexes in row order; sorting gives the texts from top to bottom
  // as the list shows them.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (int r : rows) out.push_back(ui::S(l->item(r)->text()));
  return out;
}

// Each value is a tab position counted from the left edge of the text, not the width of one
// column, and only the first nine are used. With an average character width of 8 pixels a unit is
// 2 pixels, so 40 puts a stop at 80.
void AddsControls::ListBox_SetColumns(QWidget* ListBox, std::vector<int> AnchoColumnas) {
  auto* l = qobject_cast<QListWidget*>(ListBox);
  if (!l || AnchoColumnas.empty()) return;
  if (AnchoColumnas.size() > 9) AnchoColumnas.resize(9);
  // Dialog units: a quarter of the font's average character width.
  const double dlu = l->fontMetrics().averageCharWidth() / 4.0;
  QVariantList stored;
  QList<qreal> px;
  for (int w : AnchoColumnas) {
    stored << w;
    px << w * dlu;
  }
  l->setProperty("TabStops", stored);
  // setItemDelegate does not delete the delegate it replaces. Those made here are children of the
  // list, so without this line repeated calls would pile them up until the list itself goes.
  delete l->itemDelegate();
  l->setItemDelegate(new TabStopDelegate(l, px));
  l->viewport()->update();
}

int AddsControls::ListBox_FindText(QWidget* ListBox, const std::string& TextToFind, bool SearchExact) {
  try {
    ui::ListOps list(ListBox);
    const int n = list.Count();
    // The search starts after item 0 and comes round to it last.
    for (int k = 1; k <= n; ++k) {
      // For three items the order is 1, 2, 0. An empty list never enters the loop, so n is not
      // zero here.
      const int i = k % n;
      const std::string t = list.Text(i);
      const bool hit = SearchExact ? win1252::EqualsNoCase(t, TextToFind)
                                   : t.size() >= TextToFind.size() &&
                                         win1252::EqualsNoCase(t.substr(0, TextToFind.size()), TextToFind);
      if (hit) return i;
    }
    return -1;
  } catch (...) {
    return 0;
  }
}

// Every item, the last one included, ends in CR LF, which ListBox_File_Load takes as an end and
// not as one more empty item. Item data is not written.
void AddsControls::ListBox_File_Save(QWidget* ListBox, const std::string& pFileName) {
  ui::ListOps list(ListBox);
  std::string content;
  for (int i = 0; i < list.Count(); ++i) content += list.Text(i) + "\r\n";
  if (!osfile::WriteAtomic(pFileName, content))
    throw AddsError(AddsError::Kind::FileError,
                    "No se puede escribir el archivo " + ospath::ShownPath(pFileName));
}

void AddsControls::ListBox_File_Load(QWidget* ListBox, const std::string& pFileName) {
  ui::ListOps list(ListBox);
  // Cleared before the read, so a file that cannot be read leaves the list empty and raises no
  // error.
  list.Clear();
  std::string content;
  if (osfile::ReadAll(pFileName, content) != osfile::ReadStatus::Ok) return;
  size_t i = 0;
  while (i < content.size()) {
    size_t j = content.find_first_of("\r\n", i);
    if (j == std::string::npos) {
      list.Add(content.substr(i));
      break;
    }
    list.Add(content.substr(i, j - i));
    // CR LF counts as one line end, and a lone CR or LF also ends a line. Without the
    // two-character step every CR LF would add an empty item; "a\r\n\r\nb" gives "a", "" and "b".
    i = (content[j] == '\r' && j + 1 < content.size() && content[j + 1] == '\n') ? j + 2 : j + 1;
  }
}

bool AddsControls::ListBox_Reg_Save(QWidget* ListBox, const std::string& IDList) {
  ui::ListOps list(ListBox);
  std::unique_ptr<QSettings> holder;
  QSettings* s = SettingsFor(holder, ListBox, IDList);
  s->setValue("Fecha", ui::Q(GeneralDate(std::time(nullptr))));
  // ListCount bounds what ListBox_Reg_Load reads. Items of a longer list saved earlier keep their
  // keys, but loading stops before them.
  s->setValue("ListCount", QString::number(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    s->setValue(QStringLiteral("Item %1").arg(i + 1), ui::Q(list.Text(i)));
    s->setValue(QStringLiteral("ItemData %1").arg(i + 1), QString::number(list.ItemData(i)));
  }
  s->endGroup();
  s->sync();
  return false;
}

bool AddsControls::ListBox_Reg_Load(QWidget* ListBox, const std::string& IDList) {
  ui::ListOps list(ListBox);
  std::unique_ptr<QSettings> holder;
  QSettings* s = SettingsFor(holder, ListBox, IDList);
  list.Clear();
  const QVariant fecha = s->value("Fecha");
  // The Tag property receives the time of saving as text, or the present time when the group has
  // none.
  ListBox->setProperty("Tag", fecha.isValid() ? fecha.toString() : ui::Q(GeneralDate(std::time(nullptr))));
  bool ok = false;
  int count = s->value("ListCount").toString().toInt(&ok);
  // A missing or unreadable count becomes -1, the loop does not run, and the list stays empty
  // without an error.
  if (!ok) count = -1;
  for (int n = 1; n <= count; ++n) {
    const int at = list.Add(ui::S(s->value(QStringLiteral("Item %1").arg(n)).toString()));
    const QVariant d = s->value(QStringLiteral("ItemData %1").arg(n));
    bool dok = false;
    const long data = static_cast<long>(d.toString().toLongLong(&dok));
    // Unlike a missing count, missing or non-numeric item data is an error. Row n has already been
    // added by then, so the list keeps the rows loaded up to it.
    if (!d.isValid() || !dok)
      throw AddsError(AddsError::Kind::TypeMismatch, "Falta ItemData " + std::to_string(n) + " de la lista");
    list.SetItemData(at, data);
  }
  return false;
}

bool AddsControls::ListBox_Reg_Delete(QWidget* ListBox, const std::string& IDList) {
  std::unique_ptr<QSettings> holder;
  QSettings* s = SettingsFor(holder, ListBox, IDList);
  // Asked before the removal, which would make the answer always no. The error is thrown only at
  // the end, once the group is closed and the settings are synced.
  const bool exists = !s->allKeys().isEmpty();
  s->remove(QString());
  s->endGroup();
  s->sync();
  if (!exists) throw AddsError(AddsError::Kind::InvalidArgument, "No existe la lista guardada");
  return false;
}
