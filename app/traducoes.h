#pragma once
// Qt's own texts (standard buttons, file and print dialogs, context menus) in Brazilian Portuguese.

class QCoreApplication;

namespace qx {

// Loads Qt's pt_BR translations from the system's Qt translation folder and makes pt_BR the default
// locale. False when the translation files are missing (Qt's texts then stay in English).
bool instalaTraducoesQt(QCoreApplication& app);

}  // namespace qx
