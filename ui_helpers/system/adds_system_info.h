#pragma once
// AddsSystemInfo: system information, the desktop, the mouse, the console
// and the power reading.
#include <QWidget>
#include <optional>
#include <string>

class AddsSystemInfo {
 public:
  // --- System information, desktop, mouse, console, power ------------------
  static void TestTest();
  static void Win_TaskBarVisible(bool pState);
  static void Win_ChangeRes(double iWidth, double iHeight);
  static int Win_Version() { return 2; }
  static bool Win_MinimizeAllWindows(bool state);
  static bool Win_GrabarEscritorioToArchivo(int CaptureType, const std::string& OutputFile);
  static double Mouse_X();
  static void Mouse_X(double New_X);
  static double Mouse_Y();
  static void Mouse_Y(double New_Y);
  static std::string Mouse_WindowOver(double x, double y);
  static int Win_CPUUsage();
  int Win_GetIconFromExe(const std::string& FileName, int PixelsXY = 16);
  void Console_Init();
  void Console_Destroy();
  void Console_Print(const std::string& MsgOut);
  std::string Console_Read();
  static int WIN_ShowMousePointer(bool NewState);
  static bool Font_IsValidSize(QWidget* Form, const std::string& FontName, double NewFontSize);
  // Kilobytes; a wide result, as machines hold more than 2 GB.
  static long long Win_Memoria(int sSolicitud);
  void POWER_Update();
  int POWER_Percent() const { return power_.percent; }
  int POWER_Source() const;
  // The predicted remaining battery time as a fraction of a day.
  double POWER_DurationPredicted() const;
  static void CLSID_Test(const std::string& Text1);

  // The power reading, replaceable by tests.
  struct PowerStatus {
    int lineStatus = 255;  // 0 battery, 1 mains, 255 unknown
    int batteryFlags = 255;
    int percent = 255;  // 0-100, 255 unknown
    long remainingSeconds = -1;
    long fullSeconds = -1;
  };
  using PowerReader = PowerStatus (*)();
  static void SetPowerReader(PowerReader reader);

 private:
  struct PowerEntry {
    std::optional<int> percent;
    int lineStatus = 0;
    long long timeMs = 0;
  };

  int consoleIn_ = -1, consoleOut_ = -1, consoleErr_ = -1;
  PowerStatus power_;
  PowerEntry powerHistory_[5];
  int iconIndex_ = 0;
};
