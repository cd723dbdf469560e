#pragma once

#include <QString>

// Where the till keeps its shop and finds its pictures and help. Started from a build folder,
// everything sits beside the program. Installed (the program runs from the bin folder it was built
// for), the program's folder is not the user's to write: the shop, Quillmere.ini and the backups
// live in the user's data folder, the pictures and the help in the shared data folder.
namespace installation {

struct Folders {
    bool installed = false;
    // Main_Data.mdb, Quillmere.ini and the Backups folder.
    QString shop;
    // ComIcon.png and Help.html.
    QString resources;
};

// programDir: where the program runs from. binDir, shareDir: where an installed program sits and
// finds its resources. userDataDir: the user's data folder.
Folders place(const QString& programDir, const QString& binDir, const QString& shareDir,
              const QString& userDataDir);

// This process's folders.
Folders current();

// The pictures and help of a till whose shop is in shopFolder: the shared data folder when
// installed, else the shop's own folder, which is then the program's.
QString resourceFolder(const QString& shopFolder);

enum class Preparation { Ready, MadeFresh, Failed };

// The installed till's first start: makes the folder (owner-only) and a fresh shop in it while it
// holds neither a shop file nor a Quillmere.ini. A shop file gone while its Quillmere.ini stays
// is a loss for start-up to report, never replaced by an empty shop. On Failed, error says why.
Preparation prepareShopFolder(const QString& folder, QString& error);

// What the owner reads when the fresh shop could not be made.
QString preparationFailedText(const QString& folder, const QString& error);

} // namespace installation
