#pragma once

#include <QString>

// One fresh shop file per test process, made by the real schema code under the program's default
// key; every TempShop starts as a copy. Making a file and deriving its key from the passphrase
// cost a tenth of a second each, which would otherwise be paid by every test row.
namespace shoptemplate {

// The template file, made on first use and removed when the process ends.
QString path();

// A key that opens the template and every copy of it without deriving it again: the raw key
// SQLCipher derives from the passphrase and the file's salt, which the copies share. The
// passphrase itself when this SQLCipher derives keys in a way not known here.
QString fastKey();

} // namespace shoptemplate
