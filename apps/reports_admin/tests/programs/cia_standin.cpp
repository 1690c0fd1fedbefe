// Stands in for a company report program in the hand-off tests: titles its
// window with its own file name (without ".exe"), notes its argument and
// whether that list file lies in its folder, and ends when its window closes.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <fstream>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QFileInfo self(QCoreApplication::applicationFilePath());
  QString name = self.fileName();
  const int exe = name.indexOf(".exe", 0, Qt::CaseInsensitive);
  if (exe >= 0) name = name.left(exe);
  const std::string folder = self.absolutePath().toStdString();
  const std::string list = argc > 1 ? argv[1] : "";
  std::ofstream(folder + "/standin_args.txt")
      << list << "\n"
      << (QFileInfo::exists(QString::fromStdString(folder + "/" + list)) ? "found" : "missing") << "\n";
  QLabel window("report");
  window.setWindowTitle(name);
  window.resize(300, 200);
  window.show();
  return app.exec();
}
