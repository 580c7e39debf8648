#pragma once

// The names the front end has long used for what it shares with the engine; they live in the
// contract library (FileNames.h, Description.h).
#include "Description.h"
#include "FileNames.h"

namespace EngineContract {

inline constexpr const auto& kProgram = FileNames::kProgram;
inline constexpr const auto& kDatabaseFile = FileNames::kDatabase;
inline constexpr const auto& kScanLockSuffix = FileNames::kScanLockSuffix;
inline constexpr const auto& kQuarantineFolder = FileNames::kQuarantineFolder;
inline constexpr const auto& kAdviceLink = Description::kAdviceLink;

} // namespace EngineContract
