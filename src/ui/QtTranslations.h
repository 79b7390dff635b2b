#pragma once
// Qt's own texts (the standard buttons of message boxes, the edit boxes' context menus) in the user's
// language, from the translations the system's Qt ships.
#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace qarnis::ui {

// Installs Qt's translation for the first of `locale`'s languages that has one and returns it (owned by
// `app`; deleting it takes it out again), or null when none fits and Qt's English texts stay.
QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace qarnis::ui
