#pragma once
// Helpers of the administration program's tests.
#include <string>

#include "core/files/os_file.h"
#include "test_support/file_bytes.h"
