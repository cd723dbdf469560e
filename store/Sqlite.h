#pragma once
// The one place that includes SQLCipher's header; SQLITE_HAS_CODEC comes with the imported target.
#include <sqlcipher/sqlite3.h>
