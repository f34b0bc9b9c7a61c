#include "app/translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace app {

InterfaceLanguage RequestedLanguage(const std::function<QByteArray(const char*)>& variable) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    QByteArray value = variable(name);
    // LANGUAGE is a list of preferences, "fr:en"; the first one is the interface language.
    if (qstrcmp(name, "LANGUAGE") == 0) value = value.split(':').value(0);
    value = value.trimmed();
    if (value.isEmpty()) continue;
    // "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP@...": the language is what comes before the
    // territory, the code set and the modifier.
    QByteArray language = value;
    for (char end : {'_', '.', '@'}) {
      const int at = language.indexOf(end);
      if (at >= 0) language.truncate(at);
    }
    if (language == "C" || language == "POSIX" || language == "ja")
      return InterfaceLanguage::Japanese;
    return InterfaceLanguage::English;
  }
  return InterfaceLanguage::Japanese;
}

InterfaceLanguage InstallTranslations(QCoreApplication& app) {
  if (RequestedLanguage(qgetenv) == InterfaceLanguage::English) {
    auto* own = new QTranslator(&app);
    if (own->load(QStringLiteral("quomm3u_en"), QCoreApplication::applicationDirPath())) {
      QCoreApplication::installTranslator(own);
      // Qt's own texts are written in English: nothing to load for them.
      return InterfaceLanguage::English;
    }
    delete own;
  }
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  else
    delete qt;
  return InterfaceLanguage::Japanese;
}

}  // namespace app
