/*
 * Making the object copies the globals of ModOstrevo into its members, and destroying it assigns
 * them back, so its scope is the span in which a test may change them freely. Nothing is reset
 * when it is made: the test starts from the values that were there. The program folder goes
 * through its getter and setter, the others are read and assigned directly. Snapshots that nest
 * unwind from the inside out, each giving back what it found.
 */
#pragma once
// Keeps the suite's configuration globals (suite_config.h) as they were:
// copies every one, and the program folder, when made, and puts them back
// when it goes, so that whatever a test sets stays inside it.
#include <string>
#include <vector>

#include "suite_data/suite_config.h"

// A global added to the configuration needs a member, an initializer and a line in the destructor
// here; without them a test's change to it reaches later tests of the same process. As a fixture's
// member the object covers SetUp and TearDown too, since gtest makes the fixture before the one
// and destroys it after the other.
class ConfigSnapshot {
 public:
  // Members are initialized in the order of their declaration below, whatever the order here, so
  // keep the two lists alike.
  ConfigSnapshot()
      : pendingFolder_(ModOstrevo::PendingFolder),
        inProcessFolder_(ModOstrevo::InProcessFolder),
        baseFolder_(ModOstrevo::BaseFolder),
        historyFolder_(ModOstrevo::HistoryFolder),
        pagingFolder_(ModOstrevo::PagingFolder),
        hideReadField_(ModOstrevo::HideReadField),
        hideOdometerField_(ModOstrevo::HideOdometerField),
        alternativeNames_(ModOstrevo::AlternativeNames),
        alternativePaths_(ModOstrevo::AlternativePaths),
        companyEditLocked_(ModOstrevo::CompanyEditLocked),
        printService_(ModOstrevo::PrintService),
        countersPerDestination_(ModOstrevo::CountersPerDestination),
        mobileAtDestinationOnAssign_(ModOstrevo::MobileAtDestinationOnAssign),
        userAccessEnabled_(ModOstrevo::UserAccessEnabled),
        kmEntryForced_(ModOstrevo::KmEntryForced),
        previousKmEditLocked_(ModOstrevo::PreviousKmEditLocked),
        finishWithoutDriver_(ModOstrevo::FinishWithoutDriver),
        sendingServer_(ModOstrevo::SendingServer),
        sondrelServer_(ModOstrevo::SondrelServer),
        cancelMessageTemplate_(ModOstrevo::CancelMessageTemplate),
        assignMessageTemplate_(ModOstrevo::AssignMessageTemplate),
        initialServiceTypes_(ModOstrevo::InitialServiceTypes),
        finalServiceTypes_(ModOstrevo::FinalServiceTypes),
        operatingFirmName_(ModOstrevo::OperatingFirmName),
        companyNames_(ModOstrevo::CompanyNames),
        serviceConcepts_(ModOstrevo::ServiceConcepts),
        chargeConcepts_(ModOstrevo::ChargeConcepts),
        expenseConcepts_(ModOstrevo::ExpenseConcepts),
        zoneCodes_(ModOstrevo::ZoneCodes),
        baseLines_(ModOstrevo::BaseLines),
        programFolderServiceTypes_(ModOstrevo::ProgramFolderServiceTypes),
        programFolder_(ModOstrevo::ProgramFolder()) {}

  // Runs on a failed ASSERT's early return as well, so a test that stops halfway still leaves the
  // globals as they were.
  ~ConfigSnapshot() {
    ModOstrevo::PendingFolder = pendingFolder_;
    ModOstrevo::InProcessFolder = inProcessFolder_;
    ModOstrevo::BaseFolder = baseFolder_;
    ModOstrevo::HistoryFolder = historyFolder_;
    ModOstrevo::PagingFolder = pagingFolder_;
    ModOstrevo::HideReadField = hideReadField_;
    ModOstrevo::HideOdometerField = hideOdometerField_;
    ModOstrevo::AlternativeNames = alternativeNames_;
    ModOstrevo::AlternativePaths = alternativePaths_;
    ModOstrevo::CompanyEditLocked = companyEditLocked_;
    ModOstrevo::PrintService = printService_;
    ModOstrevo::CountersPerDestination = countersPerDestination_;
    ModOstrevo::MobileAtDestinationOnAssign = mobileAtDestinationOnAssign_;
    ModOstrevo::UserAccessEnabled = userAccessEnabled_;
    ModOstrevo::KmEntryForced = kmEntryForced_;
    ModOstrevo::PreviousKmEditLocked = previousKmEditLocked_;
    ModOstrevo::FinishWithoutDriver = finishWithoutDriver_;
    ModOstrevo::SendingServer = sendingServer_;
    ModOstrevo::SondrelServer = sondrelServer_;
    ModOstrevo::CancelMessageTemplate = cancelMessageTemplate_;
    ModOstrevo::AssignMessageTemplate = assignMessageTemplate_;
    ModOstrevo::InitialServiceTypes = initialServiceTypes_;
    ModOstrevo::FinalServiceTypes = finalServiceTypes_;
    ModOstrevo::OperatingFirmName = operatingFirmName_;
    ModOstrevo::CompanyNames = companyNames_;
    ModOstrevo::ServiceConcepts = serviceConcepts_;
    ModOstrevo::ChargeConcepts = chargeConcepts_;
    ModOstrevo::ExpenseConcepts = expenseConcepts_;
    ModOstrevo::ZoneCodes = zoneCodes_;
    ModOstrevo::BaseLines = baseLines_;
    ModOstrevo::ProgramFolderServiceTypes = programFolderServiceTypes_;
    ModOstrevo::SetProgramFolder(programFolder_);
  }
  // A copy would put the same old values back a second time when it goes, over whatever was set
  // since.
  ConfigSnapshot(const ConfigSnapshot&) = delete;
  ConfigSnapshot& operator=(const ConfigSnapshot&) = delete;

 private:
  std::string pendingFolder_, inProcessFolder_, baseFolder_, historyFolder_, pagingFolder_;
  bool hideReadField_, hideOdometerField_;
  // Whole copies of the lists: if a test adds "Dos" to a global {"Uno"}, the saved one stays
  // {"Uno"}.
  std::vector<std::string> alternativeNames_, alternativePaths_;
  // These have no default value, so each needs its initializer in the constructor; the destructor
  // would otherwise write an indeterminate value to the global.
  bool companyEditLocked_, printService_, countersPerDestination_, mobileAtDestinationOnAssign_,
      userAccessEnabled_, kmEntryForced_, previousKmEditLocked_, finishWithoutDriver_, sendingServer_,
      sondrelServer_;
  std::string cancelMessageTemplate_, assignMessageTemplate_;
  std::vector<std::string> initialServiceTypes_, finalServiceTypes_;
  std::string operatingFirmName_;
  std::vector<std::string> companyNames_, serviceConcepts_, chargeConcepts_, expenseConcepts_, zoneCodes_,
      baseLines_, programFolderServiceTypes_;
  std::string programFolder_;
};
