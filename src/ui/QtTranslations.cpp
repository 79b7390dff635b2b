#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qarnis::ui {

QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale) {
  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Tries each of the user's languages in order (zh-CN, zh, ...), so a list like "zh_CN:en" gets Chinese.
  // Qt ships one file per script for some languages: Singapore's Chinese reads the file of China's.
  const QLocale sameScript(locale.language(), locale.script(), QLocale::AnyTerritory);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
      !translator->load(sameScript, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace qarnis::ui
