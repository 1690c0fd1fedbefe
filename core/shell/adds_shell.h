#pragma once
// AddsShell: the members of the utility class for renaming, shell file
// operations, file versions, disk scans and volume information, and shell
// registrations.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a file operation shows while it runs.  `simple` asks for a progress
// without file names.  Sizes in bytes over the whole operation.
struct FileOperationProgress {
  std::string source;  // suite path of the item being handled
  std::string target;
  long long bytesDone = 0;
  long long bytesTotal = 0;
  size_t itemsDone = 0;
  size_t itemsTotal = 0;
  bool simple = false;
};

enum class FileOperationQuestion { ReplaceFile, CreateFolder, DeleteItem };
enum class FileOperationAnswer { Yes, YesToAll, No, Cancel };

// The window side of a file operation: its progress window, its questions
// and its error messages.  Each may be left empty: no progress is shown, a
// question is answered No (nothing is replaced, created or deleted without
// consent), an error is not shown.
struct FileOperationUi {
  // Answers false to cancel the operation.
  std::function<bool(const FileOperationProgress&)> progress;
  std::function<FileOperationAnswer(FileOperationQuestion, const std::string& text)> confirm;
  std::function<void(const std::string& message)> error;
};

// Where a volume's label and serial come from: the block device mounted
// under a folder, and that device's identification.  Tests replace it.
class VolumeSource {
 public:
  struct Info {
    std::string label;  // "" when the volume has none
    uint32_t serial = 0;
  };
  virtual ~VolumeSource() = default;
  // False when the folder's volume cannot be identified.
  virtual bool Identify(const std::string& nativeFolder, Info& info) = 0;
};

class AddsShell {
 public:
  // Shell function codes and the flag bits the callers pass.
  enum : int { kMove = 1, kCopy = 2, kDelete = 3, kRename = 4 };
  enum : int {
    kMultiDestFiles = 0x01,
    kSilent = 0x04,
    kRenameOnCollision = 0x08,
    kNoConfirmation = 0x10,
    kWantMappingHandle = 0x20,
    kAllowUndo = 0x40,
    kFilesOnly = 0x80,
    kSimpleProgress = 0x100,
    kNoConfirmMkdir = 0x200,
    kNoErrorUi = 0x400,
  };

  // Renames or moves a file, retrying three times after pauses of 0.2 s
  // while another program holds it.  An existing target is replaced only
  // when OverwriteDestino is true; a move to another file system copies
  // and then deletes (where the original cannot be deleted, a copy that
  // took no file's place goes again).  True when the file now bears the
  // new name.  A
  // target that the folder holds in another spelling (another case,
  // Windows-1252 bytes) is that existing target, replaced under its own
  // name; the file itself in another spelling takes the name as written.
  static bool File_Renombrar(std::string_view FileNameWithPath, std::string_view NewFileNameWithPath,
                             bool OverwriteDestino = false);

  // One copy, move, delete or rename (kMove...kRename) of the path pFrom
  // (its last part may hold "*" and "?") to pTo, with the shell's flags.
  // The owner window's progress, questions and errors come through `ui`.
  // True when the operation succeeded (items the user chose to skip count
  // as done); false on an error or a cancel.  An item whose name the target
  // folder already holds in another spelling (another case, Windows-1252
  // bytes against UTF-8) meets that entry as it meets the exact name: the
  // question comes, and that entry is replaced, keeping its name, as
  // Windows keeps the name a folder had; a rename to such a name is
  // refused.  A name Windows-1252 cannot spell is held by itself alone.
  // What the operation itself placed is no entry already there: twins
  // in the source (a mask's items, a folder's entries at any depth) land
  // each under its own name, and one whose name the target cannot hold
  // beside its twin is refused with a message, its source kept, and the
  // rest goes on (the answer is then false).  A move deletes of its
  // source only what landed.
  static bool File_Operacion(int pFuncion, long pCaracteristicas, std::string_view pFrom,
                             std::string_view pTo, const FileOperationUi& ui = {});

  // Version of a program file from its version resource, "3.8.0.12"; a
  // file without one gives "0.0.", length / 65536, ".", length % 65536.
  static std::string File_GetVersion(std::string_view sFileName);
  // The same as a number: major.minor (3.12), or 0.<length> without one.
  static double File_GetVersionNumeric(std::string_view sFileName);

  // Files matching FilePattern under pFilePath, depth first, children
  // first, into Disk_ScanRecursiveFiles_Lista ("folder\name", with
  // WithDateTime a TAB and the file's date); an empty pattern lists the
  // folders.  StatusLabel receives each folder as it is scanned.  True.
  bool Disk_ScanRecursiveFiles(std::string_view pFilePath, std::string_view FilePattern,
                               const std::function<void(const std::string&)>& StatusLabel = {},
                               bool WithDateTime = false);
  std::vector<std::string> Disk_ScanRecursiveFiles_Lista;

  // The same walk without dates into a list: `clear` empties it first,
  // `add` appends each entry.
  static bool Disk_ScanRecursiveDirAndOrFiles(
      const std::function<void()>& clear, const std::function<void(const std::string&)>& add,
      std::string_view pFilePath, std::string_view FilePattern,
      const std::function<void(const std::string&)>& StatusLabel = {});

  // Label and serial (hexadecimal) of the volume holding a drive or share
  // root.  slDrive becomes a root ("d" -> "d:\").  An unreadable drive gives
  // a label of 14 blanks and an empty serial; an unlabelled one "(no label)".
  static std::string Disk_GetLabel(std::string& slDrive);
  static std::string Disk_GetLabel();
  static std::string Disk_GetSerial(std::string& slDrive);
  static std::string Disk_GetSerial();
  static void Disk_GetVolumeInfo(const std::string& root, std::string& label, std::string& serial);
  // Replaces the volume source (nullptr restores the machine's own).
  static void SetVolumeSource(VolumeSource* source);

  // Makes the program the one that opens files of the extension: a MIME
  // type and a desktop entry for the user.  Extension gets its ".", AppPath
  // its final "\".  No value when an argument is empty, true otherwise.
  static std::optional<bool> Win_AsociarTipoDeArchivo(std::string& Extension, std::string_view AppName,
                                                      std::string_view ItemName, std::string& AppPath,
                                                      std::string_view AppExeFile);

  // Adds the file to the user's recently used documents, in place of its
  // earlier entry there; a list that is no well-formed XML is left as it
  // is, and the file is then not added.  Always true.
  static bool Win_DocumentosRecientesAgregar(std::string_view FicheroConRutaCompleta);

  // Writes an internet shortcut file; no value when it cannot be written.
  static std::optional<bool> Win_CreateInternetShortCut(std::string_view TargetURL,
                                                        std::string_view FullPath);
};

// The machine's own volume source: the mount that holds the folder and the
// identification (label, serial) of its block device.
class MachineVolumeSource : public VolumeSource {
 public:
  bool Identify(const std::string& nativeFolder, Info& info) override;
  // Reads the label and serial of a device or a file system image.
  static bool ProbeDevice(const std::string& device, Info& info);
  // The serial that the platform shows for a file system's identifier:
  // FAT "1A2B-3C4D" gives 0x1A2B3C4D, a 64-bit NTFS serial its low half,
  // a longer UUID its first 32 bits.
  static uint32_t SerialFromUuid(std::string_view uuid);
};
