#pragma once
// The suite's shared configuration, read once at program start from
// Travesol.ini (and the company list from Empresas.dbs) into these
// program-wide values.  Folders end with "\": file names are appended to
// them directly.
#include <string>
#include <vector>

namespace ModOstrevo {

inline std::string PendingFolder;
inline std::string InProcessFolder;
inline std::string BaseFolder;
inline std::string HistoryFolder;
inline std::string PagingFolder;
inline bool HideReadField = false;
inline bool HideOdometerField = false;
inline std::vector<std::string> AlternativeNames;
inline std::vector<std::string> AlternativePaths;  // item i pairs with AlternativeNames[i]
inline bool CompanyEditLocked = false;
inline bool PrintService = false;
inline bool CountersPerDestination = false;
inline bool MobileAtDestinationOnAssign = false;
inline bool UserAccessEnabled = false;
inline bool KmEntryForced = false;
inline bool PreviousKmEditLocked = false;
inline bool FinishWithoutDriver = false;
inline bool SendingServer = false;
inline bool SondrelServer = false;
inline std::string CancelMessageTemplate;
inline std::string AssignMessageTemplate;
inline std::vector<std::string> InitialServiceTypes;
inline std::vector<std::string> FinalServiceTypes;
inline std::string OperatingFirmName;
inline std::vector<std::string> CompanyNames;
inline std::vector<std::string> ServiceConcepts;
inline std::vector<std::string> ChargeConcepts;
inline std::vector<std::string> ExpenseConcepts;
inline std::vector<std::string> ZoneCodes;
inline std::vector<std::string> BaseLines;
inline std::vector<std::string> ProgramFolderServiceTypes;

// Which program loads: the report generator Mirlento neither reads nor
// writes the two hide keys.
enum class ConfigReader { Pellamar, Mirlento };

// Reads root + "Travesol.ini" through the shared Adds instance and leaves
// that file current there.  An empty root is the program folder; a final
// "\" is added, in the caller's variable too.  Writes the default of each
// absent yes/no key, of the two templates and of the list markers, and
// creates the data folders (CreateDataFolders).
void LoadConfig(std::string& root, ConfigReader reader = ConfigReader::Pellamar);
void LoadConfig();

// Creates the missing data folders (base, pending with its "PData\",
// in-process, history, paging) that the configuration named whole: a
// default, or a value ending in "\" as the suite writes them.  A value
// without it may be what is left of a file cut short ("C:\Ostrev"): it is
// used as read, and never created.
void CreateDataFolders();

// False for a data folder whose value in Travesol.ini was not named whole
// (see CreateDataFolders): nothing is to be created in its place.
bool FolderNamedWhole(const std::string& folder);

// Appends [Operador] "Servicio inicial N" of the program folder's
// Travesol.ini to ProgramFolderServiceTypes.
void LoadInitialServiceTypes();

// The folder of the running program, in the suite's form and without a
// final "\" (the form a program's own path has), from its program file;
// "" where that cannot be known, which a program refuses at its start.
// Tests set it.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Adds "\" when the text does not end in one.
std::string WithFinalBackslash(std::string folder);

}  // namespace ModOstrevo
