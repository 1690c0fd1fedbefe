#pragma once
// AddsSerial: the members of the utility class for the serial line, the
// modem, the pager protocols, SMS blocks and the voice modem.
//
// The serial members drive a control that the caller owns (serial_control.h;
// SerialPort is the one for a real device).  Every wait polls a whole-second
// deadline on the pump's clock and lets the window process its events on
// every poll (core/event_pump.h), so a Cancel button of the calling window
// reaches a running exchange through SERIAL_CancelOperation.  Time-outs are
// whole seconds: a wait of N seconds lasts between N - 1 and N seconds, and
// 0 does not wait.
#include <optional>
#include <string>
#include <vector>

#include "comms/serial/serial_control.h"

class AddsCore;

class AddsSerial {
 public:
  AddsSerial() = default;
  virtual ~AddsSerial() = default;

  // --- Serial line -----------------------------------------------------------

  static bool SERIAL_IsOpen(SerialControl& SerialCtl);

  // Opens the port ("baud,N|E,data,stop"), sends ModemInit when it is not
  // blank and dials slTelefono when it is not empty.  True when the port is
  // open and, with a number, the modem answered CONNECT within slTOut
  // seconds.  A control failure while closing an already open port is
  // thrown; any later failure gives false.
  bool SERIAL_Connect(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                      bool pParityNtrue_Efalse, double pStopBit, const std::string& ModemInit,
                      const std::string& slTelefono, int slTOut, bool DebugComm = false);
  // True when the port was open and is now closed.  Clears the in-use and
  // cancel flags in every case.
  bool SERIAL_Disconnect(SerialControl& SerialCtl, bool DebugComm = false);

  // Everything received during the call.  Without the extended mode it
  // reads until the deadline or a stop text; with it, it waits up to slTOut
  // seconds for the first data and then reads until 1 to 2 seconds pass
  // without any.  A line that keeps sending is read for three times slTOut
  // (at least 6 seconds) and no longer.  "" at once when cancelled or the
  // port is closed.
  std::string SERIAL_Receive(SerialControl& SerialCtl, int slTOut, bool DebugComm = false,
                             bool ExtendedTimeoutIfReceive = false,
                             const std::string& StopIfReceiveString1 = "",
                             const std::string& StopIfReceiveString2 = "");
  // Reads until one of the non-empty wait texts has arrived, the deadline
  // passes or (all three empty) a read brings nothing; in the extended mode
  // no longer than SERIAL_Receive's bound.  A control failure during the
  // first wait is thrown.
  std::string SERIAL_WaitFor(SerialControl& SerialCtl, const std::string& WaitString1,
                             const std::string& WaitString2, const std::string& WaitString3, int slTOut,
                             bool DebugComm = false, bool ExtendedTimeoutIfReceive = false);
  // Hands the text to the control and waits (at most length / 50 seconds,
  // at least 5) for it to leave.  False when cancelled or the port is closed.
  bool SERIAL_Send(SerialControl& SerialCtl, const std::string& StrToSend, bool DebugComm = false);

  // Setting true cancels the running exchange, but only between a
  // SERIAL_Connect and the next SERIAL_Disconnect.
  bool SERIAL_CancelOperation() const { return SERIAL_CancelFlag; }
  void SERIAL_CancelOperation(bool NewState);

  // --- TAP paging terminal -----------------------------------------------------

