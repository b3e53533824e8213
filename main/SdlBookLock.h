#pragma once
#include <optional>
#include <string>

#include "platform/common/FolderLock.h"

namespace lectern {

// Keeps the window program to one copy per data folder. Returns the lock to hold for the run;
// nullopt when another copy has the folder, after telling the user (a message box, and one line
// on the fault stream) that the book is already open: the caller then ends with exit code 0.
// A folder that cannot be locked at all (read-only, missing) is not a reason to refuse the book.
std::optional<platform::FolderLock> lockBook(const std::string& dataDir);

}  // namespace lectern
