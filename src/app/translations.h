#pragma once
// The language of the interface. The program's texts are written in Japanese and shown as
// they are to a Japanese user and under the C/POSIX locale; any other interface language gets
// the English translation when one is installed. Qt's own texts (message-box buttons, file
// dialogs) follow the same choice.

#include <QByteArray>
#include <QCoreApplication>
#include <functional>

namespace app {

enum class InterfaceLanguage { Japanese, English };

// The language asked for by the environment: the first of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides; Japanese when it names Japanese, is
// C or POSIX, or when none is set.
InterfaceLanguage RequestedLanguage(const std::function<QByteArray(const char*)>& variable);

// Installs the translators for the environment's language on `app` (which they are parented
// to) and returns the language the interface will show: English only when its translation,
// quomm3u_en.qm, lies beside the program.
InterfaceLanguage InstallTranslations(QCoreApplication& app);

}  // namespace app