  // Three checksum characters ("0" to "?") of the block: the low 12 bits of
  // the sum of its character codes, four bits a character.
  static std::string TAP_CheckSum(const std::string& SLxBloque);
  bool TAP_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                      bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                      const std::string& CurrTelefono, const std::string& CurrClave);
  // With FiltraCaracteres the caller's message becomes its 7-bit form first.
  bool TAP_SendMsg(SerialControl& SerialCtl, const std::string& CurrCodigo, std::string& CurrMensaje,
                   bool FiltraCaracteres = false);
  bool TAP_CloseDialog(SerialControl& SerialCtl);

  // --- SKYTEL paging service ---------------------------------------------------

  bool SKYTEL_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                         bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                         const std::string& CurrTelefono, const std::string& CurrPager,
                         bool DebugCom = false);
  // The caller's message always becomes its 7-bit form first.
  bool SKYTEL_SendMsg(SerialControl& SerialCtl, const std::string& CurrPager, std::string& CurrMensaje,
                      bool DebugCom = false);
  bool SKYTEL_CloseDialog(SerialControl& SerialCtl, bool DebugCom = false);

  // --- ZETRON paging terminal --------------------------------------------------

  // CurrClave is accepted and not used: the terminal asks for none.
  bool ZETRON_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                         bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                         const std::string& CurrTelefono, const std::string& CurrClave);
  // CurrCodigo is the format character, the capcode and the function
  // character; a code shorter than two characters sends nothing and gives
  // false.  The caller's message always becomes its 7-bit form first.
  bool ZETRON_SendMsg(SerialControl& SerialCtl, const std::string& CurrCodigo, std::string& CurrMensaje);
  bool ZETRON_CloseDialog(SerialControl& SerialCtl);

  // --- Velquist paging printer blocks ------------------------------------------

  // Escapes the caller's text ("&" as "&&", codes 1-31 and 128-255 as "&XY"),
  // takes the next message identifier from the named settings and leaves
  // the framed blocks in Velquist_Bloques.
  void Velquist_GenerarBloques(std::string& StringCompleto, const std::string& IDVelquist);
  std::vector<std::string> Velquist_Bloques;

  // --- SMS blocks and message history ------------------------------------------

  // Cuts the message into blocks of pLargoBloque characters, with the
  // header "#id#<n><count>#...#" when DataHeaders.  An empty IDColeccion
  // gets the next letter "A" to "Z" from the named settings.  A block
  // length below 1 gives no block and takes no letter.
  std::vector<std::string> Mensajes_GenerarBloques(const std::string& MensajeCompleto, double pLargoBloque,
                                                   std::string& IDColeccion, bool DataHeaders = false);
  // Appends (time, message) to <folder><slCodigo>.dbs; the default folder is
  // the program's folder + "\DB\yyyy-mm\dd\".
  void Mensajes_GuardaHistorico(const std::string& slCodigo, const std::string& slMensaje,
                                const std::optional<std::string>& PathHistorico = std::nullopt);

  // --- Voice modem ---------------------------------------------------------------
  // The dialect flag: false for Conexant (AT+V...), true for PCTel (AT#V...).

  // Sends the command and gives the modem's answer without the echo, the
  // final result code and the surrounding line ends; no value when the
  // port is closed.  Waits at most 5 seconds.
  static std::optional<std::string> SERIAL_SendCommand(
      SerialControl& Comm, const std::string& NewCommand,
      const std::optional<std::string>& FiltrarParteRespuesta = std::nullopt);
  // These four answer true once their command sequence has been sent and
  // false when the port is closed; the modem's answers are not judged.
  static bool SERIAL_TAPI_Init(SerialControl& Comm, bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  static bool SERIAL_TAPI_Answer(SerialControl& Comm, bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  static bool SERIAL_TAPI_SendDTMF(SerialControl& Comm, const std::string& DTMFString,
                                   double DTMFDurationInMs, double DelayMsBetweenTones,
                                   bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  // The durations as texts: the number at their start, "." as the decimal
  // point, "" as 0.
  static bool SERIAL_TAPI_SendDTMF(SerialControl& Comm, const std::string& DTMFString,
                                   const std::string& DTMFDurationInMs,
                                   const std::string& DelayMsBetweenTones,
                                   bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  static bool SERIAL_TAPI_HangUp(SerialControl& Comm, bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  // Plays the file's samples (a wave file's header is skipped) RepeatCount
  // times, DLE codes in the data doubled as the modem requires.
  static bool SERIAL_TAPI_PlayWav(SerialControl& Comm, const std::string& WavFile, bool WithTone = false,
                                  int RepeatCount = 1, bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  // Records LenghtSeconds of the line's samples into the file, raw, with
  // the modem's doubled DLE undone and its shielded events left out.
  static bool SERIAL_TAPI_RecordWav(SerialControl& Comm, const std::string& WavFile, double LenghtSeconds,
                                    bool ModemType_FalseIsConexant_TrueIsPCTel = false);
  // The modem's shielded event codes (DLE and a character) as text:
  // DLE "R" is "[ring]", DLE "5" the digit 5, and so on.  An empty
  // InputStream is first filled from the line.  No value when the port is
  // closed.
  std::optional<std::string> SERIAL_TAPI_DecodeStream(SerialControl& Comm, std::string& InputStream,
                                                      bool ModemType_FalseIsConexant_TrueIsPCTel = false);

 private:
  // The core part of the same utility object (its named settings), or the
  // program's shared instance when this part stands alone.
  AddsCore& Core();

  // The paging dialogs' common steps: SERIAL_Connect tried up to three
  // times (45-second dial time-out); a read that throws away what is
  // pending; up to three tries of sending a text and reading (extended
  // mode) until the reply holds `wanted`.
  bool ConnectForPaging(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                        bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                        const std::string& CurrTelefono);
  void ClearingRead(SerialControl& SerialCtl, bool DebugComm = false);
  // Sends the log-off text; true when the reply holds `confirmation`.  The
  // port is closed whatever the reply, without touching the flags; a
  // log-off that cannot be sent gives false and leaves it open.
  bool LogOff(SerialControl& SerialCtl, const std::string& text, int slTOut, const std::string& confirmation,
              bool DebugComm = false);
  bool SendUntilReply(SerialControl& SerialCtl, const std::string& text, int slTOut,
                      const std::string& wanted, bool DebugComm = false);

  bool SERIAL_InUse = false;
  bool SERIAL_CancelFlag = false;
};
