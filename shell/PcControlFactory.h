#pragma once

#include <QString>

struct AppConfig;
class QObject;
namespace hub {
class PcControl;
}

namespace pccontrol {
// The till's way to the café's PCs, owned by `parent`: for a shop on the file the hub inside the
// till, its state (key, certificate, pinned PCs) in `<dataFolder>/Agents`. nullptr while none
// runs; the desk then shows no PCs and the usages go on as before.
hub::PcControl* make(const AppConfig& config, const QString& dataFolder, QObject* parent);
} // namespace pccontrol
