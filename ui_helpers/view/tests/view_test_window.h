#pragma once
// A window with public operations, as the programs' windows have them.
#include <QWidget>

class ViewTestWindow : public QWidget {
  Q_OBJECT
 public:
  int lastIndex = -99;
  long long sum = 0;
  int calls = 0;
  Q_INVOKABLE void OpcionMovidaUrbana_Click(int index) { lastIndex = index; }
 public slots:
  void CalculaPrecioTotalServicio() { ++calls; }
  void Suma(qlonglong a, int b, bool c) { sum = a + b + (c ? 1 : 0); }
 private slots:
  void Oculta() { ++calls; }
};
