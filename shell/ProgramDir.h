#pragma once

#include <QString>

// The program's own folder, where it finds ComIcon.png. Tests point it elsewhere.
QString programDir();
// An empty folder goes back to the folder of the running program.
void setProgramDir(const QString& folder);
